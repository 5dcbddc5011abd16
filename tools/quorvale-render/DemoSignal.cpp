// Writes the short stereo demo that tools/render-demo renders: a bass line, a chord spread across the
// stereo field, off-beat noise ticks panned from side to side, and a wide anti-phase swell that the side
// limiter has to hold back. Generated here so that the demo needs no downloaded audio.
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "OutputFile.h"
#include "SoundFiles.h"
#include "ToolMain.h"

namespace
{
constexpr int kRate = 48000;
constexpr double kSeconds = 8.0;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

double Envelope(double t, double period, double decay)
{
  return std::exp(-std::fmod(t, period) / decay);
}

constexpr const char* kUsage = R"(usage: quorvale-demo-signal OUTPUT.wav

Writes the 8-second stereo demo signal that tools/render-demo renders through Quorvale, as a 32-bit float
WAV file at 48000 Hz.

options:
  -h, --help            this text
)";

int Run(int argc, char** argv)
{
  const std::vector<std::string> positional = ReadArguments(argc, argv);
  ExpectPositional(positional, {"OUTPUT.wav"});
  const std::string& path = positional[0];

  const int frames = static_cast<int>(kRate * kSeconds);
  std::vector<double> left(static_cast<size_t>(frames)), right(static_cast<size_t>(frames));
  std::mt19937 rng(2026);
  std::uniform_real_distribution<double> noise(-1.0, 1.0);
  const double chord[] = {220.0, 277.18, 329.63, 415.30};
  for (int i = 0; i < frames; ++i)
  {
    const double t = static_cast<double>(i) / kRate;
    // Bass: almost mono, a touch of difference for the bass-mono stage to fold.
    const double bass = 0.30 * std::sin(kTwoPi * 55.0 * t) * Envelope(t, 0.5, 0.35);
    const double bassSide = 0.04 * std::sin(kTwoPi * 55.0 * t + 0.8);
    // Chord: each note panned to its own place.
    double chordL = 0.0, chordR = 0.0;
    for (int n = 0; n < 4; ++n)
    {
      const double note = 0.06 * std::sin(kTwoPi * chord[n] * t);
      const double pan = 0.15 + 0.23 * n;
      chordL += note * (1.0 - pan);
      chordR += note * pan;
    }
    // Ticks: short noise bursts on the off-beats, moving across the field.
    const double tick = 0.25 * noise(rng) * Envelope(t + 0.25, 0.5, 0.015);
    const double tickPan = 0.5 + 0.45 * std::sin(kTwoPi * 0.25 * t);
    // Swell: an anti-phase tone in the mid band from 4.5 s to 6.5 s.
    const double swellAmount = t > 4.5 && t < 6.5 ? std::sin(std::numbers::pi * (t - 4.5) / 2.0) : 0.0;
    const double swell = 0.35 * swellAmount * std::sin(kTwoPi * 880.0 * t);

    left[static_cast<size_t>(i)] = bass + bassSide + chordL + tick * (1.0 - tickPan) + swell;
    right[static_cast<size_t>(i)] = bass - bassSide + chordR + tick * tickPan - swell;
  }
  std::FILE* const report = ReportStream(path);
  SoundFileWriter output(path, kRate, frames);
  output.Write(left.data(), right.data(), frames);
  output.Commit();
  std::fprintf(report, "Wrote the demo signal \"%s\": %.1f s of stereo at %d Hz\n", path.c_str(), kSeconds,
               kRate);
  return 0;
}
} // namespace

int main(int argc, char** argv)
{
  return RunTool("quorvale-demo-signal", kUsage, &Run, argc, argv);
}

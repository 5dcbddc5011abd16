// Times Quorvale's VST 3 bundle and two free LV2 peers from Debian's calf-plugins on the same signal, in one
// run: Calf Multiband Enhancer (a multiband stereo-width tool, the closest peer) and Calf Stereo Tools (a
// one-band widener). For each block size every plug-in gets an untimed warm-up pass, then rounds of timed
// passes taken in turn, one plug-in after the other, their order reversed every other round, so that a
// drift of the machine's load falls on all alike.
// A pass's cost is the calling thread's CPU time divided by the frames; the table gives each plug-in's
// median over all its passes and Quorvale's divided by the closest peer's (below 1: Quorvale is cheaper).
#include <sched.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "Lv2Plugin.h"
#include "TestSignal.h"
#include "TimedPlugin.h"
#include "Vst3Plugin.h"

namespace
{
constexpr int kSampleRate = 48000;
constexpr const char* kCalf = "http://calf.sourceforge.net/plugins/";

constexpr const char* kUsage = R"(usage: quorvale_peer_bench [options] [BUNDLE.vst3]

Times BUNDLE (default: the bundle of this build) and the Calf LV2 plug-ins Multiband Enhancer and Stereo
Tools (Debian: calf-plugins) on the same signal at 48 kHz, and prints the median CPU nanoseconds per stereo
frame of each and Quorvale's divided by Multiband Enhancer's. Pin it to one core with taskset -c N.

options:
  --blocks A,B,...   block sizes (default 512,32,1)
  --seconds S        seconds of signal per pass (default 30)
  --passes N         timed passes per plug-in per round (default 5)
  --rounds N         rounds (default 2)
  -h, --help         this text
)";

struct Options
{
  std::string bundle = QUORVALE_VST3_BUNDLE;
  std::vector<int> blocks = {512, 32, 1};
  double seconds = 30.0;
  int passes = 5;
  int rounds = 2;
};

[[noreturn]] void Usage(const std::string& fault)
{
  std::fprintf(stderr, "quorvale_peer_bench: %s (see --help)\n", fault.c_str());
  std::exit(2);
}

int PositiveNumber(std::string_view option, const char* text)
{
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end || value < 1 || value > 1 << 20)
    Usage(std::string(option) + " takes a positive whole number, not \"" + text + "\"");
  return static_cast<int>(value);
}

Options ParseOptions(int argc, char** argv)
{
  Options options;
  bool bundleGiven = false;
  for (int i = 1; i < argc; ++i)
  {
    const std::string_view arg = argv[i];
    if (arg == "-h" || arg == "--help")
    {
      std::fputs(kUsage, stdout);
      std::exit(0);
    }
    const bool takesValue = arg == "--blocks" || arg == "--seconds" || arg == "--passes" || arg == "--rounds";
    if (takesValue && i + 1 == argc) Usage(std::string(arg) + " needs a value");
    if (arg == "--blocks")
    {
      options.blocks.clear();
      std::string list = argv[++i];
      for (size_t start = 0; start <= list.size();)
      {
        const size_t comma = std::min(list.find(',', start), list.size());
        options.blocks.push_back(PositiveNumber(arg, list.substr(start, comma - start).c_str()));
        start = comma + 1;
      }
    }
    else if (arg == "--seconds")
      options.seconds = PositiveNumber(arg, argv[++i]);
    else if (arg == "--passes")
      options.passes = PositiveNumber(arg, argv[++i]);
    else if (arg == "--rounds")
      options.rounds = PositiveNumber(arg, argv[++i]);
    else if (!arg.empty() && arg[0] == '-')
      Usage("unknown option " + std::string(arg));
    else if (bundleGiven)
      Usage("one BUNDLE only");
    else
    {
      options.bundle = arg;
      bundleGiven = true;
    }
  }
  return options;
}

double ThreadSeconds()
{
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

/** One pass over the signal in blocks, as a host feeds a plug-in: the block copied into the plug-in's input
 * buffers, then processed. Returns the CPU nanoseconds per frame. */
double Pass(TimedPlugin& plugin, const TestSignal& signal, int block)
{
  const size_t frames = signal.left.size();
  const double start = ThreadSeconds();
  for (size_t at = 0; at < frames; at += static_cast<size_t>(block))
  {
    const auto n = static_cast<int>(std::min<size_t>(static_cast<size_t>(block), frames - at));
    std::copy_n(signal.left.data() + at, n, plugin.InputLeft());
    std::copy_n(signal.right.data() + at, n, plugin.InputRight());
    plugin.Process(n);
  }
  return 1e9 * (ThreadSeconds() - start) / static_cast<double>(frames);
}

/** The warm-up pass, which also checks that the plug-in ran: finite output that is not silence. */
void WarmUp(TimedPlugin& plugin, const TestSignal& signal, int block)
{
  Pass(plugin, signal, block);
  double energy = 0.0;
  for (int i = 0; i < block; ++i)
    energy += static_cast<double>(plugin.OutputLeft()[i]) * plugin.OutputLeft()[i] +
              static_cast<double>(plugin.OutputRight()[i]) * plugin.OutputRight()[i];
  if (!std::isfinite(energy) || energy == 0.0)
    throw std::runtime_error(plugin.Name() + " gave " +
                             (std::isfinite(energy) ? "silence" : "non-finite output"));
}

double Median(std::vector<double> values)
{
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

std::string ProcessorName()
{
  std::ifstream cpuinfo("/proc/cpuinfo");
  for (std::string line; std::getline(cpuinfo, line);)
    if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
  return "unknown processor";
}

std::string LoadAverage()
{
  std::ifstream file("/proc/loadavg");
  std::string one, five, fifteen;
  file >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

int Run(const Options& options)
{
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  sched_getaffinity(0, sizeof cpus, &cpus);
  std::printf("Quorvale (%s) and the Calf peers, %d round(s) x %d pass(es) x %g s at %d Hz\n",
              options.bundle.c_str(), options.rounds, options.passes, options.seconds, kSampleRate);
  std::printf("Settings: Quorvale 3 bands, Advanced, widths 150/160/180 %%; Multiband Enhancer widths "
              "-0.5/0.25/0.5/0.5; Stereo Tools stereo base 0.5\n");
  std::printf("Machine: %s, %u processor(s), allowed on %d, load average %s at the start\n",
              ProcessorName().c_str(), std::thread::hardware_concurrency(), CPU_COUNT(&cpus),
              LoadAverage().c_str());
  if (CPU_COUNT(&cpus) > 1)
    std::printf("Not pinned to one core: run under taskset -c N for steadier figures\n");
  std::fflush(stdout);

  const TestSignal signal = MakeTestSignal(kSampleRate, options.seconds);
  std::printf(
      "\n| Block | Quorvale | Calf Multiband Enhancer (closest peer) | Calf Stereo Tools (one band) | "
      "Quorvale / closest peer |\n|---:|---:|---:|---:|---:|\n");
  for (const int block : options.blocks)
  {
    std::vector<std::unique_ptr<TimedPlugin>> plugins;
    plugins.push_back(LoadVst3(
        options.bundle, "Quorvale", kSampleRate, block,
        {{"#Bands", 0.0}, {"Advanced", 1.0}, {"L-Width", 0.75}, {"M-Width", 0.8}, {"H-Width", 0.9}}));
    plugins.push_back(LoadLv2(std::string(kCalf) + "MultibandEnhancer", "Calf Multiband Enhancer",
                              kSampleRate, block,
                              {{"base0", -0.5f}, {"base1", 0.25f}, {"base2", 0.5f}, {"base3", 0.5f}}));
    plugins.push_back(LoadLv2(std::string(kCalf) + "StereoTools", "Calf Stereo Tools", kSampleRate, block,
                              {{"stereo_base", 0.5f}}));
    for (const auto& plugin : plugins)
      WarmUp(*plugin, signal, block);
    std::vector<std::vector<double>> costs(plugins.size());
    for (int round = 0; round < options.rounds; ++round)
      for (int pass = 0; pass < options.passes; ++pass)
        for (size_t k = 0; k < plugins.size(); ++k)
        {
          const size_t p = round % 2 ? plugins.size() - 1 - k : k;
          costs[p].push_back(Pass(*plugins[p], signal, block));
        }
    const double ours = Median(costs[0]), closest = Median(costs[1]), oneBand = Median(costs[2]);
    std::printf("| %d | %.1f | %.1f | %.1f | %.3f |\n", block, ours, closest, oneBand, ours / closest);
    std::fflush(stdout);
  }
  std::printf("\nMedian CPU ns per stereo frame; load average %s at the end\n", LoadAverage().c_str());
  return 0;
}
} // namespace

int main(int argc, char** argv)
{
  try
  {
    return Run(ParseOptions(argc, argv));
  }
  catch (const std::exception& error)
  {
    std::fprintf(stderr, "quorvale_peer_bench: %s\n", error.what());
    return 1;
  }
}

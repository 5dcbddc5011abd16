/*
 * Reads sound files through libsndfile as stereo pairs of doubles and writes stereo 32-bit float
 * WAV files whose header bytes are built here. The reader de-interleaves each block, taking the
 * first and the last channel, so a mono file feeds both sides. The writer queues the header and
 * the samples in one pending byte buffer and hands it to the OutputFile once it reaches 64 KiB.
 * Commit must come last: it flushes the rest, rewrites the header with the real frame count when
 * the output is seekable, then commits the OutputFile.
 */
#include "SoundFiles.h"

#include <bit>

#include "OutputFile.h"
#include "RenderError.h"

SoundFileReader::SoundFileReader(const std::string& path) : mPath(path)
{
  mFile = sf_open(path.c_str(), SFM_READ, &mInfo);
  if (!mFile) throw RenderError("cannot read \"" + path + "\": " + sf_strerror(nullptr));
  if (mInfo.channels < 1 || mInfo.channels > 2)
  {
    const int channels = mInfo.channels;
    sf_close(mFile);
    mFile = nullptr;
    throw RenderError("\"" + path + "\" has " + std::to_string(channels) +
                      " channels; Quorvale takes a stereo file (a mono file is duplicated to both sides)");
  }
}

SoundFileReader::~SoundFileReader()
{
  if (mFile) sf_close(mFile);
}

int SoundFileReader::Read(double* left, double* right, int n)
{
  mInterleaved.resize(static_cast<size_t>(n) * static_cast<size_t>(mInfo.channels));
  const sf_count_t got = sf_readf_double(mFile, mInterleaved.data(), n);
  if (got < 0 || sf_error(mFile) != SF_ERR_NO_ERROR)
    throw RenderError("reading \"" + mPath + "\" failed: " + sf_strerror(mFile));
  const int frames = static_cast<int>(got);
  for (int i = 0; i < frames; ++i)
  {
    left[i] = mInterleaved[static_cast<size_t>(i * mInfo.channels)];
    // The last channel's index: for stereo this is i * 2 + 1, and for mono it is i * 1 + 0, the
    // same sample as left.
    right[i] = mInterleaved[static_cast<size_t>(i * mInfo.channels + mInfo.channels - 1)];
  }
  // A short read at the end of the file, say n = 512 and got = 100, leaves frames 100 to 511 as
  // silence, so callers can always process a full block.
  for (int i = frames; i < n; ++i)
    left[i] = right[i] = 0.0;
  return frames;
}

namespace
{
constexpr int kChannels = 2;
constexpr int kBytesPerFrame = kChannels * 4;
// 12 bytes of RIFF header, 26 of fmt chunk (8 + 18), 12 of fact chunk and 8 of data chunk header.
constexpr size_t kHeaderBytes = 58;
// RIFF sizes are 32 bits: the data may take what is left after the header.
constexpr int64_t kMaxFrames = (0xFFFFFFFFll - (kHeaderBytes - 8)) / kBytesPerFrame;
// Written into every size field when the frame count is out of range.
constexpr uint32_t kUnknownSize = 0xFFFFFFFF;
constexpr size_t kFlushBytes = 1 << 16;

void PutLittleEndian(std::vector<unsigned char>& bytes, uint32_t value, int size)
{
  for (int i = 0; i < size; ++i)
    bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

void PutTag(std::vector<unsigned char>& bytes, const char (&tag)[5])
{
  bytes.insert(bytes.end(), tag, tag + 4);
}

// WAVE_FORMAT_IEEE_FLOAT with the extension size field, which must be there for any format but PCM, and the
// fact chunk with the frame count that such formats carry. A frame count past what fits is "unknown".
std::vector<unsigned char> WavHeader(int sampleRate, int64_t frames)
{
  const bool known = frames >= 0 && frames <= kMaxFrames;
  // Cannot overflow: known bounds frames by kMaxFrames, whose byte count fits in 32 bits.
  const uint32_t dataBytes = known ? static_cast<uint32_t>(frames * kBytesPerFrame) : kUnknownSize;
  std::vector<unsigned char> header;
  PutTag(header, "RIFF");
  // The RIFF size counts everything after its own 8 bytes: the rest of the header plus the data.
  PutLittleEndian(header, known ? static_cast<uint32_t>(kHeaderBytes - 8) + dataBytes : kUnknownSize, 4);
  PutTag(header, "WAVE");
  PutTag(header, "fmt ");
  PutLittleEndian(header, 18, 4);
  PutLittleEndian(header, 3, 2); // IEEE float
  PutLittleEndian(header, kChannels, 2);
  PutLittleEndian(header, static_cast<uint32_t>(sampleRate), 4);
  PutLittleEndian(header, static_cast<uint32_t>(sampleRate) * kBytesPerFrame, 4);
  PutLittleEndian(header, kBytesPerFrame, 2);
  PutLittleEndian(header, 32, 2);
  PutLittleEndian(header, 0, 2); // no extension
  PutTag(header, "fact");
  PutLittleEndian(header, 4, 4);
  PutLittleEndian(header, known ? static_cast<uint32_t>(frames) : kUnknownSize, 4);
  PutTag(header, "data");
  PutLittleEndian(header, dataBytes, 4);
  return header;
}
} // namespace

SoundFileWriter::SoundFileWriter(const std::string& path, int sampleRate, int64_t expectedFrames)
    : mOutput(std::make_unique<OutputFile>(path)), mSampleRate(sampleRate)
{
  // A seekable output gets a placeholder count of 0 here, which Commit overwrites with the frames
  // actually written.
  mPending = WavHeader(sampleRate, mOutput->Seekable() ? 0 : expectedFrames);
}

SoundFileWriter::~SoundFileWriter() = default;

void SoundFileWriter::Write(const double* left, const double* right, int n)
{
  // Checked before any sample is queued, so a throw leaves mFrames and mPending as they were.
  if (mFrames + n > kMaxFrames)
    throw RenderError("cannot write \"" + mOutput->Path() + "\": longer than a WAV file can hold (4 GB)");
  for (int i = 0; i < n; ++i)
  {
    // The engine's results are single precision already, so this conversion loses nothing.
    PutLittleEndian(mPending, std::bit_cast<uint32_t>(static_cast<float>(left[i])), 4);
    PutLittleEndian(mPending, std::bit_cast<uint32_t>(static_cast<float>(right[i])), 4);
    // Flushing inside the loop keeps the buffer near 64 KiB however large n is.
    if (mPending.size() >= kFlushBytes) Flush();
  }
  mFrames += n;
}

void SoundFileWriter::Flush()
{
  mOutput->Write(mPending.data(), mPending.size());
  mPending.clear();
}

void SoundFileWriter::Commit()
{
  Flush();
  if (mOutput->Seekable())
  {
    const std::vector<unsigned char> header = WavHeader(mSampleRate, mFrames);
    // The header has a fixed length of 58 bytes, so it overwrites exactly the placeholder at
    // offset 0.
    mOutput->WriteAt(header.data(), header.size(), 0);
  }
  mOutput->Commit();
}

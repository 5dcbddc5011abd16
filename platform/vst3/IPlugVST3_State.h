#pragma once

#include <cstdint>

#include "IByteChunk.h"
#include "pluginterfaces/base/ibstream.h"

namespace iplug
{

/** Step 1 of reading a VST 3 state stream: read in blocks of up to 128 bytes and append each block until a
 * read yields no bytes. A read that reports failure ends the loop and its bytes are dropped, unless
 * keepFailedReads (the host is WaveLab, host code 31), in which case they are appended and reading goes on.
 * `read(buffer, size, bytesRead)` returns whether the read reported success. */
template <typename ReadFunc> void ReadStateBlocks(ReadFunc&& read, bool keepFailedReads, IByteChunk& chunk)
{
  constexpr int kBytesPerBlock = 128;
  uint8_t buffer[kBytesPerBlock];
  while (true)
  {
    int32_t bytesRead = 0;
    const bool ok = read(buffer, kBytesPerBlock, bytesRead);
    // More than asked for would be read from beyond the buffer: such a stream is not to be trusted further.
    if (bytesRead <= 0 || bytesRead > kBytesPerBlock || (!ok && !keepFailedReads)) break;
    chunk.PutBytes(buffer, bytesRead);
  }
}

/** The same, on a VST 3 stream. */
inline void ReadStateBlocks(Steinberg::IBStream* stream, bool keepFailedReads, IByteChunk& chunk)
{
  ReadStateBlocks(
      [stream](uint8_t* buffer, int size, int32_t& bytesRead)
      {
        Steinberg::int32 n = 0;
        const bool ok = stream->read(buffer, size, &n) == Steinberg::kResultTrue;
        bytesRead = n;
        return ok;
      },
      keepFailedReads, chunk);
}

/** Move the stream to pos (from the start) and read the 32-bit host-bypass flag, little-endian. A stream may
 * give the 4 bytes over several reads, as it may give the chunk. False when pos is negative (a short chunk),
 * the seek fails, or a read fails or brings nothing before 4 bytes have come. */
inline bool ReadBypassFlag(Steinberg::IBStream* stream, int pos, int32_t& flag)
{
  if (pos < 0) return false;
  Steinberg::int64 newPos = 0;
  if (stream->seek(pos, Steinberg::IBStream::kIBSeekSet, &newPos) != Steinberg::kResultTrue) return false;
  uint8_t bytes[4] = {};
  Steinberg::int32 got = 0;
  while (got < 4)
  {
    Steinberg::int32 n = 0;
    if (stream->read(bytes + got, 4 - got, &n) != Steinberg::kResultTrue || n <= 0 || n > 4 - got)
      return false;
    got += n;
  }
  flag =
      static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24));
  return true;
}

} // namespace iplug

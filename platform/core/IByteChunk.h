#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace iplug
{

/** Byte buffer for state chunks. Values are stored little-endian whatever the processor's order. */
class IByteChunk
{
public:
  int Size() const { return static_cast<int>(mBytes.size()); }
  const uint8_t* GetData() const { return mBytes.data(); }
  uint8_t* GetData() { return mBytes.data(); }
  void Clear() { mBytes.clear(); }
  void Resize(int size) { mBytes.resize(static_cast<size_t>(size)); }
  void Reserve(int size) { mBytes.reserve(static_cast<size_t>(size)); }

  void PutBytes(const void* data, int size)
  {
    const auto* bytes = static_cast<const uint8_t*>(data);
    mBytes.insert(mBytes.end(), bytes, bytes + size);
  }

  void PutDouble(double value)
  {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i)
      mBytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
  }

  void PutInt32(int32_t value)
  {
    const auto bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
      mBytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
  }

  /** Reads a double at startPos; returns the position after it, or -1 when fewer than 8 bytes remain. */
  int GetDouble(double& value, int startPos) const
  {
    if (startPos < 0 || startPos + 8 > Size()) return -1;
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
      bits |= static_cast<uint64_t>(mBytes[static_cast<size_t>(startPos + i)]) << (8 * i);
    std::memcpy(&value, &bits, sizeof value);
    return startPos + 8;
  }

  /** Reads a 32-bit integer at startPos; returns the position after it, or -1 when fewer than 4 bytes remain.
   */
  int GetInt32(int32_t& value, int startPos) const
  {
    if (startPos < 0 || startPos + 4 > Size()) return -1;
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
      bits |= static_cast<uint32_t>(mBytes[static_cast<size_t>(startPos + i)]) << (8 * i);
    value = static_cast<int32_t>(bits);
    return startPos + 4;
  }

private:
  std::vector<uint8_t> mBytes;
};

} // namespace iplug

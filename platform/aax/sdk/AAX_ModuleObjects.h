#pragma once

#include <atomic>

/** Objects of this module that a host holds; the module may be unloaded only when none is left. */
inline std::atomic<int> gAAXLiveObjects{0};

/** Counts one object for the lifetime of its owner. */
class AAX_LiveObject
{
public:
  AAX_LiveObject() { gAAXLiveObjects.fetch_add(1, std::memory_order_relaxed); }
  ~AAX_LiveObject() { gAAXLiveObjects.fetch_sub(1, std::memory_order_relaxed); }
  AAX_LiveObject(const AAX_LiveObject&) = delete;
  AAX_LiveObject& operator=(const AAX_LiveObject&) = delete;
};

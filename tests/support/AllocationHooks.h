#pragma once

// Replacements of the global allocation functions for the tests that must see every allocation: linking
// this file into a test executable replaces operator new/delete and malloc, calloc, realloc and free.

#include <thread>
#include <vector>

namespace allocation_hooks
{

/** Counts every allocation call the calling thread makes while the scope lives. */
class CountingScope
{
public:
  CountingScope();
  ~CountingScope();
  CountingScope(const CountingScope&) = delete;
  CountingScope& operator=(const CountingScope&) = delete;
};

long Counted();
void ResetCounted();

/** Objects allocated with operator new and not yet deleted, on any thread. */
long LiveObjects();

/** The calling thread's next n allocations through operator new succeed and the one after throws
 * std::bad_alloc; negative: never fail. */
void FailAfter(long n);

/** While recording, every operator new notes the thread that made it. */
void StartRecording();
void StopRecording();
std::vector<std::thread::id> RecordedThreads();

} // namespace allocation_hooks

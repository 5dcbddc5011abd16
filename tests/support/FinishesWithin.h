// Runs a scenario that may deadlock on a thread of its own, so that a hang fails by time-out instead of
// holding up the suite. A hung thread cannot be taken back: the process ends there, with status 1 and the
// reason on the error stream, and leaves nothing behind.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <utility>

namespace testsupport
{

/** The scenario's result (or its exception) once it finishes within the limit. */
template <typename Scenario>
bool FinishesWithin(std::chrono::seconds limit, const std::string& what, Scenario&& scenario)
{
  std::packaged_task<bool()> task(std::forward<Scenario>(scenario));
  std::future<bool> result = task.get_future();
  std::thread runner(std::move(task));
  if (result.wait_for(limit) != std::future_status::ready)
  {
    std::fprintf(stderr, "FAILED: %s has not finished after %lld s: the threads wait for each other\n",
                 what.c_str(), static_cast<long long>(limit.count()));
    std::fflush(nullptr);
    std::_Exit(1);
  }
  runner.join();
  return result.get();
}

} // namespace testsupport

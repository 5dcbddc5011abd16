// A host whose calls from the plug-in (its component handler, its controller) take a lock of the host's own,
// while another host thread holds that lock and calls into the plug-in: ordinary in hosts, and a deadlock
// when the plug-in calls the host from inside its own serialisation.
#pragma once

#include <atomic>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace testsupport
{

/** `trigger` runs on a thread of its own and makes the plug-in call the host; once the plug-in is in the
 * host, `call` runs on this thread, holding the host's lock. `setHook(f)` makes f run first in every call the
 * plug-in makes to the host (an empty f removes it). True when both succeeded. */
template <typename SetHook, typename Trigger, typename Call>
bool HostThreadsTakeTurns(SetHook&& setHook, Trigger&& trigger, Call&& call)
{
  std::recursive_mutex hostLock; // the host's own calls into the plug-in lead back into the host
  std::promise<void> reached;
  std::atomic<bool> once{false};
  setHook(std::function<void()>(
      [&]
      {
        if (!once.exchange(true)) reached.set_value();
        std::lock_guard<std::recursive_mutex> lock(hostLock);
      }));
  std::unique_lock<std::recursive_mutex> held(hostLock);
  bool triggered = false;
  std::thread other([&] { triggered = trigger(); });
  reached.get_future().wait();
  const bool called = call();
  held.unlock();
  other.join();
  setHook(std::function<void()>());
  return triggered && called;
}

} // namespace testsupport

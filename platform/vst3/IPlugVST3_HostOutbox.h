#pragma once

#include <algorithm>
#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace iplug
{

/** Every call the plug-in makes into the host's component handler (beginEdit, performEdit, endEdit,
 * restartComponent), in one order, whichever thread makes it.
 *
 * Threads: Begin/End/Edit/Restart post from any thread but the audio thread, inside the parameter gate or
 * not. Deliver() runs on any thread but the audio thread, outside the parameter gate only. One thread
 * delivers at a time, the calls in the order they were posted; a thread that finds another delivering leaves
 * its calls to it and returns, so that no thread waits for a host call made on another (that one may be
 * waiting for a lock of the host's that this thread holds). The lock here is never held during a host call.
 *
 * Gestures are counted per parameter in posting order: beginEdit is posted when the first opens, endEdit
 * when the last closes, and an edit posted while none is open is posted as a gesture of its own, so the host
 * sees every performEdit inside a beginEdit/endEdit pair of its parameter. */
class HostCallOutbox
{
public:
  struct Call
  {
    enum Kind
    {
      kBegin,
      kPerform,
      kEnd,
      kRestart
    } kind;
    Steinberg::Vst::ParamID id;
    double value;           // kPerform: normalised, 0..1
    Steinberg::int32 flags; // kRestart
  };

  explicit HostCallOutbox(int nParams) : mGestures(static_cast<size_t>(nParams), 0) {}
  HostCallOutbox(const HostCallOutbox&) = delete;
  HostCallOutbox& operator=(const HostCallOutbox&) = delete;

  /** The handler that Deliver() calls; null: calls are dropped as they are delivered. */
  void SetHandler(Steinberg::Vst::IComponentHandler* handler)
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mHandler = handler;
  }

  void Begin(int paramIdx)
  {
    std::lock_guard<std::mutex> lock(mMutex);
    if (!Valid(paramIdx)) return;
    if (mGestures[static_cast<size_t>(paramIdx)]++ == 0) Post({Call::kBegin, Id(paramIdx), 0.0, 0});
  }

  /** Closes a gesture Begin() opened; one that is not open posts nothing. */
  void End(int paramIdx)
  {
    std::lock_guard<std::mutex> lock(mMutex);
    if (!Valid(paramIdx) || mGestures[static_cast<size_t>(paramIdx)] == 0) return;
    if (--mGestures[static_cast<size_t>(paramIdx)] == 0) Post({Call::kEnd, Id(paramIdx), 0.0, 0});
  }

  /** A value the parameter holds, limited to 0..1 as the host's normalised values are. */
  void Edit(int paramIdx, double normalizedValue)
  {
    std::lock_guard<std::mutex> lock(mMutex);
    if (!Valid(paramIdx)) return;
    const bool own = mGestures[static_cast<size_t>(paramIdx)] == 0;
    if (own) Post({Call::kBegin, Id(paramIdx), 0.0, 0});
    Post({Call::kPerform, Id(paramIdx), std::clamp(normalizedValue, 0.0, 1.0), 0});
    if (own) Post({Call::kEnd, Id(paramIdx), 0.0, 0});
  }

  void Restart(Steinberg::int32 flags)
  {
    std::lock_guard<std::mutex> lock(mMutex);
    Post({Call::kRestart, 0, 0.0, flags});
  }

  /** Makes the posted calls, unless another thread is making them already. */
  void Deliver()
  {
    std::unique_lock<std::mutex> lock(mMutex);
    if (mDelivering) return;
    mDelivering = true;
    while (!mCalls.empty())
    {
      const Call call = mCalls.front();
      mCalls.pop_front();
      Steinberg::IPtr<Steinberg::Vst::IComponentHandler> handler = mHandler;
      lock.unlock();
      if (handler) Make(*handler, call);
      lock.lock();
    }
    mDelivering = false;
  }

private:
  bool Valid(int paramIdx) const { return paramIdx >= 0 && paramIdx < static_cast<int>(mGestures.size()); }
  static Steinberg::Vst::ParamID Id(int paramIdx) { return static_cast<Steinberg::Vst::ParamID>(paramIdx); }
  void Post(const Call& call) { mCalls.push_back(call); }

  static void Make(Steinberg::Vst::IComponentHandler& handler, const Call& call)
  {
    switch (call.kind)
    {
    case Call::kBegin:
      handler.beginEdit(call.id);
      break;
    case Call::kPerform:
      handler.performEdit(call.id, call.value);
      break;
    case Call::kEnd:
      handler.endEdit(call.id);
      break;
    case Call::kRestart:
      handler.restartComponent(call.flags);
      break;
    }
  }

  std::mutex mMutex;
  Steinberg::IPtr<Steinberg::Vst::IComponentHandler> mHandler; // guarded by mMutex
  std::deque<Call> mCalls;                                     // guarded by mMutex
  std::vector<int> mGestures;                                  // open gestures per parameter; by mMutex
  bool mDelivering = false;                                    // guarded by mMutex
};

} // namespace iplug

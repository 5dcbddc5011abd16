#include "Quorvale.h"
#include "WDL_Mutex.h"

namespace iplug
{

Plugin* MakePlug(const InstanceInfo& info)
{
  // Created on first use, once even when threads arrive together; destroyed at process exit.
  static WDL_Mutex sMutex;
  WDL_MutexLock lock(sMutex);
  // A throwing constructor frees the object's memory; the lock is released on the way out.
  return new Quorvale(info);
}

} // namespace iplug

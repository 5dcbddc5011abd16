/*
 * Runs DescribeAAXEffect against a forwarding AAX_VCollection wrapped around the host's
 * collection, then fetches the host's finished definition; every exception is turned into a result
 * code and a trace line before it could reach the host.
 */
#include "AAX_Registration.h"

#include <exception>

#include "AAX_Exception.h"
#include "AAX_HostServices.h"
#include "AAX_VCollection.h"

AAX_Result AAXRegisterPlugin(AAX_IACFCollection* hostCollection, void** pluginDefinition)
{
  // Nothing may leave towards the host as an exception.
  try
  {
    if (pluginDefinition) *pluginDefinition = nullptr;
    AAX_CheckedResult result = hostCollection && pluginDefinition ? AAX_SUCCESS : AAX_ERROR_NULL_OBJECT;
    // The forwarder and every descriptor it hands out are destroyed on leaving this scope; the
    // host objects behind them stay.
    AAX_VCollection collection(hostCollection);
    result = DescribeAAXEffect(&collection);
    void* definition = hostCollection->GetPluginDefinition();
    if (!definition) result = AAX_ERROR_NULL_OBJECT;
    *pluginDefinition = definition;
    return AAX_SUCCESS;
  }
  catch (const AAX::Exception::ResultError& error)
  {
    AAX_Trace("AAXRegisterPlugin exception caught: %s", error.what());
    return error.Result();
  }
  catch (const std::exception& error)
  {
    const char* text = error.what();
    // A null or empty what() text is traced as "unknown".
    AAX_Trace("AAXRegisterPlugin exception caught: %s", text && *text ? text : "unknown");
    return AAX_ERROR_UNKNOWN_EXCEPTION;
  }
  catch (...)
  {
    AAX_Trace("AAXRegisterPlugin exception caught: %s", "unknown");
    return AAX_ERROR_UNKNOWN_EXCEPTION;
  }
}

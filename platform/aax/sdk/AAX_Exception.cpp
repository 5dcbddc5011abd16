/*
 * Turns AAX result codes into exceptions. ResultText formats a code as its name and number, and
 * ResultError carries the code. AAX_CheckedResult's Check stores each result it takes and, on
 * anything but success, traces and throws.
 */
#include "AAX_Exception.h"

#include "AAX_HostServices.h"

namespace AAX::Exception
{
std::string ResultText(AAX_Result result)
{
  return std::string(AAX_ResultName(result)) + " (" + std::to_string(result) + ")";
}

ResultError::ResultError(AAX_Result result) : std::runtime_error(ResultText(result)), mResult(result) {}
} // namespace AAX::Exception

void AAX_CheckedResult::Check(AAX_Result result)
{
  mResult = result;
  if (result == AAX_SUCCESS) return;
  AAX::Exception::ResultError error(result);
  AAX_Trace("AAX_CheckedResult - throwing %s", error.what());
  throw error;
}

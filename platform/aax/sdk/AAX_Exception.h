#pragma once

#include <stdexcept>
#include <string>

#include "AAX.h"

namespace AAX::Exception
{
/** A failed AAX result travelling as an exception; what() is the result's name and number. */
class ResultError : public std::runtime_error
{
public:
  explicit ResultError(AAX_Result result);
  AAX_Result Result() const { return mResult; }

private:
  AAX_Result mResult;
};

/** "NAME (number)" */
std::string ResultText(AAX_Result result);
} // namespace AAX::Exception

/** Holds an AAX result; taking any result but AAX_SUCCESS traces it and throws ResultError. */
class AAX_CheckedResult
{
public:
  AAX_CheckedResult() = default;
  AAX_CheckedResult(AAX_Result result) { Check(result); }
  AAX_CheckedResult& operator=(AAX_Result result)
  {
    Check(result);
    return *this;
  }
  operator AAX_Result() const { return mResult; }

private:
  void Check(AAX_Result result);
  AAX_Result mResult = AAX_SUCCESS;
};

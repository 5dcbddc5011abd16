#pragma once

#include <memory>
#include <vector>

#include "EParamSource.h"
#include "IParam.h"

namespace iplug
{

/** Holds the parameters and the hooks through which parameter changes reach the plug-in and its editor. */
class IEditorDelegate
{
public:
  explicit IEditorDelegate(int nParams);
  virtual ~IEditorDelegate() = default;
  IEditorDelegate(const IEditorDelegate&) = delete;
  IEditorDelegate& operator=(const IEditorDelegate&) = delete;

  int NParams() const { return static_cast<int>(mParams.size()); }
  IParam* GetParam(int paramIdx) const
  {
    return paramIdx >= 0 && paramIdx < NParams() ? mParams[static_cast<size_t>(paramIdx)].get() : nullptr;
  }

  /** The plug-in's reaction to a stored parameter change. Called on the thread that delivers the change. */
  virtual void OnParamChange(int /*paramIdx*/, EParamSource /*source*/, int /*sampleOffset*/ = -1) {}
  /** The editor's reaction to a stored parameter change. Called on the thread that delivers the change. */
  virtual void OnParamChangeUI(int /*paramIdx*/, EParamSource /*source*/ = kUnknown) {}

  /** Runs, for every parameter in index order, OnParamChange and then OnParamChangeUI with the source. */
  virtual void OnParamReset(EParamSource source);
  /** Pushes every parameter's normalised value to the editor after a restore. */
  virtual void OnRestoreState();

  /** A value for the editor: updates its controls where an editor exists and runs OnParamChangeUI. */
  virtual void SendParameterValueFromDelegate(int paramIdx, double value, bool normalized);

  /** A change made in the editor: the platform stores it, tells the host and runs the reactions. */
  virtual void SendParameterValueFromUI(int /*paramIdx*/, double /*normalizedValue*/) {}
  /** Brackets an editor gesture (press to release) on a parameter. */
  virtual void BeginInformHostOfParamChangeFromUI(int /*paramIdx*/) {}
  virtual void EndInformHostOfParamChangeFromUI(int /*paramIdx*/) {}

private:
  std::vector<std::unique_ptr<IParam>> mParams;
};

} // namespace iplug

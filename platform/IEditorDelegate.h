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

private:
  std::vector<std::unique_ptr<IParam>> mParams;
};

namespace igraphics
{
/** The editor delegate of a plug-in that draws its own editor. The graphics context arrives with the editor.
 */
class IGEditorDelegate : public IEditorDelegate
{
public:
  using IEditorDelegate::IEditorDelegate;

  /** True while an editor graphics context exists. */
  bool HasGraphics() const { return false; }

  void SendParameterValueFromDelegate(int paramIdx, double value, bool normalized) override;
};
} // namespace igraphics

} // namespace iplug

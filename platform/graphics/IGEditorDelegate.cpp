/*
 * Keeps the editor's graphics object alive only while the editor is open and routes parameter
 * values to its controls. OpenWindow records the calling thread as the user-interface thread,
 * builds the graphics object through the factory and restores the size and scale that CloseWindow
 * saved before destroying the previous one. A value pushed on any other thread only sets that
 * parameter's atomic flag and a summary flag. ApplyPendingEditorUpdates later clears these on the
 * user-interface thread and uses the parameters' current values.
 */
#include "IGEditorDelegate.h"

#include "IGraphics.h"

namespace iplug::igraphics
{

IGEditorDelegate::IGEditorDelegate(int nParams)
    : IEditorDelegate(nParams),
      mPendingUpdates(std::make_unique<std::atomic<bool>[]>(static_cast<size_t>(nParams)))
{
}

IGEditorDelegate::~IGEditorDelegate() = default;

void* IGEditorDelegate::OpenWindow(void* parent)
{
  mUIThread.store(std::this_thread::get_id(), std::memory_order_release);
  if (!mGraphics)
  {
    CreateGraphics();
    if (!mGraphics) return nullptr;
    // mLastScale stays 0 until the first CloseWindow, so the first opening leaves the new object
    // at the size it was created with.
    if (mLastScale > 0.f) mGraphics->Resize(mLastWidth, mLastHeight, mLastScale);
  }
  try
  {
    return mGraphics->OpenWindow(parent);
  }
  catch (...)
  {
    // A layout that failed part-way leaves no half-built editor behind; the next opening starts afresh.
    mGraphics.reset();
    throw;
  }
}

void IGEditorDelegate::CloseWindow()
{
  if (!mGraphics) return;
  mLastWidth = mGraphics->Width();
  mLastHeight = mGraphics->Height();
  mLastScale = mGraphics->GetDrawScale();
  mGraphics->CloseWindow();
  mGraphics.reset();
}

IGraphics* IGEditorDelegate::CreateGraphics()
{
  if (!mGraphics && mMakeGraphicsFunc) mGraphics.reset(mMakeGraphicsFunc());
  return mGraphics.get();
}

void IGEditorDelegate::LayoutUI(IGraphics* graphics)
{
  if (mLayoutFunc) mLayoutFunc(graphics);
}

void IGEditorDelegate::SendParameterValueFromDelegate(int paramIdx, double value, bool normalized)
{
  if (!IsUIThread())
  {
    DeferEditorUpdate(paramIdx);
    return;
  }
  if (mGraphics)
  {
    const IParam* param = GetParam(paramIdx);
    if (param)
      mGraphics->SetControlValuesFromDelegate(paramIdx, normalized ? value : param->ToNormalized(value));
  }
  IEditorDelegate::SendParameterValueFromDelegate(paramIdx, value, normalized);
}

void IGEditorDelegate::DeferEditorUpdate(int paramIdx)
{
  if (paramIdx < 0 || paramIdx >= NParams()) return;
  mPendingUpdates[static_cast<size_t>(paramIdx)].store(true, std::memory_order_release);
  mAnyPending.store(true, std::memory_order_release);
}

void IGEditorDelegate::ApplyPendingEditorUpdates()
{
  // The summary flag is cleared before the loop. A flag another thread sets meanwhile is either
  // picked up by this loop or raises the summary again for the next tick.
  if (!IsUIThread() || !mAnyPending.exchange(false, std::memory_order_acq_rel)) return;
  for (int i = 0; i < NParams(); ++i)
  {
    if (!mPendingUpdates[static_cast<size_t>(i)].exchange(false, std::memory_order_acq_rel)) continue;
    if (mGraphics) mGraphics->SetControlValuesFromDelegate(i, GetParam(i)->GetNormalized());
    OnParamChangeUI(i, kDelegate);
  }
}

} // namespace iplug::igraphics

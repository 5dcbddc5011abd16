#include "AAX_CEffectGUI_IPLUG.h"

#include <new>

namespace iplug
{

namespace
{
// The editor's size of the build configuration.
constexpr float kViewWidth = 1010.f;
constexpr float kViewHeight = 440.f;
} // namespace

AAX_IEffectGUI* AAX_CEffectGUI_IPLUG::Create()
{
  return new (std::nothrow) AAX_CEffectGUI_IPLUG();
}

AAX_Result AAX_CEffectGUI_IPLUG::GetViewSize(float* width, float* height) const
{
  if (!width || !height) return AAX_ERROR_NULL_OBJECT;
  *width = kViewWidth;
  *height = kViewHeight;
  return AAX_SUCCESS;
}

} // namespace iplug

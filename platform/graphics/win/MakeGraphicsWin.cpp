// The platform's graphics factory in the Windows DLL: the editor reads its bitmaps and font from the module
// that the DLL's entry point recorded.
#include "IGraphicsWin.h"
#include "WinModule.h"

namespace iplug::igraphics
{

IGraphics* MakeGraphics(IGEditorDelegate& delegate, int width, int height, int fps, float scale)
{
  auto graphics = std::make_unique<IGraphicsWin>(delegate, width, height, fps, scale);
  graphics->SetWinModuleHandle(GetWinModuleHandle());
  return graphics.release();
}

} // namespace iplug::igraphics

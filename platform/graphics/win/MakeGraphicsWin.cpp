// The graphics factory of the Windows deliverable. Its graphics object draws into a Win32 window, which does
// not exist yet: until it does, opening the editor makes no graphics object and the host gets no editor.

#include "IGraphics.h"

namespace iplug::igraphics
{

IGraphics* MakeGraphics(IGEditorDelegate&, int, int, int, float)
{
  return nullptr;
}

} // namespace iplug::igraphics

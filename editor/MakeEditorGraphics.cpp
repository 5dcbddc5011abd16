/*
 * Passes the plugin and the editor's fixed size, frame rate and scale to the framework.
 */
#include "Editor.h"
#include "IGraphics.h"
#include "Quorvale.h"

iplug::igraphics::IGraphics* MakeEditorGraphics(Quorvale& plug)
{
  return iplug::igraphics::MakeGraphics(plug, 1010, 440, 60, 1.f);
}

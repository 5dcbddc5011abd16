#pragma once

#include "IControl.h"
#include "IGraphics.h"

namespace editor_controls
{
/** The parameter's display text with its label, drawn at full weight even when the control is disabled. */
void DrawValueText(iplug::igraphics::IGraphics& g, const iplug::igraphics::IControl& control,
                   const iplug::igraphics::IRECT& bounds);

/** Value entry at the deliverable's text size, the control's own size restored afterwards. */
void PromptForValue(iplug::igraphics::IControl& control, float x, float y);
} // namespace editor_controls

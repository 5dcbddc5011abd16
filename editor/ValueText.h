#pragma once

#include "IControl.h"
#include "IGraphics.h"

namespace editor_controls
{
/** The parameter's display text with its label, drawn at full weight even when the control is disabled. */
void DrawValueText(iplug::igraphics::IGraphics& g, const iplug::igraphics::IControl& control,
                   const iplug::igraphics::IRECT& bounds);

/** What a control draws: its own rectangle and the value text, which reaches beyond the value bounds on
 * either side. */
iplug::igraphics::IRECT DrawRECTWithValueText(const iplug::igraphics::IRECT& controlBounds,
                                              const iplug::igraphics::IRECT& valueBounds);

/** Value entry at the deliverable's text size, the control's own size restored afterwards. */
void PromptForValue(iplug::igraphics::IControl& control, float x, float y);
} // namespace editor_controls

#pragma once

namespace iplug::igraphics
{
class IGraphics;
}
class Quorvale;

/** The graphics factory: the platform's graphics object for the 1010 x 440 editor at 60 frames per second,
 * scale 1. Thread: user interface, when the host opens the editor. */
iplug::igraphics::IGraphics* MakeEditorGraphics(Quorvale& plug);

/** Fills a new graphics object with the background, font, corner handle and the 44 controls, sets the scale
 * limits, shows the engine's latest meter readings, marks the editor laid out and re-runs the band-link
 * reaction, whose push brings every control in line. Thread: user interface, once per graphics object. */
void BuildEditorLayout(Quorvale& plug, iplug::igraphics::IGraphics* graphics);

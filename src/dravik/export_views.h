// The --export mode: the view that the other options name drawn without a window and without any display (SDL's
// offscreen driver, its software renderer for the 2D views; an OpenGL 3.2 core context through EGL for the 3D
// map), each frame written as a PNG file into the export directory. The image names, the size rule and the steps
// exported are plain functions; the mode owns its step model, window and renderer. Reads the options record;
// writes the images, the usual console lines and a progress line on standard error when that is a terminal.
#ifndef DRAVIK_EXPORT_VIEWS_H
#define DRAVIK_EXPORT_VIEWS_H

#include <cstdint>
#include <string>

#include "dravik/input_files.h"
#include "dravik/view_options.h"
#include "dravik/map_window.h"
#include "step_range.h"

// The desktop that the exported views are sized for, offscreen having none: the windows of a 1920 x 1080
// desktop, 92 dpi being what the 3D view takes where the display gives no DPI (as Xvfb does).
const DesktopSize_t exportDesktop{true, 1920, 1080};
const float exportDpi = 92.0f;

// "step-000042.png": the step number in six digits at least.
std::string stepImageName(unsigned long stepNumber);
// "chrono-7.png".
std::string chronoImageName(int32_t node);
// The steps of the map exported: those of --steps, or the first step alone without it.
StepRange_t exportedSteps(const StepRange_t& option);

// Writes the images of the view named by the other options into the --export directory, then ends the process
// with status 0. A directory that cannot be created or written ends it with its message and status 1 before
// anything is drawn.
[[noreturn]] void exportViews(const RunInputs_t& inputs, const ViewOptions_t& options);

#endif

// The 2D map mode's loop and the meaning of its keys: steps through the step model, view changes (zoom, pan,
// filters, window size) and navigation changes (overlays, prompts, playback) on the view record, the selected
// node's chronogram opened in a process of its own, and a packet's journey shown or hidden; the model and the view
// are held by the loop.
#ifndef DRAVIK_MAP_LOOP_H
#define DRAVIK_MAP_LOOP_H

#include <SDL2/SDL.h>

#include "dravik/input_files.h"
#include "dravik/view_options.h"
#include "dravik/key_table.h"
#include "dravik/map_drawing.h"
#include "dravik/step_model.h"

// A pan offset moved by `pixels` (signed) at `zoom` nm per pixel, computed in double, stored as float (nm).
float pannedOffset(float offset, double pixels, double zoom);
// Applies a view command (zoom, filter or pan) to the view; `filter` is the one of a TOGGLE_FILTER.
void applyViewAction(MapView_t& view, Command_t command, DisplayFilter_t filter);
// Applies a navigation command (prompt, playback, overlays) at `now`; true when it is one, and then the frame is
// stale. Opening the prompt leaves SDL's text input to the caller.
bool applyNavigationAction(MapNavigation_t& navigation, Command_t command, playbackTime_t now);

// Selects the node at index `index` of the step's nodes (none for an empty place) and prints its console line
// on standard output when there is one.
void selectNode(MapView_t& view, const StepData& step, unsigned long stepNumber, std::optional<size_t> index);
// The index of the node of id `id` in the step's nodes, or none.
std::optional<size_t> nodeIndexOfId(const StepData& step, uint32_t id);
// Zooms by `factor` (new nm per pixel over old) about the window pixel (x, y): the world point under it stays.
void zoomAbout(MapView_t& view, double factor, int x, int y);
// Pans so that the node at `index` of the step's nodes is at the map centre.
void centreOnNode(MapView_t& view, const StepData& step, size_t index);
// Opens the chronogram of the selected node, its window starting at the step's start, in a process of its own;
// without a selection, or when the process does not start, says so in the navigation's notice instead.
void openSelectedChronogram(MapView_t& view, const StepData& step);
// Shows the journey of the packet that the selected node last sent, received, lost or ignored up to the end of the
// model's step (of the step's flow under a flow filter); without a selection, or when the node handled no packet, says so in the navigation's notice instead.
void showSelectedJourney(MapView_t& view, StepModel& model);
// Takes the layout of the window's new size; the zoom and the pan stay, so the world point at the centre of the
// map area stays there. The frame is stale.
void resizeMap(MapView_t& view, const WindowLayout_t& layout);
// Handles a mouse event on the map (left press, release, motion and wheel): selection, hover, pan and zoom;
// the frame is stale after any change shown.
void handleMouseEvent(const SDL_Event& event, MapView_t& view, const StepData& step, unsigned long stepNumber);

// Takes the playback's step when it is due; otherwise waits for input, without a limit when not playing and up to
// the next step's time when playing (and a quarter of a second at most while a chronogram it opened runs, which
// is then reaped if it ended), and handles it until an input asks for the step to be drawn with its step line;
// true then. Changes that need a redraw without a step line mark the frame stale.
bool processSDLEvent(MapView_t& view, StepModel& model);
// The 2D map mode: enters the first step, opens the window, and redraws after each change until the user quits;
// the chronograms it opens get the command line of `program`.
[[noreturn]] void mainSDLLoopMap(const RunInputs_t& inputs, const ProgramArguments_t& program,
                                 const ViewOptions_t& options);

#endif

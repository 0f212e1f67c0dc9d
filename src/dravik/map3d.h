// The 3D map mode: the step-by-step replay as coloured points in a rotatable scene (a static layer of every
// node, a dynamic layer of the current step's activity, a legend, a status line, the keys overlay and the time
// prompt) and a loop that polls input, steps on while playing and redraws continuously. The loop holds the
// renderer, the step model, the filters and the navigation record. World units are nanometres.
#ifndef DRAVIK_MAP3D_H
#define DRAVIK_MAP3D_H

#include <SDL2/SDL.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dravik/chrono_launch.h"
#include "dravik/display_filters.h"
#include "dravik/input_files.h"
#include "dravik/view_options.h"
#include "dravik/key_table.h"
#include "dravik/map3d_pointer.h"
#include "dravik/node_totals.h"
#include "dravik/packet_journey.h"
#include "dravik/playback.h"
#include "dravik/prompt.h"
#include "dravik/run_overview.h"
#include "dravik/step_follow.h"
#include "dravik/step_model.h"
#include "dravik/view_input.h"
#include "renderer.h"

// Colour channel of one SLR zone coordinate: 0.6 + 0.2 x (coordinate mod 2) in double, the remainder taking
// the sign of the coordinate (0.8 odd positive, 0.6 even, 0.4 odd negative).
float zoneChannel(int32_t coordinate);
// The static layer, nodes in order: one opaque point per node (shaded by its SLR zone, or grey without zones)
// when inactive nodes are shown, then one half-transparent point per node in its complementary colour when
// that colouring is loaded and shown.
std::vector<Point> staticNodePoints(const NodeVect& nodes, const DisplayFilters_t& filters);
// The dynamic layer of a step, nodes in order: one translucent point per activity of the node whose filter is
// on, in the order received (green), collision (red), sent (blue), ignored (yellow).
std::vector<Point> activityPoints(const NodeVect& nodes, const DisplayFilters_t& filters);
// The six legend texts at the top of a window of windowWidth x windowHeight pixels, in text space.
std::vector<Text> legendTexts(const DisplayFilters_t& filters, int windowWidth, int windowHeight);

// Where the camera aims: the centre and the extent of the box holding the origin and every node, nm.
struct GlViewBox_t {
    float xoff, yoff, zoff;  // centre
    float width, height;     // extent along x and y
};
GlViewBox_t nodeViewBox(const NodeVect& nodes);

// What one input does in the 3D map: a command of the key table, the camera's turned into MOVE_CAMERA and
// ROTATE_CAMERA with their amounts.
struct GlInput_t {
    Command_t command;
    Vector amount;                                            // for the camera commands; zero otherwise
    DisplayFilter_t filter = DisplayFilter_t::TRANSMISSIONS;  // for TOGGLE_FILTER
};
// A key press (or auto-repeat) from its symbol and modifier state; Shift makes camera moves ten times longer.
GlInput_t glKeyInput(SDL_Keycode key, uint16_t modifiers);
// A mouse motion of (xrel, yrel) pixels with the button mask `buttons`: a drag with the left button rotates.
GlInput_t glMouseMotionInput(uint32_t buttons, int32_t xrel, int32_t yrel);
// Applies a filter toggle; true when `input` is one, false (nothing changed) otherwise. Only the activity points
// and the legend follow the toggles; the static layer does not.
bool applyGlToggle(const GlInput_t& input, DisplayFilters_t& filters);

// What the open prompt asks for: a time (g), the flow counted (w) or a packet whose journey to show (e).
enum class GlPromptKind_t { TIME, FLOW, PACKET };

// What the 3D map shows besides the scene and how it steps on its own: the keys overlay (F1), the time, flow and
// packet prompts (g, w, e), the playback (Return, +, -), the status of the step drawn last, the node selected by a
// click, the chronograms opened from it (o), and the packet's journey shown as lines (--packet, y, e) until Escape.
struct GlNavigation_t {
    bool helpShown = false;
    uint8_t helpPage = 0;  // the overlay shown: 0 the keys (F1), 1 the overview's keys (Shift+F1)
    Prompt_t prompt;
    GlPromptKind_t promptKind = GlPromptKind_t::TIME;
    std::optional<Journey_t> journey;
    Playback_t playback;
    std::vector<std::string> stepStatus;  // stepStatusLines of the step drawn last
    PressDrag_t pointer;
    std::optional<GlSelection_t> selection;  // ringed, its details shown, in every step
    ChronoLaunches_t chronograms;            // in processes of their own
    // With --follow: the follow state, and the watch of the log (none without the option).
    StepFollow_t follow;
    std::unique_ptr<ViewLogWatch_t> logWatch;
    // The run's summary read in the background and its strip (v); the whole-run colouring (b, x, l), the log it
    // counts from, its nodes' colours by index and their largest count, and whether the dynamic layer must be
    // built again without a step line (the colouring changed, or the summary it waited for came).
    RunOverview_t overview;
    NodeTotals_t totals;
    std::string eventsPath;
    std::vector<SDL_Color> totalsColours;
    uint64_t totalsLargest = 0;
    bool layerStale = false;
};
// Applies a navigation command (prompt, playback, overlay) at `now`; true when it is one. Opening the prompt
// leaves SDL's text input to the caller.
bool applyGlNavigation(GlNavigation_t& navigation, Command_t command, playbackTime_t now);
// The status line, on the frame rate's baseline to its right, in a window of windowWidth x windowHeight pixels
// whose text is drawn at `fontSize` (text space).
Text glStatusItem(const std::vector<std::string>& status, float fontSize, int windowWidth, int windowHeight);
// The keys overlay's lines, from two lines below the legend's baseline downwards (text space).
std::vector<Text> glHelpItems(const std::vector<std::string>& lines, float fontSize, int windowWidth, int windowHeight);

// The selected node's details: lines from two lines below the legend's baseline downwards, all starting `widest`
// text units (the longest line's width) left of a margin of 20 pixels from the right edge (text space).
std::vector<Text> glSelectionItems(const std::vector<std::string>& lines, float widest, float fontSize, int windowWidth,
                                   int windowHeight);

// Builds the static layer from the nodes of a step; called once, at the start.
void glRenderStaticStep(Renderer& renderer, const StepData& firstStep, const DisplayFilters_t& filters);
// Adds the dynamic points of one step.
void glDrawNodes(Renderer& renderer, const StepData& step, const DisplayFilters_t& filters);
// Prints the step line and rebuilds the dynamic layer.
void glRenderStep(Renderer& render, int stepNum, const StepData& data, const DisplayFilters_t& filters);
// Queues the legend for the next frame.
void glDrawDrawingModesStates(Renderer& render, const DisplayFilters_t& filters);
// Takes the playback's step when it is due, then handles every pending input without waiting; true when the step
// or a display filter changed.
bool glProcessSDLEvent(Renderer& renderer, StepModel& model, DisplayFilters_t& filters, GlNavigation_t& navigation);
// The lines of the journey shown, those of its lines before the end of the step `data`; none without a journey.
void glSetJourneyLines(Renderer& renderer, const GlNavigation_t& navigation, const StepData& data);
// Prints the step line, rebuilds the dynamic layer and the journey's lines, and keeps the step's status for the
// status line.
void glRenderNavigatedStep(Renderer& renderer, GlNavigation_t& navigation, int stepNum, const StepData& data,
                           const DisplayFilters_t& filters);
// Queues the status line, the keys overlay when shown and the prompt when open, for the next frame.
void glDrawNavigation(Renderer& renderer, const GlNavigation_t& navigation, const StepData& step);
// Selects the node picked at window pixel (x, y) and prints its console line, or clears the selection when no
// node lies there.
void glSelectAt(GlNavigation_t& navigation, const Renderer& renderer, const StepData& step,
                const DisplayFilters_t& filters, unsigned long stepNumber, int x, int y);
// Queues the ring around the selected node's point (when the camera shows it) and the node's details, for the
// next frame, with its totals in whole-run mode; nothing without a selection.
void glDrawSelection(Renderer& renderer, GlNavigation_t& navigation, const StepData& step,
                     const DisplayFilters_t& filters, unsigned long stepNumber);
// Opens the selected node's chronogram, its window starting at the step's start; nothing without a selection. A
// chronogram that did not start is reported on standard error.
void glOpenSelectedChronogram(GlNavigation_t& navigation, const StepData& step);
// Shows the journey of the packet that the selected node last sent, received, lost or ignored up to the end of the
// step (its console line printed); nothing without a selection or when the node handled no packet.
void glShowSelectedJourney(GlNavigation_t& navigation, StepModel& model);
// Aims the camera at the node cloud.
void glRecenterView(Renderer& renderer, const std::vector<GraphicNode>& nodes);
// The 3D map mode: opens the window and polls, updates and redraws until the user quits; the chronograms it opens
// get the command line of `program`.
[[noreturn]] void mainGLLoopMap(const RunInputs_t& inputs, const ProgramArguments_t& program,
                                const ViewOptions_t& options);

#endif

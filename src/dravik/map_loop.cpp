// The 2D map mode's loop: it enters the first step, opens the window, and then waits for input (with a time
// limit while playing or while a chronogram it opened runs), turning keys into step changes (through the step
// model), view changes, navigation changes (overlays, prompts, playback), chronograms opened and journeys shown or
// hidden, lays the map out again when the window's size changes, and redraws only after a change. Owns the step
// model and the view record, with the chronogram processes that it reaps; writes the step lines to standard output.
#include "dravik/map_loop.h"
#include "dravik/flow_filter.h"
#include "dravik/map_pointer.h"
#include "dravik/map_run_view.h"
#include "dravik/prompt_window.h"
#include "dravik/time_text.h"
#include "dravik/view_input.h"

#include <iostream>

using namespace std;

float pannedOffset(float offset, double pixels, double zoom) {
    return static_cast<float>(static_cast<double>(offset) + pixels * zoom);
}

void applyViewAction(MapView_t& view, Command_t command, DisplayFilter_t filter) {
    const double step = view.moveSpeed;  // pixels
    switch (command) {
        case Command_t::ZOOM_OUT: view.zoom = view.zoom * 1.1; break;
        case Command_t::ZOOM_IN: view.zoom = view.zoom / 1.1; break;
        case Command_t::TOGGLE_FILTER: toggleFilter(view.filters, filter); break;
        // The pan in nm scales with the zoom, so the drawing moves by moveSpeed pixels.
        case Command_t::PAN_LEFT: view.offsetX = pannedOffset(view.offsetX, step, view.zoom); break;
        case Command_t::PAN_RIGHT: view.offsetX = pannedOffset(view.offsetX, -step, view.zoom); break;
        case Command_t::PAN_UP: view.offsetY = pannedOffset(view.offsetY, step, view.zoom); break;
        case Command_t::PAN_DOWN: view.offsetY = pannedOffset(view.offsetY, -step, view.zoom); break;
        default: break;
    }
}

bool applyNavigationAction(MapNavigation_t& navigation, Command_t command, playbackTime_t now) {
    if (applyPlaybackCommand(navigation.playback, command, now)) {
        navigation.frameStale = true;
        return true;
    }
    switch (command) {
        case Command_t::GO_TO_TIME:
            openPrompt(navigation.prompt, "go to time:");
            navigation.promptKind = MapPromptKind_t::TIME;
            break;
        case Command_t::FIND_NODE:
            openPrompt(navigation.prompt, "node id:");
            navigation.promptKind = MapPromptKind_t::NODE_ID;
            break;
        case Command_t::SET_FLOW:
            openPrompt(navigation.prompt, flowPromptLabel);
            navigation.promptKind = MapPromptKind_t::FLOW;
            break;
        case Command_t::JOURNEY_PROMPT:
            openPrompt(navigation.prompt, "packet (flow:seqno):");
            navigation.promptKind = MapPromptKind_t::PACKET;
            break;
        case Command_t::TOGGLE_HELP: toggleKeysOverlay(navigation.helpShown, navigation.helpPage, 0); break;
        case Command_t::TOGGLE_RUN_KEYS: toggleKeysOverlay(navigation.helpShown, navigation.helpPage, 1); break;
        case Command_t::TOGGLE_STATUS: navigation.statusToggled = !navigation.statusToggled; break;
        default: return false;
    }
    navigation.frameStale = true;
    return true;
}

void selectNode(MapView_t& view, const StepData& step, unsigned long stepNumber, optional<size_t> index) {
    MapPointer_t& pointer = view.navigation.pointer;
    if (index && *index >= step.vectGraphicNode.size()) index.reset();
    if (pointer.selected != index) view.navigation.frameStale = true;
    pointer.selected = index;
    if (!index) return;
    cout << nodeConsoleLine(step.vectGraphicNode[*index], view.filters, stepNumber) << endl;
    const string totals = mapNodeTotalsLine(view, step, stepNumber, *index);
    if (!totals.empty()) cout << totals << endl;
}

optional<size_t> nodeIndexOfId(const StepData& step, uint32_t id) {
    for (size_t i = 0; i < step.vectGraphicNode.size(); i++)
        if (step.vectGraphicNode[i].id == id) return i;
    return nullopt;
}

void zoomAbout(MapView_t& view, double factor, int x, int y) {
    const WindowLayout_t& layout = view.window.layout;
    const double newZoom = view.zoom * factor;
    view.offsetX = offsetZoomedAbout(view.offsetX, x, layout.offsetXCenter, view.zoom, newZoom);
    view.offsetY = offsetZoomedAbout(view.offsetY, y, layout.offsetYCenter, view.zoom, newZoom);
    view.zoom = newZoom;
}

void centreOnNode(MapView_t& view, const StepData& step, size_t index) {
    const GraphicNode& node = step.vectGraphicNode[index];
    const WindowLayout_t& layout = view.window.layout;
    view.offsetX = offsetCentring(node.x, layout.offsetXCenterMap);
    view.offsetY = offsetCentring(node.z, layout.offsetYCenterMap);
}

void openSelectedChronogram(MapView_t& view, const StepData& step) {
    MapNavigation_t& navigation = view.navigation;
    const optional<size_t>& selected = navigation.pointer.selected;
    if (!selected || *selected >= step.vectGraphicNode.size()) {
        navigation.notice = "o: select a node first (click it, or # and its id)";
        navigation.frameStale = true;
        return;
    }
    const string error = openChronogram(view.chronograms, step.vectGraphicNode[*selected].id, step.startTime);
    if (error.empty()) return;
    navigation.notice = "o: the chronogram did not start: " + error;
    navigation.frameStale = true;
}

void showSelectedJourney(MapView_t& view, StepModel& model) {
    MapNavigation_t& navigation = view.navigation;
    const optional<size_t>& selected = navigation.pointer.selected;
    const StepData& step = model.step();
    navigation.frameStale = true;
    if (!selected || *selected >= step.vectGraphicNode.size()) {
        navigation.notice = "j: select a node first (click it, or # and its id)";
        return;
    }
    const uint32_t id = step.vectGraphicNode[*selected].id;
    optional<Journey_t> journey =
        lastJourneyOfNode(model.reader().fileName(), static_cast<int32_t>(id), nextStepStart(step), step.flow);
    if (!journey) {
        navigation.notice = "j: node " + to_string(id) + " sent, received, lost or ignored no packet up to this step";
        return;
    }
    view.journey = move(journey);
}

void resizeMap(MapView_t& view, const WindowLayout_t& layout) {
    // The world point at the centre pixel is -(offset + centring term) on each axis: neither depends on the size.
    view.window.layout = layout;
    view.navigation.frameStale = true;
}

namespace {

// The node under (x, y), and the frame stale when it changed. The cursor is kept for the box of the node's lines,
// which stays clear of it; a cursor moving over the same node needs no redraw, as the box clears the whole node.
void hoverAt(MapView_t& view, const StepData& step, int x, int y) {
    const optional<size_t> hovered = nodeAtPixel(step, mapFrame(view), x, y);
    MapPointer_t& pointer = view.navigation.pointer;
    if (hovered != pointer.hovered) view.navigation.frameStale = true;
    pointer.hovered = hovered;
    pointer.cursorX = x;
    pointer.cursorY = y;
}

}  // namespace

void handleMouseEvent(const SDL_Event& event, MapView_t& view, const StepData& step, unsigned long stepNumber) {
    MapPointer_t& pointer = view.navigation.pointer;
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (!pressStarts(pointer.press, event)) return;
            pointer.lastX = event.button.x;
            pointer.lastY = event.button.y;
            return;
        case SDL_MOUSEBUTTONUP:
            if (clickEnds(pointer.press, event))
                selectNode(view, step, stepNumber, nodeAtPixel(step, mapFrame(view), event.button.x, event.button.y));
            return;
        case SDL_MOUSEMOTION:
            if (dragFollows(pointer.press, event.motion.x, event.motion.y)) {
                // The drawing follows the cursor: the pan grows by the motion in pixels times nm per pixel.
                view.offsetX = pannedOffset(view.offsetX, event.motion.x - pointer.lastX, view.zoom);
                view.offsetY = pannedOffset(view.offsetY, event.motion.y - pointer.lastY, view.zoom);
                pointer.lastX = event.motion.x;
                pointer.lastY = event.motion.y;
                view.navigation.frameStale = true;
            }
            hoverAt(view, step, event.motion.x, event.motion.y);
            return;
        case SDL_MOUSEWHEEL: {
            if (event.wheel.y == 0) return;
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            // Each notch up zooms in as "z" does, each notch down out as "a".
            const int notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
            for (int i = 0; i < abs(notches); i++) zoomAbout(view, notches > 0 ? 1 / 1.1 : 1.1, x, y);
            view.navigation.frameStale = true;
            hoverAt(view, step, x, y);
            return;
        }
        default: return;
    }
}

namespace {

// The step holding a time entered, Home's first step and End's last step: drawn with their step line even when
// they hold no events.
bool enterTime(StepModel& model, simulationTime_t time) {
    model.jumpTo(time);
    return true;
}
bool enterFirstStep(StepModel& model) {
    model.first();
    return true;
}
bool enterLastStep(StepModel& model) {
    model.last();
    return true;
}

// The step holding a time asked for by the prompt or the overview strip: the playback stops, and under --follow the
// step is the one of that time even while the log grows.
bool goToTime(MapNavigation_t& navigation, StepModel& model, simulationTime_t time) {
    stopPlayback(navigation.playback);
    followStepCommand(navigation.follow, model, Command_t::GO_TO_TIME);
    return enterTime(model, time);
}

// The node id submitted in the prompt: a known id selects its node and centres the map on it; anything else is
// refused with a message and changes nothing.
void enterNodeId(MapView_t& view, StepModel& model) {
    Prompt_t& prompt = view.navigation.prompt;
    const string& text = prompt.text;
    const bool digits = !text.empty() && text.size() <= 10 && text.find_first_not_of("0123456789") == string::npos;
    const unsigned long long id = digits ? stoull(text) : 0;
    const optional<size_t> index =
        digits && id <= UINT32_MAX ? nodeIndexOfId(model.step(), static_cast<uint32_t>(id)) : nullopt;
    if (!index) {
        refusePromptEntry(prompt, digits ? "no node " + text : "not a node id");
        return;
    }
    closePrompt(prompt);
    followPromptTextInput(prompt);
    centreOnNode(view, model.step(), *index);
    selectNode(view, model.step(), model.stepNumber(), index);
}

// The packet submitted in the prompt: one with journey lines shows its journey and closes the prompt; anything else
// is refused with a message and changes nothing.
void enterPacket(MapView_t& view, StepModel& model) {
    Prompt_t& prompt = view.navigation.prompt;
    string refusal;
    optional<Journey_t> journey = promptedJourney(model.reader().fileName(), prompt.text, refusal);
    if (!journey) {
        refusePromptEntry(prompt, refusal);
        return;
    }
    view.journey = move(journey);
    closePrompt(prompt);
    followPromptTextInput(prompt);
}

// The flow submitted in the prompt: a good one (or none) becomes the step model's filter, and the step holding the
// current step's start is entered again under it; true then. A refused one leaves the prompt open with why.
bool enterFlow(MapView_t& view, StepModel& model) {
    MapNavigation_t& navigation = view.navigation;
    optional<int32_t> flow;
    if (!submittedFlow(navigation.prompt, model.reader().fileName(), flow)) return false;
    stopPlayback(navigation.playback);
    followStepCommand(navigation.follow, model, Command_t::SET_FLOW);
    const simulationTime_t start = model.step().startTime;
    model.setFlow(flow);
    return enterTime(model, start);
}

// A key of the open prompt; true when a good time or flow was entered and the step it gives must be drawn.
bool handlePromptKey(const SDL_Keysym& key, MapView_t& view, StepModel& model) {
    MapNavigation_t& navigation = view.navigation;
    const PromptOutcome_t outcome = promptKeyOrQuit(navigation.prompt, key);
    if (outcome == PromptOutcome_t::IGNORED) return false;
    navigation.frameStale = true;
    if (outcome != PromptOutcome_t::SUBMITTED) return false;
    if (navigation.promptKind == MapPromptKind_t::NODE_ID) {
        enterNodeId(view, model);
        return false;
    }
    if (navigation.promptKind == MapPromptKind_t::PACKET) {
        enterPacket(view, model);
        return false;
    }
    if (navigation.promptKind == MapPromptKind_t::FLOW) return enterFlow(view, model);
    simulationTime_t time = 0;
    if (!submittedTime(navigation.prompt, time)) return false;
    return goToTime(navigation, model, time);
}

// A change of the window's size: the map laid out again for it, by the rules of the start.
void handleWindowEvent(const SDL_WindowEvent& event, MapView_t& view) {
    if (event.event != SDL_WINDOWEVENT_SIZE_CHANGED) return;
    resizeMap(view, layoutForWindowSize(event.data1, event.data2, histoWidth, histoHeight, view.worldXSize,
                                        view.worldZSize));
}

// Handles one input event; true when the step must be drawn with its step line.
bool handleMapEvent(const SDL_Event& event, MapView_t& view, StepModel& model) {
    if (event.type == SDL_QUIT) quitView();
    MapNavigation_t& navigation = view.navigation;
    if (navigation.logWatch && takeLogChangeEvent(*navigation.logWatch, event)) {
        // The run's summary follows the log only while it is shown.
        if (navigation.overview.shown || view.totals.shown) refreshRunOverview(navigation.overview);
        const bool stepRead = takeLogChange(navigation.follow, navigation.playback, model);
        if (followJourney(view.journey, model.reader().fileName(), navigation.follow.lastChange))
            navigation.frameStale = true;
        return stepRead;
    }
    if (event.type == SDL_WINDOWEVENT) handleWindowEvent(event.window, view);
    if (event.type == SDL_TEXTINPUT && navigation.prompt.open) {
        typePromptText(navigation.prompt, event.text.text);
        navigation.frameStale = true;
    }
    if (takeOverviewEvent(navigation.overview, event)) {
        if (overviewEndRedraws(navigation.overview) || view.totals.shown) navigation.frameStale = true;
        return false;
    }
    optional<simulationTime_t> stripTime;
    if (mapStripMouse(view, model.step(), event, stripTime)) {
        return stripTime && goToTime(navigation, model, *stripTime);
    }
    handleMouseEvent(event, view, model.step(), model.stepNumber());
    if (event.type != SDL_KEYDOWN) return false;
    if (!navigation.notice.empty()) {
        navigation.notice.clear();
        navigation.frameStale = true;
    }
    if (navigation.prompt.open) return handlePromptKey(event.key.keysym, view, model);
    const KeyBinding_t* binding = keyBinding(MAP_2D, event.key.keysym.sym, event.key.keysym.mod);
    if (binding == nullptr) return false;
    if (stepsTheModel(binding->command)) {
        stopPlayback(navigation.playback);
        if (followStepCommand(navigation.follow, model, binding->command) == FollowCommand_t::WAITS) {
            navigation.frameStale = true;
            return false;
        }
    }
    if (applyRunAction(view, binding->command, model.step(), model.stepNumber())) return false;
    if (applyNavigationAction(navigation, binding->command, chrono::steady_clock::now())) {
        if (binding->command == Command_t::TOGGLE_PLAYBACK)
            followPlaybackToggled(navigation.follow, navigation.playback.playing);
        followPromptTextInput(navigation.prompt);
        return false;
    }
    switch (binding->command) {
        case Command_t::NONE: return false;
        case Command_t::QUIT: quitView();
        // A step without events (after the end of the log) is entered but not drawn.
        case Command_t::NEXT_STEP: return model.next();
        case Command_t::PREVIOUS_STEP: return model.previous();
        case Command_t::FIRST_STEP: return enterFirstStep(model);
        case Command_t::LAST_STEP: return enterLastStep(model);
        case Command_t::OPEN_CHRONOGRAM: openSelectedChronogram(view, model.step()); return false;
        case Command_t::SHOW_JOURNEY: showSelectedJourney(view, model); return false;
        case Command_t::HIDE_JOURNEY:
            view.journey.reset();
            view.navigation.frameStale = true;
            return false;
        default: applyViewAction(view, binding->command, binding->filter); return true;
    }
}

// Waits for the next input event, without a limit when neither playing nor running a chronogram; false when the
// playback's next step came due first or the chronograms are to be reaped again.
bool waitForInput(const MapView_t& view, SDL_Event& event) {
    // A playback step waiting for the log comes with the log's change, not with the clock.
    const int playbackWait = view.navigation.follow.waiting
                                 ? -1
                                 : playbackWaitMs(view.navigation.playback, chrono::steady_clock::now());  // ms
    const int reapWait = chronogramReapWaitMs(view.chronograms);                                     // ms
    const int summaryWait = overviewWaitMs(view.navigation.overview);                                // ms
    int timeout = playbackWait < 0 || (reapWait >= 0 && reapWait < playbackWait) ? reapWait : playbackWait;
    if (summaryWait >= 0 && (timeout < 0 || summaryWait < timeout)) timeout = summaryWait;
    if (timeout >= 0) return SDL_WaitEventTimeout(&event, timeout) != 0;
    if (SDL_WaitEvent(&event) == 0) {
        cout << "SDL_WaitEvent Error: " << SDL_GetError() << endl;
        endProcess(1);
    }
    return true;
}

}  // namespace

bool processSDLEvent(MapView_t& view, StepModel& model) {
    MapNavigation_t& navigation = view.navigation;
    Playback_t& playback = navigation.playback;
    if (!navigation.follow.waiting && playbackStepDue(playback, chrono::steady_clock::now())) {
        if (followStepCommand(navigation.follow, model, Command_t::NEXT_STEP) == FollowCommand_t::TAKEN)
            return takePlaybackStep(playback, model);
        navigation.frameStale = true;
        return false;
    }
    SDL_Event event;
    const bool input = waitForInput(view, event);
    reapChronograms(view.chronograms);
    // The summary's progress line moves on while the pass reads.
    if (!input && !overviewProgressLine(navigation.overview).empty()) navigation.frameStale = true;
    if (!input) return false;
    // Events already queued are consumed until one asks for a redraw or none is left. The queue is read
    // directly: polling would stop early at the marker that ends each batch of pumped input.
    for (;;) {
        const bool render = handleMapEvent(event, view, model);
        if (render || SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 1) return render;
    }
}

void mainSDLLoopMap(const RunInputs_t& inputs, const ProgramArguments_t& program, const ViewOptions_t& options) {
    StepModel model(inputs.eventsPath, inputs.vectGraphicNode, options.initialTimeSkip, options.stepDuration,
                    options.flow);
    model.advanceStep(0);
    // The journey of --packet is found before the window opens, which then shows it from its first frame.
    optional<Journey_t> journey = options.packet ? loadJourney(inputs.eventsPath, *options.packet) : nullopt;
    MapView_t view = openMapView(initialiseSDL(options.worldXSize, options.worldZSize), options.nodeZoom,
                                 startFilters(inputs));
    view.journey = move(journey);
    view.worldXSize = options.worldXSize;
    view.worldZSize = options.worldZSize;
    view.valueMinimum = inputs.valueMinimum;
    view.valueMaximum = inputs.valueMaximum;
    view.chronograms.program = program;
    if (options.followLog) {
        view.navigation.follow.on = true;
        view.navigation.logWatch = make_unique<ViewLogWatch_t>();
        startViewLogWatch(*view.navigation.logWatch, inputs.eventsPath);
    }
    // SDL starts with text input on: it stays off until a prompt opens, so that keys give no text.
    followPromptTextInput(view.navigation.prompt);
    // What the writer added while the first step was read and before the watch started.
    if (view.navigation.follow.on) {
        takeLogChange(view.navigation.follow, view.navigation.playback, model);
        followJourney(view.journey, inputs.eventsPath, view.navigation.follow.lastChange);
    }
    renderStep(view, static_cast<int>(model.stepNumber()), model.step());
    // The run's summary is read beside the loop from the first frame on.
    view.eventsPath = inputs.eventsPath;
    startRunOverview(view.navigation.overview, inputs.eventsPath, model.step().flow);
    for (;;) {
        const bool newStep = processSDLEvent(view, model);
        followOverviewFlow(view.navigation.overview, model.step().flow);
        const int number = static_cast<int>(model.stepNumber());
        if (newStep)
            renderStep(view, number, model.step());
        else if (view.navigation.frameStale)
            redrawMap(view, number, model.step());
    }
}

// The 3D map mode: the run replayed step by step as coloured points in a rotatable scene drawn by the
// Renderer. The points, the legend, the camera aim and the meaning of each input are computed by plain
// functions; the thin drawing and event functions apply them. The loop holds the step model, the renderer and
// the filter record, which the keys toggle, and the navigation record (keys overlay, prompt, playback, status of
// the step drawn, pointer, selected node and the chronograms opened from it, the journey shown as lines); the step
// lines and the console lines of clicked nodes and journeys go to standard output. The static layer of node points
// is built once from the first step and never rebuilt: toggling inactive nodes or the complementary colouring
// changes only the legend, not the node points.
//
// Sections:
//   - Point layers
//   - Legend
//   - Camera aim
//   - Input meaning
//   - Navigation
//   - Drawing
//   - Input handling
//   - Loop
#include "dravik/map3d.h"
#include "dravik/map3d_run.h"
#include "dravik/display_check.h"
#include "dravik/journey_drawing.h"
#include "dravik/map_pointer.h"
#include "dravik/flow_filter.h"
#include "dravik/prompt_window.h"
#include "dravik/step_status.h"
#include "dravik/time_text.h"
#include "dravik/view_input.h"

#include <iostream>

using namespace std;

// ============================================================================================================
// Point layers
// ============================================================================================================

namespace {

const float grey = 0.4f;  // channel of a node point without SLR zones
const float complementaryOpacity = 0.5f;
const float activityOpacity = 0.4f;

Point nodePoint(const GraphicNode& node, float r, float g, float b, float a) {
    return Point{static_cast<float>(node.x), static_cast<float>(node.y), static_cast<float>(node.z), r, g, b, a};
}

// A translucent point in the colour of an event kind.
Point activityPoint(const GraphicNode& node, EventKind_t kind) {
    const SDL_Color c = kindColour(kind);
    return nodePoint(node, c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, activityOpacity);
}

}  // namespace

float zoneChannel(int32_t coordinate) { return static_cast<float>(0.6 + 0.2 * (coordinate % 2)); }

vector<Point> staticNodePoints(const NodeVect& nodes, const DisplayFilters_t& filters) {
    vector<Point> points;
    if (filters.drawInactiveNodes) {
        for (const GraphicNode& node : nodes) {
            if (filters.useSLRZones)
                points.push_back(
                    nodePoint(node, zoneChannel(node.corX), zoneChannel(node.corY), zoneChannel(node.corZ), 1.0f));
            else
                points.push_back(nodePoint(node, grey, grey, grey, 1.0f));
        }
    }
    if (filters.hasComplementaryFloat && filters.drawComplementaryFloat) {
        for (const GraphicNode& node : nodes)
            points.push_back(nodePoint(node, static_cast<float>(node.complementaryRed) / 255.0f,
                                       static_cast<float>(node.complementaryGreen) / 255.0f,
                                       static_cast<float>(node.complementaryBlue) / 255.0f, complementaryOpacity));
    }
    return points;
}

vector<Point> activityPoints(const NodeVect& nodes, const DisplayFilters_t& filters) {
    vector<Point> points;
    for (const GraphicNode& node : nodes) {
        if (node.hasReceived && filters.drawReceptions) points.push_back(activityPoint(node, EventKind_t::RECEPTION));
        if (node.hadCollision && filters.drawCollisions) points.push_back(activityPoint(node, EventKind_t::COLLISION));
        if (node.hasTransmitted && filters.drawTransmissions) points.push_back(activityPoint(node, EventKind_t::SEND));
        if (node.hadIgnored && filters.drawIgnored) points.push_back(activityPoint(node, EventKind_t::IGNORED));
    }
    return points;
}

// ============================================================================================================
// Legend
// ============================================================================================================

vector<Text> legendTexts(const DisplayFilters_t& filters, int windowWidth, int windowHeight) {
    struct Entry_t {
        int x;  // text units from the left edge (half pixels)
        bool on;
        const char* onText;
        const char* offText;
    };
    const Entry_t entries[] = {
        {20, filters.drawTransmissions, "(s)end", " s end"},
        {170, filters.drawReceptions, "(r)eceive", " r eceive"},
        {390, filters.drawCollisions, "(c)ollisions", " c ollisions"},
        {640, filters.drawIgnored, "(i)gnore", " i gnore"},
        {840, filters.drawInactiveNodes, "inac(t)ive nodes", "inac t ive nodes"},
        {1200, filters.drawComplementaryFloat, "co(m)plementary float", "co m plementary float"},
    };
    // Text space runs from -width to width: the baseline lies 25 pixels below the top edge.
    const float y = static_cast<float>(windowHeight - 50);
    vector<Text> texts;
    for (const Entry_t& e : entries)
        texts.push_back(Text{static_cast<float>(e.x - windowWidth), y, e.on ? e.onText : e.offText});
    return texts;
}

// ============================================================================================================
// Camera aim
// ============================================================================================================

namespace {

// Centre and extent of [low, high] (low <= high), in unsigned arithmetic so that no span overflows.
void axisAim(int64_t low, int64_t high, float& centre, float& extent) {
    const uint64_t span = static_cast<uint64_t>(high) - static_cast<uint64_t>(low);
    centre = static_cast<float>(low + static_cast<int64_t>(span / 2));
    extent = static_cast<float>(span);
}

}  // namespace

GlViewBox_t nodeViewBox(const NodeVect& nodes) {
    // The box holds the origin: its bounds start at 0.
    int64_t minX = 0, maxX = 0, minY = 0, maxY = 0, minZ = 0, maxZ = 0;
    for (const GraphicNode& node : nodes) {
        minX = min(minX, node.x), maxX = max(maxX, node.x);
        minY = min(minY, node.y), maxY = max(maxY, node.y);
        minZ = min(minZ, node.z), maxZ = max(maxZ, node.z);
    }
    GlViewBox_t box;
    float depth;  // the depth extent does not enter the camera distance
    axisAim(minX, maxX, box.xoff, box.width);
    axisAim(minY, maxY, box.yoff, box.height);
    axisAim(minZ, maxZ, box.zoff, depth);
    return box;
}

// ============================================================================================================
// Input meaning
// ============================================================================================================

namespace {

const float zoomStep = 40000.0f;  // nm along the viewing axis per press of a or z
const float panStep = 100000.0f;  // nm across the view per arrow key press
const float keyTurn = 5.0f;       // degrees per press of h, k, j or u
const float shiftFactor = 10.0f;  // camera moves with Shift held
const double dragDegrees = 10.0;  // pixels of mouse drag per degree of rotation

GlInput_t command(Command_t c) { return GlInput_t{c, Vector{0, 0, 0}}; }

GlInput_t cameraMove(float x, float y, float z, bool shift) {
    const float f = shift ? shiftFactor : 1.0f;
    return GlInput_t{Command_t::MOVE_CAMERA, Vector{x * f, y * f, z * f}};
}

GlInput_t cameraTurn(float yaw, float pitch, float roll) {
    return GlInput_t{Command_t::ROTATE_CAMERA, Vector{yaw, pitch, roll}};
}

}  // namespace

GlInput_t glKeyInput(SDL_Keycode key, uint16_t modifiers) {
    const bool shift = (modifiers & KMOD_SHIFT) != 0;
    const KeyBinding_t* binding = keyBinding(MAP_3D, key, modifiers);
    if (binding == nullptr) return command(Command_t::NONE);
    switch (binding->command) {
        // The scene comes closer, moves away, shifts right, left, down, up.
        case Command_t::CAMERA_CLOSER: return cameraMove(0, 0, zoomStep, shift);
        case Command_t::CAMERA_FURTHER: return cameraMove(0, 0, -zoomStep, shift);
        case Command_t::PAN_LEFT: return cameraMove(panStep, 0, 0, shift);
        case Command_t::PAN_RIGHT: return cameraMove(-panStep, 0, 0, shift);
        case Command_t::PAN_UP: return cameraMove(0, -panStep, 0, shift);
        case Command_t::PAN_DOWN: return cameraMove(0, panStep, 0, shift);
        case Command_t::PITCH_UP: return cameraTurn(0, keyTurn, 0);
        case Command_t::PITCH_DOWN: return cameraTurn(0, -keyTurn, 0);
        case Command_t::ROLL_LEFT: return cameraTurn(0, 0, -keyTurn);
        case Command_t::ROLL_RIGHT: return cameraTurn(0, 0, keyTurn);
        default: {
            GlInput_t input = command(binding->command);
            input.filter = binding->filter;
            return input;
        }
    }
}

GlInput_t glMouseMotionInput(uint32_t buttons, int32_t xrel, int32_t yrel) {
    if ((buttons & SDL_BUTTON_LMASK) == 0) return command(Command_t::NONE);
    return cameraTurn(0, static_cast<float>(-xrel / dragDegrees), static_cast<float>(-yrel / dragDegrees));
}

bool applyGlToggle(const GlInput_t& input, DisplayFilters_t& filters) {
    if (input.command != Command_t::TOGGLE_FILTER) return false;
    toggleFilter(filters, input.filter);
    return true;
}

// ============================================================================================================
// Navigation
// ============================================================================================================

bool applyGlNavigation(GlNavigation_t& navigation, Command_t command, playbackTime_t now) {
    if (applyPlaybackCommand(navigation.playback, command, now)) return true;
    switch (command) {
        case Command_t::GO_TO_TIME:
            openPrompt(navigation.prompt, "go to time:");
            navigation.promptKind = GlPromptKind_t::TIME;
            return true;
        case Command_t::SET_FLOW:
            openPrompt(navigation.prompt, flowPromptLabel);
            navigation.promptKind = GlPromptKind_t::FLOW;
            return true;
        case Command_t::JOURNEY_PROMPT:
            openPrompt(navigation.prompt, "packet (flow:seqno):");
            navigation.promptKind = GlPromptKind_t::PACKET;
            return true;
        case Command_t::TOGGLE_HELP: toggleKeysOverlay(navigation.helpShown, navigation.helpPage, 0); return true;
        case Command_t::TOGGLE_RUN_KEYS: toggleKeysOverlay(navigation.helpShown, navigation.helpPage, 1); return true;
        default: return false;
    }
}

namespace {

// Text units between two baselines, and from the frame rate's pen to the status line's, at a font size.
float lineStep(float fontSize) { return 192.0f * fontSize; }
float statusIndent(float fontSize) { return 1600.0f * fontSize; }

}  // namespace

Text glStatusItem(const vector<string>& status, float fontSize, int windowWidth, int windowHeight) {
    const Text fps = fpsLabel(0, fontSize, windowWidth, windowHeight);
    return Text{fps.x + statusIndent(fontSize), fps.y, asciiText(joinedStatus(status))};
}

vector<Text> glHelpItems(const vector<string>& lines, float fontSize, int windowWidth, int windowHeight) {
    const Text fps = fpsLabel(0, fontSize, windowWidth, windowHeight);
    // The legend's baseline lies 50 text units below the top edge (legendTexts).
    const float first = static_cast<float>(windowHeight - 50) - 2 * lineStep(fontSize);
    vector<Text> items;
    for (size_t i = 0; i < lines.size(); i++)
        items.push_back(Text{fps.x, first - static_cast<float>(i) * lineStep(fontSize), lines[i]});
    return items;
}

vector<Text> glSelectionItems(const vector<string>& lines, float widest, float fontSize, int windowWidth,
                              int windowHeight) {
    const float right = static_cast<float>(windowWidth) - 40.0f;  // 20 pixels in from the right edge
    const float first = static_cast<float>(windowHeight - 50) - 2 * lineStep(fontSize);
    vector<Text> items;
    for (size_t i = 0; i < lines.size(); i++)
        items.push_back(Text{right - widest, first - static_cast<float>(i) * lineStep(fontSize), lines[i]});
    return items;
}

// ============================================================================================================
// Drawing
// ============================================================================================================

void glRenderStaticStep(Renderer& renderer, const StepData& firstStep, const DisplayFilters_t& filters) {
    for (const Point& p : staticNodePoints(firstStep.vectGraphicNode, filters)) renderer.addStaticPoint(p);
}

void glDrawNodes(Renderer& renderer, const StepData& step, const DisplayFilters_t& filters) {
    for (const Point& p : activityPoints(step.vectGraphicNode, filters)) renderer.addDynamicPoint(p);
}

void glRenderStep(Renderer& render, int stepNum, const StepData& data, const DisplayFilters_t& filters) {
    printStepLine(stepNum, data);
    render.clearDynamicPoints();
    glDrawNodes(render, data, filters);
}

void glSetJourneyLines(Renderer& renderer, const GlNavigation_t& navigation, const StepData& data) {
    const optional<Journey_t>& journey = navigation.journey;
    renderer.setLines(journey ? journeyLinePoints(*journey, data.vectGraphicNode, data.startTime, nextStepStart(data))
                              : vector<Point>{});
}

void glRenderNavigatedStep(Renderer& renderer, GlNavigation_t& navigation, int stepNum, const StepData& data,
                           const DisplayFilters_t& filters) {
    glRenderStep(renderer, stepNum, data, filters);
    glDrawTotals(renderer, navigation, data);
    glSetJourneyLines(renderer, navigation, data);
    navigation.stepStatus = stepStatusLines(static_cast<unsigned long>(stepNum), data);
}

void glDrawNavigation(Renderer& renderer, const GlNavigation_t& navigation, const StepData& step) {
    const pair<int, int> size = renderer.getWindowSize();
    const float fontSize = renderer.getFontSize();
    vector<string> status = navigation.stepStatus;
    for (const string& line : playbackStatusLines(navigation.playback)) status.push_back(line);
    if (navigation.follow.on) status.push_back(followStatusLine(navigation.follow, step));
    const string progress = overviewProgressLine(navigation.overview);
    if (!progress.empty()) status.push_back(progress);
    renderer.addText(glStatusItem(status, fontSize, size.first, size.second));
    if (navigation.helpShown)
        for (const Text& t : glHelpItems(keyHelpLines(MAP_3D, navigation.helpPage), fontSize, size.first, size.second))
            renderer.addText(t);
    glDrawPrompt(renderer, navigation.prompt);
}

void glSelectAt(GlNavigation_t& navigation, const Renderer& renderer, const StepData& step,
                const DisplayFilters_t& filters, unsigned long stepNumber, int x, int y) {
    const pair<int, int> size = renderer.getWindowSize();
    const NodeVect& nodes = step.vectGraphicNode;
    const optional<size_t> index = pickNode(nodes, renderer.getCameraMatrix(), size.first, size.second, x, y);
    navigation.selection.reset();
    if (!index) return;
    navigation.selection = GlSelection_t{*index, nodes[*index].id};
    cout << nodeConsoleLine(nodes[*index], filters, stepNumber) << endl;
    const string totals = glNodeTotalsLine(navigation, step, stepNumber, *index);
    if (!totals.empty()) cout << totals << endl;
}

void glDrawSelection(Renderer& renderer, GlNavigation_t& navigation, const StepData& step,
                     const DisplayFilters_t& filters, unsigned long stepNumber) {
    if (!navigation.selection || navigation.selection->index >= step.vectGraphicNode.size()) return;
    const GraphicNode& node = step.vectGraphicNode[navigation.selection->index];
    const pair<int, int> size = renderer.getWindowSize();
    const float fontSize = renderer.getFontSize();
    const Vector world{static_cast<float>(node.x), static_cast<float>(node.y), static_cast<float>(node.z)};
    const optional<array<float, 2>> at = windowPosition(renderer.getCameraMatrix(), world, size.first, size.second);
    if (at) renderer.addOverlayTriangles(selectionRing(*at, fontSize, size.first, size.second));
    vector<string> lines;
    float widest = 0;  // text units
    vector<string> details = nodeStatusLines(node, filters);
    const string totals = glNodeTotalsLine(navigation, step, stepNumber, navigation.selection->index);
    if (!totals.empty()) details.push_back(totals);
    for (const string& line : details) {
        lines.push_back(asciiText(line));
        widest = max(widest, renderer.textWidth(lines.back()));
    }
    for (const Text& t : glSelectionItems(lines, widest, fontSize, size.first, size.second)) renderer.addText(t);
}

void glDrawDrawingModesStates(Renderer& render, const DisplayFilters_t& filters) {
    const pair<int, int> size = render.getWindowSize();
    for (const Text& t : legendTexts(filters, size.first, size.second)) render.addText(t);
}

void glRecenterView(Renderer& renderer, const vector<GraphicNode>& nodes) {
    // Without nodes the box is the origin alone: the camera stands at the origin.
    const GlViewBox_t box = nodeViewBox(nodes);
    renderer.resetView(box.xoff, box.yoff, box.zoff, box.width, box.height);
}

// ============================================================================================================
// Input handling
// ============================================================================================================

namespace {

// Applies one input; true when the step or a display filter changed.
bool applyGlInput(const GlInput_t& input, Renderer& renderer, StepModel& model, DisplayFilters_t& filters) {
    switch (input.command) {
        case Command_t::NONE: return false;
        case Command_t::QUIT: quitView();
        // The counter moves only when the step entered holds events, as in the 2D map: empty steps past the end
        // of the log are not counted, so going back from them numbers the steps one lower than on the way in.
        case Command_t::NEXT_STEP: return model.next();
        case Command_t::PREVIOUS_STEP: return model.previous();
        // Home's first step and End's last step are drawn even when they hold no events.
        case Command_t::FIRST_STEP: model.first(); return true;
        case Command_t::LAST_STEP: model.last(); return true;
        case Command_t::MOVE_CAMERA: renderer.translate(input.amount); return false;
        case Command_t::ROTATE_CAMERA:
            renderer.rotate(input.amount[0], input.amount[1], input.amount[2]);
            return false;
        case Command_t::TOGGLE_FILTER:
            // The step is redrawn. The static layer is left as built at the start, so inactive nodes and the
            // complementary colouring change only in the legend.
            return applyGlToggle(input, filters);
        default: return false;
    }
}

// The step holding `time` entered, as the time prompt and the overview strip ask: drawn even without events.
bool glEnterTime(StepModel& model, GlNavigation_t& navigation, simulationTime_t time) {
    stopPlayback(navigation.playback);
    followStepCommand(navigation.follow, model, Command_t::GO_TO_TIME);
    model.jumpTo(time);
    return true;
}

// The packet submitted in the prompt: one with journey lines becomes the journey shown and closes the prompt (true:
// the lines are rebuilt); anything else is refused with a message and changes nothing.
bool glEnterPacket(GlNavigation_t& navigation, StepModel& model) {
    Prompt_t& prompt = navigation.prompt;
    string refusal;
    optional<Journey_t> journey = promptedJourney(model.reader().fileName(), prompt.text, refusal);
    if (!journey) {
        refusePromptEntry(prompt, refusal);
        return false;
    }
    navigation.journey = move(journey);
    closePrompt(prompt);
    followPromptTextInput(prompt);
    return true;
}

// A key of the open prompt; true when a good time or flow was entered (the step holding the time, or the current
// step's start under the new flow filter, is then entered, and drawn even when it holds no events) or a packet's
// journey is to be shown.
bool glPromptKey(const SDL_Keysym& key, StepModel& model, GlNavigation_t& navigation) {
    if (promptKeyOrQuit(navigation.prompt, key) != PromptOutcome_t::SUBMITTED) return false;
    if (navigation.promptKind == GlPromptKind_t::PACKET) return glEnterPacket(navigation, model);
    const bool forFlow = navigation.promptKind == GlPromptKind_t::FLOW;
    simulationTime_t time = model.step().startTime;
    optional<int32_t> flow;
    if (forFlow ? !submittedFlow(navigation.prompt, model.reader().fileName(), flow)
                : !submittedTime(navigation.prompt, time))
        return false;
    if (!forFlow) return glEnterTime(model, navigation, time);
    stopPlayback(navigation.playback);
    followStepCommand(navigation.follow, model, Command_t::SET_FLOW);
    model.setFlow(flow);
    model.jumpTo(time);
    return true;
}

// The input of one event when no prompt is open: navigation commands are applied here; a command that steps
// stops the playback, and waits under --follow when it steps forward from a step still being written.
GlInput_t glEventInput(const SDL_Event& event, GlNavigation_t& navigation, const StepModel& model) {
    if (event.type == SDL_MOUSEMOTION)
        return glMouseMotionInput(event.motion.state, event.motion.xrel, event.motion.yrel);
    if (event.type != SDL_KEYDOWN) return command(Command_t::NONE);
    const GlInput_t input = glKeyInput(event.key.keysym.sym, event.key.keysym.mod);
    if (stepsTheModel(input.command)) {
        stopPlayback(navigation.playback);
        if (followStepCommand(navigation.follow, model, input.command) == FollowCommand_t::WAITS)
            return command(Command_t::NONE);
    }
    if (!applyGlNavigation(navigation, input.command, chrono::steady_clock::now())) return input;
    if (input.command == Command_t::TOGGLE_PLAYBACK)
        followPlaybackToggled(navigation.follow, navigation.playback.playing);
    followPromptTextInput(navigation.prompt);
    return command(Command_t::NONE);
}

// The playback's step when it is due, unless it waits for the followed log; true when the step changed.
bool glPlaybackStep(GlNavigation_t& navigation, StepModel& model) {
    if (navigation.follow.waiting || !playbackStepDue(navigation.playback, chrono::steady_clock::now())) return false;
    if (followStepCommand(navigation.follow, model, Command_t::NEXT_STEP) == FollowCommand_t::WAITS) return false;
    return takePlaybackStep(navigation.playback, model);
}

}  // namespace

bool glProcessSDLEvent(Renderer& renderer, StepModel& model, DisplayFilters_t& filters, GlNavigation_t& navigation) {
    bool reprocess = glPlaybackStep(navigation, model);
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        if (event.type == SDL_QUIT) quitView();
        if (navigation.logWatch && takeLogChangeEvent(*navigation.logWatch, event)) {
            // The run's summary follows the log only while it is shown.
            if (navigation.overview.shown || navigation.totals.shown) refreshRunOverview(navigation.overview);
            if (takeLogChange(navigation.follow, navigation.playback, model)) reprocess = true;
            if (followJourney(navigation.journey, model.reader().fileName(), navigation.follow.lastChange))
                glSetJourneyLines(renderer, navigation, model.step());
            continue;
        }
        if (takeOverviewEvent(navigation.overview, event)) {
            navigation.layerStale = navigation.totals.shown;
            continue;
        }
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            renderer.resize(event.window.data1, event.window.data2);
        optional<simulationTime_t> stripTime;
        if (glStripMouse(navigation, renderer, model.step(), event, stripTime)) {
            if (stripTime && glEnterTime(model, navigation, *stripTime)) reprocess = true;
            continue;
        }
        if (glClickEnds(navigation.pointer, event))
            glSelectAt(navigation, renderer, model.step(), filters, model.stepNumber(), event.button.x, event.button.y);
        Prompt_t& prompt = navigation.prompt;
        if (event.type == SDL_TEXTINPUT && prompt.open) typePromptText(prompt, event.text.text);
        if (event.type == SDL_KEYDOWN && prompt.open) {
            if (glPromptKey(event.key.keysym, model, navigation)) reprocess = true;
            continue;
        }
        const GlInput_t input = glEventInput(event, navigation, model);
        if (input.command == Command_t::OPEN_CHRONOGRAM) glOpenSelectedChronogram(navigation, model.step());
        applyGlRunAction(navigation, input.command, model.step(), model.stepNumber());
        if (input.command == Command_t::SHOW_JOURNEY) {
            glShowSelectedJourney(navigation, model);
            reprocess = true;
        }
        if (input.command == Command_t::HIDE_JOURNEY && navigation.journey) {
            navigation.journey.reset();
            reprocess = true;
        }
        if (applyGlInput(input, renderer, model, filters)) reprocess = true;
    }
    return reprocess;
}

// ============================================================================================================
// Loop
// ============================================================================================================

void glOpenSelectedChronogram(GlNavigation_t& navigation, const StepData& step) {
    if (!navigation.selection) return;
    const string error = openChronogram(navigation.chronograms, navigation.selection->id, step.startTime);
    if (!error.empty()) cerr << "*** WARNING *** the chronogram did not start: " << error << endl;
}

void glShowSelectedJourney(GlNavigation_t& navigation, StepModel& model) {
    if (!navigation.selection) return;
    const StepData& step = model.step();
    optional<Journey_t> journey = lastJourneyOfNode(
        model.reader().fileName(), static_cast<int32_t>(navigation.selection->id), nextStepStart(step), step.flow);
    if (journey) navigation.journey = move(journey);
}

void mainGLLoopMap(const RunInputs_t& inputs, const ProgramArguments_t& program, const ViewOptions_t& options) {
    StepModel model(inputs.eventsPath, inputs.vectGraphicNode, options.initialTimeSkip, options.stepDuration,
                    options.flow);
    model.advanceStep(0);
    DisplayFilters_t filters = startFilters(inputs);
    // Without a display the loop would run unseen: it stops here, once the first step is read.
    startVideoForWindow();
    Renderer renderer;
    renderer.createWindow("Dravik 0.9.5+");
    glRenderStaticStep(renderer, model.step(), filters);
    glRecenterView(renderer, model.step().vectGraphicNode);
    GlNavigation_t navigation;
    navigation.chronograms.program = program;
    if (options.packet) navigation.journey = loadJourney(inputs.eventsPath, *options.packet);
    if (options.followLog) {
        navigation.follow.on = true;
        navigation.logWatch = make_unique<ViewLogWatch_t>();
        startViewLogWatch(*navigation.logWatch, inputs.eventsPath);
        takeLogChange(navigation.follow, navigation.playback, model);
        followJourney(navigation.journey, inputs.eventsPath, navigation.follow.lastChange);
    }
    // SDL starts with text input on: it stays off until a prompt opens, so that keys give no text.
    followPromptTextInput(navigation.prompt);
    glRenderNavigatedStep(renderer, navigation, 0, model.step(), filters);
    // The run's summary is read beside the loop from the first frame on.
    navigation.eventsPath = inputs.eventsPath;
    startRunOverview(navigation.overview, inputs.eventsPath, model.step().flow);
    // No waiting for input: every pass redraws, which keeps the frame-rate label alive.
    for (;;) {
        followOverviewFlow(navigation.overview, model.step().flow);
        if (glProcessSDLEvent(renderer, model, filters, navigation))
            glRenderNavigatedStep(renderer, navigation, static_cast<int>(model.stepNumber()), model.step(), filters);
        else if (navigation.layerStale && !glDrawTotals(renderer, navigation, model.step())) {
            renderer.clearDynamicPoints();
            glDrawNodes(renderer, model.step(), filters);
        }
        navigation.layerStale = false;
        glDrawDrawingModesStates(renderer, filters);
        glDrawNavigation(renderer, navigation, model.step());
        glDrawSelection(renderer, navigation, model.step(), filters, model.stepNumber());
        glDrawRun(renderer, navigation, model.step(), model.stepNumber());
        renderer.redraw();
        reapChronograms(navigation.chronograms);
    }
}

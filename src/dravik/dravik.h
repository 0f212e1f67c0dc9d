// Internal header of the viewer: the shared display state (DisplayProperties), the loaded data (Data), the
// node and step records, and the functions of each view. Every source of src/dravik includes it; the
// globals are defined in state.cpp, the step table in step_model.cpp.
//
// Sections:
//   - Nodes and histograms
//   - Display state
//   - Loaded data
//   - Input files
//   - Progress line
//   - Step model
//   - Map window and layout
//   - Map drawing and histograms
//   - Map interaction loop
//   - Chronogram
//   - 3D map mode
#ifndef DRAVIK_VIEWER_H
#define DRAVIK_VIEWER_H

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "log.h"
#include "renderer.h"
#include "scenario_parameters.h"

// ============================================================================================================
// Nodes and histograms
// ============================================================================================================

// One node as displayed, with its activity in the current step.
struct GraphicNode {
    uint32_t id;
    int64_t x, y, z;  // nm; the 2D map shows x horizontally and z vertically
    int32_t corX, corY, corZ;  // SLR zone coordinates
    bool wasActive = false;
    bool hasReceived = false;
    bool hasTransmitted = false;
    bool hadCollision = false;
    bool hadIgnored = false;
    int32_t nbReceptions = 0, nbTransmissions = 0, nbCollisions = 0, nbIgnored = 0;
    // "flow" + "seqno" of the node's latest send; kept from step to step.
    int32_t lastTransmissionFlowIdseqno = 0;
    float complementaryFloatValue = 0.0f;
    // Colour of the complementary value; drawn through the low 8 bits of each component.
    int32_t complementaryRed = 0, complementaryGreen = 0, complementaryBlue = 0;

    GraphicNode(int32_t _id, int64_t _x, int64_t _y, int64_t _z, int32_t _corX, int32_t _corY, int32_t _corZ)
        : id(static_cast<uint32_t>(_id)), x(_x), y(_y), z(_z), corX(_corX), corY(_corY), corZ(_corZ) {}
};

typedef std::vector<GraphicNode> NodeVect;

// ============================================================================================================
// Display state
// ============================================================================================================

namespace DisplayProperties {
extern int32_t windowWidth;   // pixels
extern int32_t windowHeight;  // pixels
extern float moveSpeed;       // pixels per arrow key press
extern simulationTime_t currentTime;         // left edge of the chronogram's window, fs
extern simulationTime_t initialTimeSkip;     // length of a first step starting at 0, fs
extern simulationTime_t stepDuration;        // width of the chronogram's window, fs
extern simulationTime_t normalStepDuration;  // length of the other map steps, fs
extern int32_t nodeZoom;                     // node dot radius, pixels
extern double zoom;  // map: nm per pixel; chronogram: pixels per fs
extern float offsetX, offsetY;  // user pan, nm
extern int64_t offsetXCenterMap, offsetYCenterMap;  // minus half the world size along X and Z, nm
extern int64_t offsetXCenter, offsetYCenter;        // centre of the map area, pixels
extern SDL_Renderer* renderer;
extern bool drawReceptions, drawTransmissions, drawCollisions, drawIgnored, drawInactiveNodes;
extern bool drawComplementaryFloat;
extern bool useSLRZones;
extern bool hasComplementaryFloat;
extern TTF_Font* font;
const int32_t histoElemNumber = 100;
extern int32_t histoWidth, histoHeight;  // pixels
extern bool chronoShowCollisions;
extern bool chronoDisplayAllNodes;
}  // namespace DisplayProperties

// One histogram of one step: events per bin of the step's window.
typedef std::array<int32_t, DisplayProperties::histoElemNumber> histData;

// ============================================================================================================
// Loaded data
// ============================================================================================================

namespace Data {
extern FILE* positionsFile;
extern FILE* SLRPositionsFile;
extern FILE* eventsFile;
extern FILE* complementaryNodeFloatInfoFile;
extern LogOutput output;  // the reader of the events log
extern NodeVect vectGraphicNode;  // the nodes in chronogram mode
}  // namespace Data

// ============================================================================================================
// Input files
// ============================================================================================================

// Loads the positions, SLR and complementary files into `vectGraphicNode` and opens the events log.
void initialiseVisualizer(NodeVect& vectGraphicNode);

// Number of whitespace-separated signed decimal integers at the start of `line`, at most `maxCount`,
// stored into `values`; stops at the first text that is not such an integer.
int scanIntegers(const char* line, int64_t* values, int maxCount);

// Colour of a complementary value on the ramp of `ratio` = 255 / (max - min), in single precision.
void complementaryColour(float value, float ratio, int32_t& red, int32_t& green, int32_t& blue);

// ============================================================================================================
// Progress line
// ============================================================================================================
// Long loads (the chronogram's pass over the events log, big positions files) show how far they are on one line
// of standard error, rewritten in place, only when standard error is a terminal (progress.cpp).

typedef std::chrono::steady_clock ProgressClock_t;
// The line appears once a load has lasted this long, and changes at most this often.
const ProgressClock_t::duration progressDelay = std::chrono::milliseconds(500);
const ProgressClock_t::duration progressInterval = std::chrono::milliseconds(100);

struct ProgressLine_t {
    bool shown = false;         // standard error is a terminal
    std::string what;           // what is loaded, e.g. the file name
    int64_t totalBytes = 0;     // bytes to load; 0 when unknown
    ProgressClock_t::time_point start, lastShown;
    bool drawn = false;         // the line is on the terminal
    size_t drawnLength = 0;     // characters of the text drawn last
};

// The text of the line: "what:  45 % (230 of 503 MiB)", or "what: 230 MiB" without a total.
std::string progressText(const std::string& what, int64_t done, int64_t total);
ProgressLine_t startProgress(const std::string& what, int64_t totalBytes, ProgressClock_t::time_point now);
// Rewrites the line with `doneBytes` when it is shown, the delay has passed and the last change is old enough.
void reportProgress(ProgressLine_t& line, int64_t doneBytes, ProgressClock_t::time_point now);
// Erases the line, if drawn, and leaves the cursor at the start of the terminal line.
void endProgress(ProgressLine_t& line);
// Size of an open file in bytes, 0 when it cannot be known.
int64_t openFileSize(FILE* file);

// ============================================================================================================
// Step model
// ============================================================================================================

// The current step of a map view: its window of simulated time, the nodes' activity and the histograms.
struct StepData {
    simulationTime_t startTime = 0;     // fs, inclusive
    simulationTime_t stepDuration = 0;  // fs
    int32_t nbEvents = 0;
    NodeVect vectGraphicNode;
    histData histoTotal{};
    histData histoTransmissions{};
    histData histoReceptions{};
    histData histoCollisions{};
    histData histoIgnored{};
    int32_t nbIgnored = 0;
    int32_t nbCollisions = 0;
    int32_t nbReceptions = 0;
    int32_t nbTransmissions = 0;
    int32_t nbEventsTotal = 0;
    // Indices of the nodes marked by injectStepData since the last clearStepData, which resets only those: a
    // step costs its events, not the number of nodes. The first clear of a StepData resets every node.
    std::vector<uint32_t> markedNodes;
    bool markedNodesKnown = false;
};

// One entry of the step table: the start time asked for and the log position where the step's reading began.
struct steps {
    simulationTime_t time;
    int64_t fpos;
};

const uint32_t stepTableSize = 1000;
extern steps stepTable[stepTableSize];
extern uint32_t stepIndex;

// Whether a line format key is that of a packet event: "s", "r", "c" or "i".
bool isPacketEventKey(const std::string& key);
// Histogram bin of an event at `time` in the window, or -1 when it falls outside the window.
int histogramBin(simulationTime_t time, simulationTime_t startTime, simulationTime_t stepDuration);

void recordStep(simulationTime_t startTime);
simulationTime_t retrieveStep();
void clearStepData(StepData& data);
void injectStepData(StepData& data, std::string _type, int _id, long _time, int flowIdSeqno);
simulationTime_t getStepStartTime(StepData& data, simulationTime_t firstEvent);
// The end of the step's window, startTime + stepDuration, which is the start of the next step; saturated at
// the largest time, so that a window reaching past it ends there instead of wrapping to negative times.
simulationTime_t nextStepStart(const StepData& data);
void loadStep(StepData& data);
bool advanceStep(StepData& data, simulationTime_t startTime);
// The console line of a step shown by either map view: "rendering step N [ start , end ], (n events)".
void printStepLine(int stepNum, const StepData& data);
bool backStep(StepData& data);

// ============================================================================================================
// Map window and layout
// ============================================================================================================

// The desktop of display 0: its size, or `known` false when SDL could not report its mode.
struct DesktopSize_t {
    bool known;
    int32_t width, height;  // pixels
};

// Geometry of the 2D window: its size, the map area and the scale at which the whole world fits it.
struct WindowLayout_t {
    int32_t windowWidth, windowHeight;  // pixels
    int32_t renderWidth;   // width of the map area, pixels
    int32_t renderHeight;  // window height less the histogram box height, pixels
    int64_t offsetXCenter, offsetYCenter;        // centre of the map area, pixels
    int64_t offsetXCenterMap, offsetYCenterMap;  // minus half the world size along X and Z, nm
    double zoom;                                 // nm per pixel
};

// Maximum window size allowed by the desktop: 80 % of it, or 1220 x 800 pixels when it is unknown.
void maximumWindowSize(const DesktopSize_t& desktop, int32_t& maxWindowWidth, int32_t& maxWindowHeight);

// The layout for a desktop, a histogram box of histoWidth x histoHeight pixels and a world of
// worldXSize x worldZSize nm (worldXSize must be positive).
WindowLayout_t computeWindowLayout(const DesktopSize_t& desktop, int32_t histoWidth, int32_t histoHeight,
                                   distance_t worldXSize, distance_t worldZSize);

// Writes the layout of the current desktop and world into DisplayProperties.
void computeWindowSize();
// Opens the window, its renderer and the font; every failure ends the process with status 1.
void initialiseSDL();
void drawText(int _xPos, int _yPos, std::string _text, SDL_Color _color);

// ============================================================================================================
// Map drawing and histograms
// ============================================================================================================

// Everything a map frame is drawn from besides the step: the view state and display settings of
// DisplayProperties, read once per frame.
struct MapFrame_t {
    double zoom;                                 // nm per pixel
    float offsetX, offsetY;                      // user pan, nm
    int64_t offsetXCenterMap, offsetYCenterMap;  // nm
    int64_t offsetXCenter, offsetYCenter;        // pixels
    int32_t nodeZoom;                            // dot radius, pixels
    bool drawReceptions, drawTransmissions, drawCollisions, drawIgnored, drawInactiveNodes;
    bool drawComplementaryFloat;
    bool useSLRZones, hasComplementaryFloat;
    int32_t windowWidth;              // pixels
    int32_t histoWidth, histoHeight;  // pixels
};

MapFrame_t currentMapFrame();

// Colours of sending nodes, by the parity of their "flow" + "seqno" sum: even, odd.
extern const SDL_Color flowColors[2];

// Pixel position of a node: (coordinate + pan + centring) summed in single precision, divided by the zoom
// and moved to the map centre in double precision, truncated toward zero (whole numbers, any magnitude).
struct MapPoint_t {
    double x, y;  // pixels
};
MapPoint_t projectNode(const GraphicNode& node, const MapFrame_t& frame);

// Whether a filled circle of `radius` pixels around `centre` stays within the 16-bit signed coordinates of
// the circle primitive; a circle that does not is left out rather than drawn at a wrapped place.
bool circleFitsCoordinates(const MapPoint_t& centre, int64_t radius);

// Shade of one SLR zone coordinate: 100 when even, 200 when odd and positive, 0 when odd and negative.
uint8_t zoneShade(int32_t coordinate);
SDL_Color zoneColour(const GraphicNode& node);
// Whether the node shows at least one kind of activity whose filter is on.
bool showsEnabledActivity(const GraphicNode& node, const MapFrame_t& frame);
// The colour of the node's dot, the state seen on top (ignored over sent over collision over received over
// inactive); false when no state applies and the node gets no dot.
bool nodeDotColour(const GraphicNode& node, const MapFrame_t& frame, SDL_Color& colour);

// One filled circle, ready for the circle primitive.
struct CircleDraw_t {
    int16_t x, y;    // centre, pixels
    int16_t radius;  // pixels
    SDL_Color colour;
};
// The circles of a frame in drawing order: the zone pass, the complementary pass, then one dot per node.
std::vector<CircleDraw_t> nodeCircles(const StepData& step, const MapFrame_t& frame);

// The pixels of a filled circle as runs of one row each, relative to its centre (pixels).
struct CircleRun_t {
    int dy;              // row offset, downwards
    int dxFrom, dxTo;    // first and last column offsets of the run, both filled
};
struct CircleShape_t {
    std::vector<CircleRun_t> runs;  // row by row, left to right
    int reach = 0;                  // largest row or column offset of a run, pixels
};
// The runs of the pixels of alpha other than 0 in a side x side ARGB image whose centre pixel is
// (centre, centre).
CircleShape_t circleShapeFromPixels(const std::vector<uint32_t>& argb, int side, int centre);
// Paints `shape` centred on (x, y) in `argb` into an image of width x height pixels, rows `pitch` pixels apart;
// the parts outside the image are left out.
void paintCircle(uint32_t* pixels, int width, int height, int pitch, int x, int y, const CircleShape_t& shape,
                 uint32_t argb);
// An opaque colour as an ARGB8888 pixel.
uint32_t opaqueArgb(SDL_Color colour);
// Draws the circles in order, one filledCircleRGBA call each.
void drawCirclesOneByOne(const std::vector<CircleDraw_t>& circles);
// Draws the circles in order, with the pixels of drawCirclesOneByOne: composed in memory in one image, with
// the shape of each radius read back from the circle primitive (one by one beyond a radius of 512 pixels).
void drawCircles(const std::vector<CircleDraw_t>& circles);

// One text, its top left corner at (x, y) pixels.
struct TextDraw_t {
    int x, y;
    std::string text;
    SDL_Color colour;
};
// The six toggle labels on the top line, coloured by their filter.
std::vector<TextDraw_t> toggleLabels(const MapFrame_t& frame);

// Top left corners of the five histogram boxes, in pixels.
struct HistogramPlacement_t {
    SDL_Point ignored, collisions, receptions, transmissions, cumulative;
};
HistogramPlacement_t histogramPlacement(int32_t windowWidth, int32_t histoWidth, int32_t histoHeight);

// One filled bar of a histogram.
struct BarDraw_t {
    SDL_Rect rect;  // pixels
    SDL_Color colour;
};
// The largest bin, at least 0.
int32_t histogramMaximum(const histData& histogram);
// The bars of one histogram in a box at (x, y) of width x height pixels, scaled to its own maximum.
std::vector<BarDraw_t> histogramBars(const histData& histogram, int x, int y, int width, int height,
                                     SDL_Color colour);
// The four kinds stacked bin by bin (transmissions at the bottom, then receptions, collisions, ignored),
// scaled to the largest bin of `total`.
std::vector<BarDraw_t> cumulativeHistogramBars(const histData& transmissions, const histData& receptions,
                                               const histData& collisions, const histData& ignored,
                                               const histData& total, int x, int y, int width, int height);
// The three white labels of a histogram box: its maximum, its zero line and its event count.
std::vector<TextDraw_t> histogramLabels(int32_t maximum, int nbEvents, int x, int y, int width, int height);

void renderStep(int stepNum, const StepData& data);
// The frame of renderStep without the step line and the present: background, nodes, labels, histograms.
void drawMapFrame(const StepData& data, const MapFrame_t& frame);
void drawNodes(const StepData& step);
void drawNodes(const StepData& step, const MapFrame_t& frame);
void drawDrawingModesStates();
void drawDrawingModesStates(const MapFrame_t& frame);
void drawHisto(const histData& _vect, int _xRect, int _yRect, SDL_Color _color, int _nbEvents);
void drawCumulativeHisto(const histData& _vectTransmissions, const histData& _vectReceptions,
                         const histData& _vectCollisions, const histData& _vectIgnored, const histData& _vectTotal,
                         int _xRect, int _yRect, int _nbEvents);

// ============================================================================================================
// Map interaction loop
// ============================================================================================================

// What a key press does on the map.
enum class MapKeyAction_t {
    NONE,
    NEXT_STEP,
    PREVIOUS_STEP,
    ZOOM_OUT,
    ZOOM_IN,
    TOGGLE_TRANSMISSIONS,
    TOGGLE_RECEPTIONS,
    TOGGLE_COLLISIONS,
    TOGGLE_IGNORED,
    TOGGLE_INACTIVE_NODES,
    TOGGLE_COMPLEMENTARY_FLOAT,
    PAN_LEFT,
    PAN_RIGHT,
    PAN_UP,
    PAN_DOWN,
    QUIT
};

// The action of a key, from its symbol (the character of the user's layout) and its modifier state.
MapKeyAction_t mapKeyAction(SDL_Keycode key, uint16_t modifiers);
// A pan offset moved by `pixels` (signed) at `zoom` nm per pixel, computed in double, stored as float (nm).
float pannedOffset(float offset, double pixels, double zoom);
// Applies a view action (zoom, filter or pan) to DisplayProperties.
void applyViewAction(MapKeyAction_t action);

void mainSDLLoopMap(NodeVect& nodes);
bool processSDLEvent(unsigned long& currentStep, StepData& step);

// ============================================================================================================
// Chronogram
// ============================================================================================================
// The events of the chronogram node and the rows of the other nodes are filled once by loadNodeEvents
// (chrono_events.cpp, which defines the globals below); chronogram.cpp draws them and runs the loop.

// One event of the chronogram node: a packet that it sent, received, lost in a collision or ignored.
struct EventInfo_t {
    int32_t eventId;             // index among the kept events: 0, 1, 2, ... in log order
    std::string type;            // line format key: "s", "r", "c" or "i"
    simulationTime_t startDate;  // fs: endDate minus the packet duration (after endDate when that is negative)
    simulationTime_t endDate;    // fs: the line's "time", the moment the packet ends
    int32_t beta;                // spacing between two pulse starts, in pulse durations
    int32_t size;                // packet size in bits, one pulse slot per bit
    int32_t transmitterId;       // the node that sent the packet; selects the row
};

// Rows of the chronogram: row 0 is the chronogram node, rows 1, 2, ... the other nodes in order.
struct ChronoRows_t {
    std::vector<int32_t> others;            // the other nodes in row order; may hold a node twice
    std::set<int32_t> othersSet;            // the same nodes
    std::map<int32_t, int32_t> rowByNodeId;  // an id keeps the first row it was given
    int32_t nextRow;                        // row of the next node to be added
    // Whether othersSet holds each id from 0 up to the largest one of it below denseIdLimit: the test made for
    // every event line, without a search of the set.
    std::vector<bool> othersById;
    static constexpr int32_t denseIdLimit = 1 << 26;
};

// The rows before the log is read: the chronogram node on row 0, then the listed nodes in list order, each
// list entry using up one row even when its node already has one.
ChronoRows_t initialRows(int32_t chronoNodeId, const std::vector<int>& listedNodes);
// Gives a transmitter seen in the log the next row, unless it is already one of the other nodes.
void discoverTransmitter(ChronoRows_t& rows, int32_t transmitterId);

// What an event line does to the chronogram.
enum class EventRole_t {
    KEPT,                  // observed at the chronogram node
    DISCOVERS_TRANSMITTER, // between other nodes, while the rows are discovered from the log
    IGNORED
};
EventRole_t eventRole(int32_t chronoNodeId, bool discoverRows, int32_t nodeId, int32_t transmitterId);

// Duration of a time-spread on-off keyed packet, fs: `size` pulses of `pulseDuration` fs, the starts of two
// consecutive pulses beta x pulseDuration fs apart; size - 1 wraps in 32 bits, the rest wraps in 64 bits.
simulationTime_t packetDuration(simulationTime_t pulseDuration, int32_t beta, int32_t size);
// Start of pulse `index` of a packet starting at `startDate`, fs (64 bits, wrapping).
simulationTime_t pulseStart(simulationTime_t startDate, int64_t index, int32_t beta, simulationTime_t pulseDuration);

// The kept events sorted by date, to find the events whose time span meets a given span without looking at
// every event. The span of an event is [min(startDate, endDate), max(startDate, endDate)]. Events are filed
// by span class (the bit length of their span length), and inside a class sorted by the earlier date: an
// event of a class whose longest span is S meets [low, high] only if its earlier date lies in [low - S, high].
struct EventSpanClass_t {
    uint64_t longestSpan;                 // fs
    std::vector<simulationTime_t> lows;   // earlier dates, fs, increasing
    std::vector<simulationTime_t> highs;  // later dates, fs, in the order of `lows`
    std::vector<uint32_t> positions;      // positions in the event vector, in the order of `lows`
};
struct EventIndex_t {
    size_t eventCount = 0;  // size of the event vector the index was built from
    std::vector<EventSpanClass_t> classes;  // the classes that hold events
    // By position in the event vector: whether another event overlaps the event (eventsOverlap). Empty when
    // not worked out: the index then knows nothing of overlaps (an event ends before it starts, or the event
    // identifiers are not the positions).
    std::vector<uint8_t> overlapsAnother;
    // By position: whether a pulse of the event meets a pulse of another event (walkPulseTrains), as frames
    // find it out: PULSES_UNKNOWN until one does.
    enum : uint8_t { PULSES_UNKNOWN, PULSES_APART, PULSES_MEET };
    std::vector<uint8_t> pulsesMeet;
};

void buildEventIndex(const std::vector<EventInfo_t>& events, EventIndex_t& index);
// Whether another event may overlap the event at `position`: false only when the index knows none does.
bool mayOverlapAnother(const EventIndex_t& index, uint32_t position);
// Appends to `found` the positions of the events whose span meets [low, high] (closed, low <= high),
// class by class.
void findEventsMeeting(const EventIndex_t& index, simulationTime_t low, simulationTime_t high,
                       std::vector<uint32_t>& found);
// At least the number of events findEventsMeeting would find, at most a little more: the events of each class
// whose earlier date lies where that class's search looks.
size_t countEventsNear(const EventIndex_t& index, simulationTime_t low, simulationTime_t high);

namespace Data {
extern std::vector<EventInfo_t> vectEventInfo;  // kept events, in log order; never sorted
extern std::set<int32_t> othersNodesToDisplaySet;
extern std::vector<int32_t> othersNodesToDisplayVector;      // other nodes in row order (row 1 first)
extern std::map<int32_t, int32_t> verticalPositionByNodeIdMap;  // node id to row
extern EventIndex_t eventIndex;  // index of vectEventInfo by date, built after loading
}  // namespace Data

// Reads the whole events log from Data::output, keeps the events of the chronogram node, sets the rows,
// prints the counts and starts the time window at the initial time skip.
void loadNodeEvents();

// Whether an event is drawn in the window [viewStart, viewEnd] (fs, closed): it covers the window, or it
// starts or ends inside it.
bool isEventVisible(simulationTime_t startDate, simulationTime_t endDate, simulationTime_t viewStart,
                    simulationTime_t viewEnd);
// Positions of the events visible in [viewStart, viewEnd] (viewStart <= viewEnd), increasing, found through the
// index.
void findVisibleEvents(const std::vector<EventInfo_t>& events, const EventIndex_t& index, simulationTime_t viewStart,
                       simulationTime_t viewEnd, std::vector<uint32_t>& visible);
// Whether two events overlap: e starts at or before p ends and ends at or after p starts (touching counts).
bool eventsOverlap(const EventInfo_t& e, const EventInfo_t& p);
// Walks the pulse trains of e and p together and appends to `marks` the start (fs) of every pulse of e that
// meets a pulse of p, touching ends included; with `firstOnly`, stops after the first one.
void walkPulseTrains(const EventInfo_t& e, const EventInfo_t& p, simulationTime_t pulseDuration,
                     std::vector<simulationTime_t>& marks, bool firstOnly = false);

// How much of an event's overlap marks a frame can show. Its tick and its collision lines all lie at its
// pulse starts (the tick at the first): NONE when they all fall outside the window, ANY when they all fall on
// one pixel column (one mark shows as much as all of them), ALL otherwise.
// TICK, asked for only when every collision line the event could have is drawn again later in the frame: whether
// another event overlaps it, nothing more.
enum class MarkDetail_t { NONE, ANY, ALL, TICK };

// The overlap marks of one event against all the other events.
struct OverlapMarks_t {
    bool overlapsAnother = false;  // another event overlaps it (one tick per such event, all at one place)
    std::vector<simulationTime_t> pulseCollisions;  // fs: pulse starts of the event that meet another pulse;
                                                    // increasing, no repeats
};
// The marks of e in the given detail: all of them, or (ANY) stopped at the first collision, or (NONE) none.
// `candidates` is scratch space.
void findOverlapMarks(const EventInfo_t& e, const std::vector<EventInfo_t>& events, const EventIndex_t& index,
                      simulationTime_t pulseDuration, MarkDetail_t detail, std::vector<uint32_t>& candidates,
                      OverlapMarks_t& marks);

// The time window and the scale of one chronogram frame, computed once per frame.
struct ChronoFrame_t {
    simulationTime_t viewStart, viewEnd;  // fs
    double zoom;                          // pixels per fs
    simulationTime_t pulseDuration;       // fs
    int32_t windowWidth;                  // pixels
    bool showCollisions;
};
ChronoFrame_t chronoFrame(simulationTime_t currentTime, simulationTime_t stepDuration, int32_t windowWidth,
                          simulationTime_t pulseDuration, bool showCollisions);
MarkDetail_t markDetail(const EventInfo_t& e, const ChronoFrame_t& frame);

// A value truncated toward zero, saturated to the 64-bit range (NaN gives 0).
int64_t saturatingTrunc(double value);
// Width of the span from `from` to `to` (fs), pixels: trunc((to - from) x zoom), saturated to the 64-bit range.
int64_t spanWidth(simulationTime_t from, simulationTime_t to, double zoom);
// x of time t, pixels: trunc((t - viewStart) x zoom), saturated to the 64-bit range.
int64_t timeToX(simulationTime_t t, simulationTime_t viewStart, double zoom);
// A pixel coordinate clamped to the int range.
int32_t clampToInt(int64_t pixels);
// The horizontal extent [x, x + width) cut to a band reaching `guard` pixels beyond both sides of a window of
// `windowWidth` pixels: the part inside the window and the place of every edge inside it stay the same.
void clipSpan(int64_t x, int64_t width, int32_t windowWidth, int32_t guard, int32_t& clippedX, int32_t& clippedWidth);

// Row of a transmitter; a transmitter without a row is drawn on row 0.
int32_t rowOfTransmitter(const std::map<int32_t, int32_t>& rowByNodeId, int32_t transmitterId);
// The shade counter after one more drawn event: (counter + 100) mod 155, the shades of an ever-growing
// counter that starts at 100 and grows by 100.
int32_t nextShade(int32_t counter);
// Colour of an event of `type` with shade k (0..154).
SDL_Color eventColour(const std::string& type, int32_t shade);

// Time window after a key: scrolling by a quarter of the width, zooming about the centre.
struct ChronoView_t {
    simulationTime_t currentTime;   // left edge, fs
    simulationTime_t stepDuration;  // width, fs
};
ChronoView_t scrolledRight(const ChronoView_t& view);
ChronoView_t scrolledLeft(const ChronoView_t& view);
// The width shrinks to trunc(0.8 x width) but never below 1 fs.
ChronoView_t zoomedIn(const ChronoView_t& view);
ChronoView_t zoomedOut(const ChronoView_t& view);

enum class ChronoKeyAction_t { NONE, SCROLL_RIGHT, SCROLL_LEFT, ZOOM_IN, ZOOM_OUT, TOGGLE_COLLISIONS, QUIT };
ChronoKeyAction_t chronoKeyAction(SDL_Keycode key, uint16_t modifiers);

// One row label.
struct ChronoLabel_t {
    int32_t x, y;  // pixels
    std::string text;
};
std::vector<ChronoLabel_t> chronoLabels(int32_t chronoNodeId, const std::vector<int32_t>& others);

// What one event puts on the screen, computed before anything is drawn.
struct EventDraw_t {
    SDL_Color colour;
    SDL_Rect outline;
    std::vector<SDL_Rect> pulses;  // touching or overlapping pulse boxes merged, boxes outside the window left out
    bool tick;                     // whether another event overlaps it
    int32_t tickX, tickTop, tickBottom;     // pixels
    std::vector<int32_t> collisionXs;       // x of the pulse collision lines inside the window, no repeats
};
void computeEventDraw(const EventInfo_t& e, int32_t row, int32_t shade, const ChronoFrame_t& frame,
                      const OverlapMarks_t& marks, EventDraw_t& draw);

// The shade counter after `events` more drawn events (nextShade applied that many times).
int32_t shadeAfter(int32_t counter, size_t events);

// One drawing call of a chronogram frame: SDL_RenderDrawRect of `rect` (OUTLINE), SDL_RenderFillRect of `rect`
// (BOX), or SDL_RenderDrawLine from (rect.x, rect.y) to (rect.w, rect.h) (LINE), all in pixels. Two calls of the
// same kind and rect colour the same pixels, so of such calls only the last one of a frame shows.
struct ChronoCall_t {
    enum Kind_t : int32_t { OUTLINE, BOX, LINE } kind;
    SDL_Rect rect;
    SDL_Color colour;
};

// The frame of the current view state: DisplayProperties' window, width and collision flag, the scenario's
// pulse duration.
ChronoFrame_t currentChronoFrame();
void drawChronogram();
// drawChronogram's picture without its console line and present: background, labels, visible events.
void drawChronogramFrame(const ChronoFrame_t& frame);
[[noreturn]] void mainSDLLoopChrono();

// ============================================================================================================
// 3D map mode
// ============================================================================================================
// The step-by-step replay as coloured points in a rotatable scene (map3d.cpp): a static layer of every node,
// a dynamic layer of the current step's activity, a legend, and a loop that polls input and redraws
// continuously. World units are nanometres.

// The display settings the 3D layers and the legend are built from, read from DisplayProperties.
struct GlFilters_t {
    bool drawTransmissions, drawReceptions, drawCollisions, drawIgnored, drawInactiveNodes;
    bool drawComplementaryFloat;
    bool useSLRZones, hasComplementaryFloat;
};
GlFilters_t currentGlFilters();

// Colour channel of one SLR zone coordinate: 0.6 + 0.2 x (coordinate mod 2) in double, the remainder taking
// the sign of the coordinate (0.8 odd positive, 0.6 even, 0.4 odd negative).
float zoneChannel(int32_t coordinate);
// The static layer, nodes in order: one opaque point per node (shaded by its SLR zone, or grey without zones)
// when inactive nodes are shown, then one half-transparent point per node in its complementary colour when
// that colouring is loaded and shown.
std::vector<Point> staticNodePoints(const NodeVect& nodes, const GlFilters_t& filters);
// The dynamic layer of a step, nodes in order: one translucent point per activity of the node whose filter is
// on, in the order received (green), collision (red), sent (blue), ignored (yellow).
std::vector<Point> activityPoints(const NodeVect& nodes, const GlFilters_t& filters);
// The six legend texts at the top of a window of windowWidth x windowHeight pixels, in text space.
std::vector<Text> legendTexts(const GlFilters_t& filters, int windowWidth, int windowHeight);

// Where the camera aims: the centre and the extent of the box holding the origin and every node, nm.
struct GlViewBox_t {
    float xoff, yoff, zoff;  // centre
    float width, height;     // extent along x and y
};
GlViewBox_t nodeViewBox(const NodeVect& nodes);

// What one input does in the 3D map.
enum class GlCommand_t {
    NONE,
    NEXT_STEP,
    PREVIOUS_STEP,
    MOVE_CAMERA,    // translate the scene by `amount`, nm
    ROTATE_CAMERA,  // rotate by `amount` = (yaw, pitch, roll), degrees
    TOGGLE_TRANSMISSIONS,
    TOGGLE_RECEPTIONS,
    TOGGLE_COLLISIONS,
    TOGGLE_IGNORED,
    TOGGLE_INACTIVE_NODES,
    TOGGLE_COMPLEMENTARY_FLOAT,
    QUIT
};
struct GlInput_t {
    GlCommand_t command;
    Vector amount;  // for the camera commands; zero otherwise
};
// A key press (or auto-repeat) from its symbol and modifier state; Shift makes camera moves ten times longer.
GlInput_t glKeyInput(SDL_Keycode key, uint16_t modifiers);
// A mouse motion of (xrel, yrel) pixels with the button mask `buttons`: a drag with the left button rotates.
GlInput_t glMouseMotionInput(uint32_t buttons, int32_t xrel, int32_t yrel);
// Applies a display toggle to DisplayProperties; true when `command` is one of the six toggles, false (nothing
// changed) otherwise. Only the activity points and the legend follow the toggles; the static layer does not.
bool applyGlToggle(GlCommand_t command);

// Builds the static layer from the nodes of a step; called once, at the start.
void glRenderStaticStep(Renderer& renderer, const StepData& firstStep);
// Adds the dynamic points of one step.
void glDrawNodes(Renderer& renderer, const StepData& step);
// Prints the step line and rebuilds the dynamic layer.
void glRenderStep(Renderer& render, int stepNum, const StepData& data);
// Queues the legend for the next frame.
void glDrawDrawingModesStates(Renderer& render);
// Handles every pending input without waiting; true when the step or a display filter changed.
bool glProcessSDLEvent(Renderer& renderer, unsigned long& currentStep, StepData& step);
// Aims the camera at the node cloud.
void glRecenterView(Renderer& renderer, const std::vector<GraphicNode>& nodes);
// The 3D map mode: opens the window and polls, updates and redraws until the user quits.
[[noreturn]] void mainGLLoopMap(NodeVect& nodes);

#endif

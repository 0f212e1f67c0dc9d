// Internal header of the viewer: the shared display state (DisplayProperties), the loaded data (Data), the
// node and step records, and the functions of each view. Every source of src/dravik includes it; the
// globals are defined in state.cpp, the step table in step_model.cpp.
//
// Sections:
//   - Nodes and histograms
//   - Display state
//   - Loaded data
//   - Input files
//   - Step model
//   - Map window and layout
//   - Map drawing and histograms
//   - Map interaction loop
#ifndef DRAVIK_VIEWER_H
#define DRAVIK_VIEWER_H

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "log.h"
#include "utils.h"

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
};

// One entry of the step table: the start time asked for and the log position where the step's reading began.
struct steps {
    simulationTime_t time;
    int64_t fpos;
};

const uint32_t stepTableSize = 1000;
extern steps stepTable[stepTableSize];
extern uint32_t stepIndex;

// Histogram bin of an event at `time` in the window, or -1 when it falls outside the window.
int histogramBin(simulationTime_t time, simulationTime_t startTime, simulationTime_t stepDuration);

void recordStep(simulationTime_t startTime);
simulationTime_t retrieveStep();
void clearStepData(StepData& data);
void injectStepData(StepData& data, std::string _type, int _id, long _time, int flowIdSeqno);
simulationTime_t getStepStartTime(StepData& data, simulationTime_t firstEvent);
void loadStep(StepData& data);
bool advanceStep(StepData& data, simulationTime_t startTime);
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

#endif

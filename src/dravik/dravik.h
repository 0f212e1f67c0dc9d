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

void computeWindowSize();
void initialiseSDL();
void drawText(int _xPos, int _yPos, std::string _text, SDL_Color _color);

// ============================================================================================================
// Map drawing and histograms
// ============================================================================================================

void renderStep(int stepNum, const StepData& data);
void drawNodes(const StepData& step);
void drawDrawingModesStates();
void drawHisto(const histData& _vect, int _xRect, int _yRect, SDL_Color _color, int _nbEvents);
void drawCumulativeHisto(const histData& _vectTransmissions, const histData& _vectReceptions,
                         const histData& _vectCollisions, const histData& _vectIgnored, const histData& _vectTotal,
                         int _xRect, int _yRect, int _nbEvents);

// ============================================================================================================
// Map interaction loop
// ============================================================================================================

void mainSDLLoopMap(NodeVect& nodes);
bool processSDLEvent(unsigned long& currentStep, StepData& step);

#endif

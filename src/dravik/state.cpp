// The viewer's shared state: the display settings and view state (DisplayProperties) and the loaded data
// (Data), with their values at program start. The input files, the step model and the views write them.
#include "dravik.h"

namespace DisplayProperties {
int32_t windowWidth = 1220;
int32_t windowHeight = 800;
float moveSpeed = 10.0f;
simulationTime_t currentTime = 0;
simulationTime_t initialTimeSkip = 0;
simulationTime_t stepDuration = 100;
simulationTime_t normalStepDuration = 100;
int32_t nodeZoom = 2;
double zoom = 1000.0;
float offsetX = 0.0f, offsetY = 0.0f;
int64_t offsetXCenterMap = 0, offsetYCenterMap = 0;
int64_t offsetXCenter = 450, offsetYCenter = 450;
SDL_Renderer* renderer = nullptr;
bool drawReceptions = true, drawTransmissions = true, drawCollisions = true, drawIgnored = true;
bool drawInactiveNodes = true;
bool drawComplementaryFloat = false;
bool useSLRZones = false;
bool hasComplementaryFloat = false;
TTF_Font* font = nullptr;
int32_t histoWidth = 600, histoHeight = 120;
bool chronoShowCollisions = true;
bool chronoDisplayAllNodes = false;
}  // namespace DisplayProperties

namespace Data {
FILE* positionsFile = nullptr;
FILE* SLRPositionsFile = nullptr;
FILE* eventsFile = nullptr;
FILE* complementaryNodeFloatInfoFile = nullptr;
LogOutput output;
NodeVect vectGraphicNode;
}  // namespace Data

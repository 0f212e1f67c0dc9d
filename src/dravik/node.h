// What every view of the viewer shares: the node record with its activity in the current step, the histogram
// of one step, and the kind of a packet event with its one colour, parsed once from a line format's key.
// Holds no state; the colour table is constant.
#ifndef DRAVIK_NODE_H
#define DRAVIK_NODE_H

#include <SDL2/SDL.h>

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "common.h"

// One node as displayed, with its activity in the current step.
struct GraphicNode {
    uint32_t id;
    int64_t x, y, z;           // nm; the 2D map shows x horizontally and z vertically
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

// Bins of every histogram of a step.
const int32_t histoElemNumber = 100;
// One histogram of one step: events per bin of the step's window.
typedef std::array<int32_t, histoElemNumber> histData;

// The kind of an event line, from its format's key: the four packet events "s", "r", "c" and "i", "t" (counted
// in a step's total only), and every other key.
enum class EventKind_t : uint8_t { SEND, RECEPTION, COLLISION, IGNORED, TOTAL_ONLY, OTHER };

EventKind_t eventKindOfKey(std::string_view key);
// Whether a kind is one of the four packet events.
inline bool isPacketEvent(EventKind_t kind) { return kind <= EventKind_t::IGNORED; }
// The colour of a packet event kind in every view, each channel full (255) or off (0): sends blue, receptions
// green, collisions red, ignored packets yellow. The views derive their shades from it: the 2D map's bars
// (full channels at 180), the 3D map's points (channels / 255), the chronogram's boxes (off channels at the
// shade). Kinds that are not packet events: green.
inline SDL_Color kindColour(EventKind_t kind) {
    switch (kind) {
        case EventKind_t::SEND: return SDL_Color{0, 0, 255, 255};
        case EventKind_t::COLLISION: return SDL_Color{255, 0, 0, 255};
        case EventKind_t::IGNORED: return SDL_Color{255, 255, 0, 255};
        default: return SDL_Color{0, 255, 0, 255};
    }
}
// The colour with its full channels at `full` and its off channels at `off`, opaque.
inline SDL_Color kindShade(EventKind_t kind, uint8_t full, uint8_t off) {
    const SDL_Color c = kindColour(kind);
    return SDL_Color{c.r != 0 ? full : off, c.g != 0 ? full : off, c.b != 0 ? full : off, 255};
}

#endif

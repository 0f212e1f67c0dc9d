// The 3D map under the mouse: which node a click picks (every node projected with the camera's matrix, on the
// CPU), when a press and release of the left button make a click rather than a camera drag, and the ring that
// marks the selected node. Plain functions of the nodes, the camera matrix and the pointer record given; the
// pointer and selection records belong to the 3D loop's navigation record.
#ifndef DRAVIK_MAP3D_POINTER_H
#define DRAVIK_MAP3D_POINTER_H

#include <SDL2/SDL.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "dravik/node.h"
#include "dravik/view_input.h"
#include "renderer.h"

// Pixels from a node's point (its centre) within which a click picks it.
const float glPickRadius = 6.0f;

// The node selected by a click, kept across steps and camera moves.
struct GlSelection_t {
    size_t index;  // in the step's nodes
    uint32_t id;
};

// Follows the left button through one event; true when the event is the release that ends a click: the button
// went down in the window and comes up within clickSlop pixels of that place, with no camera turn in between.
bool glClickEnds(PressDrag_t& press, const SDL_Event& event);

// The index of the node whose point `camera` puts nearest to the centre of the window pixel (x, y) (from the
// top-left corner) in a window of width x height pixels, within glPickRadius pixels; none when no point lies that
// near. Points clipped away (behind the camera) are left out. Among points equally near the cursor, the one drawn
// last wins: it lies on top, the renderer drawing without a depth test.
std::optional<size_t> pickNode(const NodeVect& nodes, const Matrix& camera, int width, int height, int x, int y);

// Colour of the selection ring: magenta, as the 2D map's.
const std::array<float, 4> glSelectionColour{1.0f, 0.0f, 1.0f, 1.0f};
// Inner and outer radii of the selection ring, pixels: a ring just outside an activity point at `fontSize`.
std::array<float, 2> selectionRingRadii(float fontSize);
// The triangles (text space) of the selection ring around the window position `at` (pixels from the top-left
// corner) in a window of width x height pixels.
std::vector<Point> selectionRing(const std::array<float, 2>& at, float fontSize, int width, int height);

#endif

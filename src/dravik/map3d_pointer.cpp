// Clicks, picking and the selection ring of the 3D map, computed from the event, the nodes and the camera matrix
// given; the only state written is the pointer record passed in.
#include "dravik/map3d_pointer.h"

#include <cmath>

using namespace std;

bool glClickEnds(PressDrag_t& press, const SDL_Event& event) {
    if (pressStarts(press, event)) return false;
    // Every motion with the button held turns the camera (glMouseMotionInput): the press is a drag from then on.
    if (event.type == SDL_MOUSEMOTION && press.leftDown && (event.motion.state & SDL_BUTTON_LMASK) != 0 &&
        (event.motion.xrel != 0 || event.motion.yrel != 0))
        press.dragging = true;
    return clickEnds(press, event);
}

optional<size_t> pickNode(const NodeVect& nodes, const Matrix& camera, int width, int height, int x, int y) {
    const float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;  // the pixel's centre
    optional<size_t> picked;
    float nearest = glPickRadius;  // pixels
    for (size_t i = 0; i < nodes.size(); i++) {
        const Vector world{static_cast<float>(nodes[i].x), static_cast<float>(nodes[i].y),
                           static_cast<float>(nodes[i].z)};
        const optional<array<float, 2>> at = windowPosition(camera, world, width, height);
        if (!at) continue;
        const float distance = hypot((*at)[0] - cx, (*at)[1] - cy);
        // Ties go to the later node, drawn over the earlier one.
        if (distance <= nearest) {
            nearest = distance;
            picked = i;
        }
    }
    return picked;
}

array<float, 2> selectionRingRadii(float fontSize) {
    const float inner = dynamicPointSize(fontSize) / 2.0f + 2.0f;
    return {inner, inner + 3.0f};
}

vector<Point> selectionRing(const array<float, 2>& at, float fontSize, int width, int height) {
    const int segments = 32;
    const double pi = 3.14159265358979;
    // Text space: origin at the window centre, y up, two units a pixel.
    const float x = 2.0f * at[0] - static_cast<float>(width), y = static_cast<float>(height) - 2.0f * at[1];
    const array<float, 2> radii = selectionRingRadii(fontSize);
    const float inner = 2.0f * radii[0], outer = 2.0f * radii[1];  // text units
    const array<float, 4>& c = glSelectionColour;
    auto vertex = [&](int k, float radius) {
        const double angle = 2.0 * pi * k / segments;
        return Point{x + radius * static_cast<float>(cos(angle)),
                     y + radius * static_cast<float>(sin(angle)),
                     0.0f,
                     c[0],
                     c[1],
                     c[2],
                     c[3]};
    };
    vector<Point> triangles;
    for (int k = 0; k < segments; k++) {
        const Point a = vertex(k, inner), b = vertex(k, outer), d = vertex(k + 1, inner), e = vertex(k + 1, outer);
        triangles.insert(triangles.end(), {a, b, e, a, e, d});
    }
    return triangles;
}

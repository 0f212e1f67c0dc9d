// Helpers of the renderer tests: where a matrix puts a world point, in normalised device coordinates and in
// window pixels (x from the left, y from the bottom, as glReadPixels counts them).
#ifndef DRAVIK_TEST_RENDERER_SUPPORT_H
#define DRAVIK_TEST_RENDERER_SUPPORT_H

#include <array>

#include "renderer.h"

// m x (x, y, z, 1), divided by its w.
inline std::array<float, 3> projectToNdc(const Matrix& m, float x, float y, float z)
{
    std::array<float, 4> clip{};
    for (int r = 0; r < 4; r++) clip[r] = m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r];
    return {clip[0] / clip[3], clip[1] / clip[3], clip[2] / clip[3]};
}

// Window position of a point in pixels (fractional; the pixel holding it is the integer part).
inline std::array<float, 2> projectToPixel(const Matrix& m, float x, float y, float z, int width, int height)
{
    const std::array<float, 3> ndc = projectToNdc(m, x, y, z);
    return {(ndc[0] + 1.0f) * 0.5f * width, (ndc[1] + 1.0f) * 0.5f * height};
}

#endif

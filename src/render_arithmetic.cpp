// Plain arithmetic of the 3D view, without OpenGL calls: matrices and quaternions, camera placement, window,
// point and label sizes, frame counting and glyph layout. Touches no shared state.
//
// Sections:
//   1. Matrices and quaternions
//   2. Camera arithmetic
//   3. Window, point and label sizes
//   4. Glyph layout
#include "renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// ============================================================================================================
// 1. Matrices and quaternions
// ============================================================================================================

Matrix naiveMatMul(const Matrix& a, const Matrix b) {
    // Matrices are column-major, as glUniformMatrix4fv takes them without transposing: element
    // (row r, column c) is at c * 4 + r. The product is a times b, so b acts on a point first.
    Matrix result{};
    for (int c = 0; c < 4; c++) {
        for (int r = 0; r < 4; r++) {
            float sum = 0.0f;
            for (int k = 0; k < 4; k++) sum += a[k * 4 + r] * b[c * 4 + k];
            result[c * 4 + r] = sum;
        }
    }
    return result;
}

// Hamilton product of quaternions stored as (w, x, y, z). It does not commute: Renderer::rotate
// puts the accumulated rotation on the left and the new turn on the right, and swapping them would
// turn about other axes.
Quaternion naiveQuatMul(const Quaternion& a, const Quaternion& b) {
    return Quaternion{
        a[0] * b[0] - a[1] * b[1] - a[2] * b[2] - a[3] * b[3], a[0] * b[1] + a[1] * b[0] + a[2] * b[3] - a[3] * b[2],
        a[0] * b[2] - a[1] * b[3] + a[2] * b[0] + a[3] * b[1], a[0] * b[3] + a[1] * b[2] - a[2] * b[1] + a[3] * b[0]};
}

Matrix getTranslationMatrix(const Vector& v) {
    Matrix m{};
    m[0] = m[5] = m[10] = m[15] = 1.0f;
    m[12] = v[0];
    m[13] = v[1];
    m[14] = v[2];
    return m;
}

// In the column-major layout this is the transpose of the usual matrix of q, so a product a * b
// acts as a first and then b; a new turn in Renderer::rotate therefore follows the earlier ones.
// For w = z = 0.7071, m[1] is -1 and the x axis goes to -y. q must have unit length, since the
// matrix also scales by its squared length.
Matrix getRotationMatrix(const Quaternion& q) {
    const float w = q[0], x = q[1], y = q[2], z = q[3];
    Matrix m{};
    m[0] = w * w + x * x - y * y - z * z;
    m[1] = 2.0f * (x * y - w * z);
    m[2] = 2.0f * (x * z + w * y);
    m[4] = 2.0f * (x * y + w * z);
    m[5] = w * w - x * x + y * y - z * z;
    m[6] = 2.0f * (y * z - w * x);
    m[8] = 2.0f * (x * z - w * y);
    m[9] = 2.0f * (y * z + w * x);
    m[10] = w * w - x * x - y * y + z * z;
    m[15] = 1.0f;
    return m;
}

Matrix getProjectionMatrix(float left, float right, float bottom, float top, float near, float far) {
    Matrix m{};
    m[0] = 2.0f * near / (right - left);
    m[5] = 2.0f * near / (top - bottom);
    m[8] = (right + left) / (right - left);
    m[9] = (top + bottom) / (top - bottom);
    m[10] = -(far + near) / (far - near);
    // Puts the negated eye z into clip w, so the later division by w shrinks what is farther away;
    // the camera looks down the negative z axis.
    m[11] = -1.0f;
    m[14] = -2.0f * far * near / (far - near);
    return m;
}

Matrix clearProjMatrix(int width, int height) {
    // The range from -width to width spans width pixels, so text space has 2 units a pixel, its
    // origin at the window's centre and y upwards. At width 800, x = -800 lands on the left edge.
    // Neither size may be zero, as both end up as divisors.
    const float left = static_cast<float>(-width), right = static_cast<float>(width);
    const float bottom = static_cast<float>(-height), top = static_cast<float>(height);
    const float near = left, far = right;
    Matrix m{};
    m[0] = 2.0f / (right - left);
    m[5] = 2.0f / (top - bottom);
    m[10] = -2.0f / (far - near);
    m[12] = -(right + left) / (right - left);
    m[13] = -(top + bottom) / (top - bottom);
    m[14] = -(far + near) / (far - near);
    m[15] = 1.0f;
    return m;
}

// ============================================================================================================
// 2. Camera arithmetic
// ============================================================================================================

namespace {
// The value of pi used by every angle conversion of the camera.
const double cameraPi = 3.141592;
// viewDistance holds this angle as literals, 1.2217302 for its radians and 0.70020735 for the
// tangent of its half, so a change here must be made there too.
const double fovyDegrees = 70.0;
}  // namespace

// w and h are half the extents of the near plane, and near follows from h so that the vertical
// angle stays the same at any window height. A height of 1000 gives h = 10 and near = 10 / 0.7002,
// about 14.28.
Frustum_t windowFrustum(int windowWidth, int windowHeight) {
    Frustum_t frustum;
    frustum.w = 0.01 * windowWidth;
    frustum.h = 0.01 * windowHeight;
    const double fovyInRadians = fovyDegrees * cameraPi / 180.0;
    frustum.near = static_cast<float>(frustum.h / std::tan(fovyInRadians / 2.0));
    // With this ratio near is lost when added to far in float, so the depth terms become -1 and
    // about -2 * near: in effect there is no far limit.
    frustum.far = static_cast<float>(frustum.near * 1e12);
    return frustum;
}

float viewDistance(float zoff, float width, float height, int windowWidth, int windowHeight) {
    // Vertical field of view in radians times the aspect ratio: a linear estimate of the horizontal one.
    const float fovxInRadians = 1.2217302f / static_cast<float>(windowHeight) * static_cast<float>(windowWidth);
    // 0.70020735: tan(35 degrees) with the camera's pi.
    const float hdist = static_cast<float>(height * 1.1) * 0.5f / 0.70020735f;
    // Half the extent, enlarged by a tenth, over the tangent of half the angle. A height of 10
    // gives 5.5 / 0.7002, about 7.86; the larger of the two distances is used.
    const float wdist = static_cast<float>(width * 1.1) * 0.5f / std::tan(fovxInRadians * 0.5f);
    return std::max(wdist, hdist) + zoff;
}

Quaternion eulerQuaternion(float yaw, float pitch, float roll) {
    // The angles are in degrees, and the result is half the angle in radians, as a quaternion
    // needs: 90 gives 180 * pi / 360 * 0.5, or pi / 4. Yaw turns about z, pitch about y and roll
    // about x.
    const double yawHalf = static_cast<double>(yaw + yaw) * cameraPi / 360.0 * 0.5;
    const double pitchHalf = static_cast<double>(pitch + pitch) * cameraPi / 360.0 * 0.5;
    const double rollHalf = static_cast<double>(roll + roll) * cameraPi / 360.0 * 0.5;
    const double cy = std::cos(yawHalf), sy = std::sin(yawHalf);
    const double cp = std::cos(pitchHalf), sp = std::sin(pitchHalf);
    const double cr = std::cos(rollHalf), sr = std::sin(rollHalf);
    return Quaternion{static_cast<float>(cy * cp * cr + sy * sp * sr), static_cast<float>(cy * cp * sr - sy * sp * cr),
                      static_cast<float>(cy * sp * cr + sy * cp * sr), static_cast<float>(sy * cp * cr - cy * sp * sr)};
}

Matrix cameraMatrix(const Vector& focus, const Vector& position, const Quaternion& rotation, int windowWidth,
                    int windowHeight) {
    const Frustum_t f = windowFrustum(windowWidth, windowHeight);
    const Matrix proj = getProjectionMatrix(static_cast<float>(-f.w), static_cast<float>(f.w), static_cast<float>(-f.h),
                                            static_cast<float>(f.h), f.near, f.far);
    const Matrix rot = getRotationMatrix(rotation);
    const Matrix mov = getTranslationMatrix(position);
    const Matrix focusShift = getTranslationMatrix(focus);
    // Read from right to left: the point is shifted by focus, rotated about the origin, moved by
    // position and projected. The shift must come before the rotation so that the view turns about
    // the focus point.
    return naiveMatMul(proj, naiveMatMul(mov, naiveMatMul(rot, focusShift)));
}

std::optional<std::array<float, 2>> windowPosition(const Matrix& camera, const Vector& world, int width, int height) {
    std::array<float, 4> clip{};  // clip coordinates (x, y, z, w)
    for (int r = 0; r < 4; r++)
        clip[r] = camera[r] * world[0] + camera[4 + r] * world[1] + camera[8 + r] * world[2] + camera[12 + r];
    // Points at or behind the eye have no meaningful quotient, so they are refused before the
    // division by w, as are those outside the depth range. x and y are not tested: a returned
    // position may lie outside the window.
    if (clip[3] <= 0.0f || clip[2] < -clip[3] || clip[2] > clip[3]) return std::nullopt;
    const float x = clip[0] / clip[3], y = clip[1] / clip[3];  // normalised device coordinates
    // Window y runs down from the top edge while normalised y runs up, hence 1 - y. In an 800 x
    // 600 window (0, 0) gives (400, 300).
    return std::array<float, 2>{(x + 1.0f) * 0.5f * static_cast<float>(width),
                                (1.0f - y) * 0.5f * static_cast<float>(height)};
}

// ============================================================================================================
// 3. Window, point and label sizes
// ============================================================================================================

std::pair<int, int> windowSizeForDesktop(int desktopWidth, int desktopHeight) {
    // The casts drop the fraction: a desktop width of 1366 gives 1092.8 and so 1092.
    return {static_cast<int>(0.8 * desktopWidth), static_cast<int>(0.8 * desktopHeight)};
}

// Text units per glyph bitmap pixel. At 96 dpi this is 0.16, so a bitmap 100 pixels high covers 16
// text units, or 8 window pixels.
float fontSizeForDpi(float dpi) { return dpi / 600.0f; }

float staticPointSize(float fontSize) { return 32.0f * fontSize; }

float dynamicPointSize(float fontSize) { return 64.0f * fontSize; }

Text fpsLabel(uint32_t fps, float fontSize, int width, int height) {
    char digits[16];
    snprintf(digits, sizeof digits, "%u", fps);
    // Text space starts at (-width, -height) in the lower left corner, so the label keeps a fixed
    // inset from it. At font size 0.16 the inset is 10.24 and 20.48 units, half as many pixels.
    return Text{64.0f * fontSize - static_cast<float>(width), 128.0f * fontSize - static_cast<float>(height),
                std::string(digits) + " fps"};
}

void countFrame(std::chrono::steady_clock::time_point& fpsTime, uint32_t& fpsCount, uint32_t& lastFps,
                std::chrono::steady_clock::time_point now) {
    fpsCount += 1;
    const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(now - fpsTime).count();  // ns
    // The rate is the plain count of frames since fpsTime, not divided by the elapsed time: 60
    // frames in 1.02 s show as 60. The frame that passes the second is counted in, and the next
    // interval starts at now.
    if (static_cast<double>(elapsed) / 1e9 > 1.0) {
        lastFps = fpsCount;
        fpsCount = 0;
        fpsTime = now;
    }
}

// ============================================================================================================
// 4. Glyph layout
// ============================================================================================================

GlyphQuad_t glyphQuad(const FontCharInfo& ch, int pen, float baseline, float scale) {
    const float xpos = static_cast<float>(pen) + static_cast<float>(ch.xBearing) * scale;
    // Signed: a glyph lying wholly above the baseline has fewer rows than its bearing.
    const int64_t below = static_cast<int64_t>(ch.ySize) - ch.yBearing;  // bitmap rows under the baseline
    // The quad's lower edge. With 90 rows, a bearing of 70, scale 0.16 and baseline 0, 20 rows
    // hang below: ypos is -3.2 and the top is at 11.2. The top vertices take v = 0 because the
    // bitmap's first row is its top one.
    const float ypos = baseline - static_cast<float>(below) * scale;
    const float w = static_cast<float>(ch.xSize) * scale;
    const float h = static_cast<float>(ch.ySize) * scale;
    return GlyphQuad_t{xpos,     ypos + h, 0.0f, 0.0f,  //
                       xpos,     ypos,     0.0f, 1.0f,  //
                       xpos + w, ypos,     1.0f, 1.0f,  //
                       xpos,     ypos + h, 0.0f, 0.0f,  //
                       xpos + w, ypos,     1.0f, 1.0f,  //
                       xpos + w, ypos + h, 1.0f, 0.0f};
}

// Advance is in 64ths of a bitmap pixel and is cut to whole pixels first; the new pen is then cut
// towards zero. From pen 10, an advance of 6080 at scale 0.16 gives 10 + 95 * 0.16 = 25.2, so 25.
int nextPen(int pen, const FontCharInfo& ch, float scale) {
    return static_cast<int>(static_cast<float>(pen) + static_cast<float>(ch.Advance / 64) * scale);
}

namespace {

// A quad's box in text units, grown by a margin on every side.
struct GlyphBox_t {
    float left, bottom, right, top;
};

GlyphBox_t grownBox(const GlyphQuad_t& q, float margin) {
    // Vertices 0 and 2 are opposite corners (glyphQuad).
    return GlyphBox_t{std::min(q[0], q[8]) - margin, std::min(q[1], q[9]) - margin, std::max(q[0], q[8]) + margin,
                      std::max(q[1], q[9]) + margin};
}

// Boxes that only share an edge count as meeting, which errs towards keeping the drawing order.
bool meet(const GlyphBox_t& a, const GlyphBox_t& b) {
    return a.left <= b.right && b.left <= a.right && a.bottom <= b.top && b.bottom <= a.top;
}

GlyphBox_t unite(const GlyphBox_t& a, const GlyphBox_t& b) {
    return GlyphBox_t{std::min(a.left, b.left), std::min(a.bottom, b.bottom), std::max(a.right, b.right),
                      std::max(a.top, b.top)};
}

}  // namespace

// Groups quads by texture to save draw calls without changing how overlapping glyphs blend. Each
// batch lists indices into quads in ascending order, and textures must have an entry for each
// quad. Four separate glyphs with textures A, B, A, B give two batches, {0, 2} and {1, 3}; if quad
// 2 met quad 1, it would start a third batch instead.
std::vector<GlyphBatch_t> glyphBatches(const std::vector<GlyphQuad_t>& quads, const std::vector<GLuint>& textures,
                                       float margin) {
    std::vector<GlyphBatch_t> batches;
    std::vector<std::vector<GlyphBox_t>> boxes;  // of each batch's quads
    std::vector<GlyphBox_t> extents;             // of each batch: the union of its boxes
    for (size_t i = 0; i < quads.size(); i++) {
        const GlyphQuad_t& q = quads[i];
        // Quads without area, such as that of a space, draw nothing and would only block others
        // from joining a batch.
        if (q[0] == q[8] || q[1] == q[9]) continue;
        const GlyphBox_t box = grownBox(q, margin);
        size_t last = batches.size();  // the last batch of the quad's texture that it may join, if any
        // Goes from the newest batch back. Joining an older batch draws the quad before all the
        // batches passed over, so the search ends at the first one it meets.
        for (size_t b = batches.size(); b-- > 0;) {
            // Tested before the overlap, because a quad may overlap those of its own batch: it is
            // appended and so still drawn after them.
            if (batches[b].texture == textures[i]) {
                last = b;
                break;
            }
            // The extent is a cheap first test; it can cover gaps between glyphs, so the single
            // boxes decide.
            if (meet(extents[b], box) &&
                std::any_of(boxes[b].begin(), boxes[b].end(), [&](const GlyphBox_t& o) { return meet(o, box); }))
                break;
        }
        // batches, boxes and extents grow together, so that one index serves all three; last then
        // points at the new entry.
        if (last == batches.size()) {
            batches.push_back(GlyphBatch_t{textures[i], {}});
            boxes.emplace_back();
            extents.push_back(box);
        }
        batches[last].quads.push_back(i);
        boxes[last].push_back(box);
        extents[last] = unite(extents[last], box);
    }
    return batches;
}

// OpenGL drawing device of the 3D view: the Renderer class (one window, a static and a dynamic layer of
// coloured points, one-frame text items, an orbit camera), the records it draws, and the plain arithmetic
// behind it (matrices, quaternions, camera placement, window, point and glyph sizes; defined in
// render_arithmetic.cpp, the Renderer in renderer.cpp). Renderer keeps all of its state in its private
// RenderImpl and touches no global of the program; SDL and OpenGL are its only shared state.
//
// Sections:
//   - Drawn records
//   - Matrices and quaternions
//   - Camera arithmetic
//   - Window, point and label sizes
//   - Glyph layout
//   - Renderer
#ifndef DRAVIK_RENDERER_H
#define DRAVIK_RENDERER_H

#include <epoxy/gl.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// ============================================================================================================
// Drawn records
// ============================================================================================================

// GLSL sources of the shaders that draw the point layers: a position (location of "inPosition") and a colour
// ("inColor") per vertex, transformed by the uniform "projMatrix".
extern const char* const pointVertexShader;
extern const char* const pointFragmentShader;

// One coloured vertex as the GPU buffers hold it: position in world units (nm in the 3D map), then colour
// and opacity, each 0 to 1.
struct Point {
    float x, y, z;
    float r, g, b, a;
};
static_assert(sizeof(Point) == 28, "Point must be seven tightly packed floats");

// A one-frame text item; (x, y) is the pen position on the baseline of its first character, in text space
// (origin at the window centre, y up, one unit = half a pixel).
struct Text {
    float x;
    float y;
    std::string text;
};

// Column-major 4x4 matrix as OpenGL consumes it: element index = column * 4 + row.
typedef std::array<float, 16> Matrix;
// (w, x, y, z), w first.
typedef std::array<float, 4> Quaternion;
// (x, y, z).
typedef std::array<float, 3> Vector;

// ============================================================================================================
// Matrices and quaternions (32-bit float arithmetic)
// ============================================================================================================

// The product a x b.
Matrix naiveMatMul(const Matrix& a, const Matrix b);
// The Hamilton product a (x) b.
Quaternion naiveQuatMul(const Quaternion& a, const Quaternion& b);
Matrix getTranslationMatrix(const Vector& v);
// The rotation by the conjugate of q, q taken as it is (not normalised).
Matrix getRotationMatrix(const Quaternion& q);
Matrix getProjectionMatrix(float left, float right, float bottom, float top, float near, float far);
// Orthographic projection of text space: x in [-width, width], y in [-height, height], origin at the centre.
Matrix clearProjMatrix(int width, int height);

// The font files of both views' text, tried in this order; the first that opens is used.
extern const char* const fontFiles[5];

// ============================================================================================================
// Camera arithmetic
// ============================================================================================================

// The perspective frustum of a window: 70 degrees vertical field of view.
struct Frustum_t {
    double w;    // half width of the near plane: 0.01 * window width in pixels
    double h;    // half height of the near plane: 0.01 * window height in pixels
    float near;  // distance of the near plane
    float far;   // distance of the far plane: near * 1e12
};
Frustum_t windowFrustum(int windowWidth, int windowHeight);

// Camera distance at which a width x height area (world units), enlarged by 10 %, just fits a window of
// windowWidth x windowHeight pixels, plus zoff.
float viewDistance(float zoff, float width, float height, int windowWidth, int windowHeight);

// The quaternion of the rotations yaw about z, pitch about y and roll about x, angles in degrees.
Quaternion eulerQuaternion(float yaw, float pitch, float roll);

// The combined matrix of the point shader: projection x T(position) x R(rotation) x T(focus).
Matrix cameraMatrix(const Vector& focus, const Vector& position, const Quaternion& rotation, int windowWidth,
                    int windowHeight);

// Where `camera` puts a world point in a window of width x height pixels, as the point shader and the viewport do
// (single precision): (x from the left edge, y from the top edge), fractional pixels. None when the point is clipped
// away: behind the camera, nearer than the near plane or past the far one.
std::optional<std::array<float, 2>> windowPosition(const Matrix& camera, const Vector& world, int width, int height);

// ============================================================================================================
// Window, point and label sizes
// ============================================================================================================

// Window size used when the desktop display mode cannot be read, pixels.
const int fallbackWindowWidth = 640;
const int fallbackWindowHeight = 480;
// DPI used when the display cannot tell its own.
const float fallbackDpi = 92.0f;

// Window size for a desktop of desktopWidth x desktopHeight pixels: 80 % of it in each direction.
std::pair<int, int> windowSizeForDesktop(int desktopWidth, int desktopHeight);
// Scale factor of point sizes and glyphs for a display DPI.
float fontSizeForDpi(float dpi);
// Diameters of the static and dynamic points, pixels.
float staticPointSize(float fontSize);
float dynamicPointSize(float fontSize);
// The frame-rate label, near the bottom-left corner of a window of width x height pixels.
Text fpsLabel(uint32_t fps, float fontSize, int width, int height);
// Counts one presented frame at time now; an interval longer than one second ends with lastFps = its count.
void countFrame(std::chrono::steady_clock::time_point& fpsTime, uint32_t& fpsCount, uint32_t& lastFps,
                std::chrono::steady_clock::time_point now);

// ============================================================================================================
// Glyph layout
// ============================================================================================================

// One rasterised glyph.
struct FontCharInfo {
    GLuint texture;    // single red channel = coverage
    uint32_t xSize;    // bitmap width, pixels
    uint32_t ySize;    // bitmap rows, pixels
    int32_t xBearing;  // pen position to the bitmap's left edge, pixels
    int32_t yBearing;  // baseline up to the bitmap's top row, pixels
    int64_t Advance;   // horizontal pen advance, 1/64 pixel
};

// Six vertices (x, y, u, v) of the two triangles of one glyph, text space; v = 0 at the bitmap's first row.
typedef std::array<float, 24> GlyphQuad_t;
// The quad of glyph ch drawn with its pen at (pen, baseline), scale text units per bitmap pixel.
GlyphQuad_t glyphQuad(const FontCharInfo& ch, int pen, float baseline, float scale);
// The pen position after glyph ch, truncated toward zero.
int nextPen(int pen, const FontCharInfo& ch, float scale);

// The glyph quads of one texture drawn by one call, in the order of the frame's quads.
struct GlyphBatch_t {
    GLuint texture;
    std::vector<size_t> quads;  // indices into the frame's quads
};
// The quads of a frame (textures[i] that of quads[i]) gathered into as few batches as keep the frame's pixels:
// a quad joins the last batch of its texture when it meets no quad of the batches after that one, so that every
// two quads that meet (their boxes grown by `margin` text units) are drawn in their order. Quads without area,
// which draw nothing, are left out.
std::vector<GlyphBatch_t> glyphBatches(const std::vector<GlyphQuad_t>& quads, const std::vector<GLuint>& textures,
                                       float margin);

// ============================================================================================================
// Renderer
// ============================================================================================================

struct RenderImpl;

// Compiles one shader; prints the compile log and ends the process when compilation fails.
GLuint createShader(GLenum shaderType, const char* source);
// Links a program whose shaders are attached; prints the link log and ends the process when linking fails.
void linkProgram(GLuint program);

// Draws, every frame and in this order: the static points (uploaded once), the dynamic points (uploaded
// after each change), the lines (uploaded after each change), the queued overlay triangles, then the queued text
// items; overlay and text last one frame.
// createWindow comes first; only point and text additions may precede it. All calls belong to the thread that created
// the window.
class Renderer {
public:
    Renderer();
    // Releases the private state only, no OpenGL or SDL object.
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    void createWindow(std::string title);
    // A window of width x height pixels whose texts and points are sized for `dpi`, whatever the display: the
    // windows of SDL's offscreen driver, which has no display to measure.
    void createWindowOfSize(std::string title, int width, int height, float dpi);
    // Draws the frame into the back buffer, then shows it and queues the frame-rate label for the next frame.
    void redraw();
    // The frame of redraw left in the back buffer: nothing is shown and no frame is counted.
    void drawFrame();
    // The back buffer's pixels, rows from the top, 3 bytes (red, green, blue) a pixel.
    void readFrame(std::vector<uint8_t>& rgb) const;
    // Deletes the glyph textures, the context and the window, then shuts SDL down.
    void closeWindow();
    // Window size, pixels.
    std::pair<int, int> getWindowSize() const;
    // Text units per glyph bitmap pixel, the scale of the frame-rate label and of every text item.
    float getFontSize() const;
    // The matrix the point shader uses now: projection x camera (cameraMatrix of the current camera and size).
    const Matrix& getCameraMatrix() const;
    // Follows a new window size, pixels: the viewport, the text projection and the camera's projection (the camera
    // itself stays where it is).
    void resize(int width, int height);
    // Width of a text item's pen advance, text units.
    float textWidth(const std::string& text) const;

    // Aims the camera at (xoff, yoff, zoff) so that a width x height area (world units) fits the window.
    void resetView(float xoff, float yoff, float zoff, float width, float height);
    // Moves the scene by v (world units) after rotation.
    void translate(const Vector& v);
    // Composes a rotation, degrees, on the right of the current one.
    void rotate(float yaw, float pitch, float roll);

    void addStaticPoint(const Point& point);
    void clearDynamicPoints();
    void addDynamicPoint(const Point& point);
    // Replaces the lines of the scene: each two vertices a line, world units, one pixel wide.
    void setLines(const std::vector<Point>& vertices);
    void addText(const Text& text);
    // Queues triangles (three vertices each) for the next frame, positions in text space (z unused), drawn over the
    // points and under the text.
    void addOverlayTriangles(const std::vector<Point>& vertices);

private:
    std::unique_ptr<RenderImpl> impl;

    void detectWindowSize();
    void openWindow(const std::string& title);
    void createShaders();
    void createFont();
    void redrawFont();
    void drawOverlay();
    void reloadPoints();
    void setProjMatrix(const Matrix& matrix);
    void recomputeProjMatrix();
};

#endif

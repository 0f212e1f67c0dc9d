// The 3D view's OpenGL renderer: shader sources and the Renderer operations over its private RenderImpl (SDL
// window and GL context, point buffers, camera, glyph textures); the arithmetic it uses is in
// render_arithmetic.cpp. Reads the SDL desktop mode, the display DPI and the font files; writes only its own
// GL state and console messages on standard output.
//
// Sections:
//   1. Shader sources
//   2. Private state
//   3. Window and GL set-up
//   4. Points and frames
//   5. Camera
//   6. Text
#include "renderer.h"

#include <SDL2/SDL.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cassert>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <vector>

#include "common.h"

using std::cout;

// ============================================================================================================
// 1. Shader sources
// ============================================================================================================

// The point shaders, shared with whatever draws the same layers outside a Renderer.
const char* const pointVertexShader =
    "#version 130\n"
    "in vec3 inPosition;\n"
    "in vec4 inColor;\n"
    "out vec4 passColor;\n"
    "uniform mat4 projMatrix;\n"
    "void main() {\n"
    "    passColor = inColor;\n"
    "    gl_Position = projMatrix * vec4( inPosition, 1.0 );\n"
    "}\n";

const char* const pointFragmentShader =
    "#version 130\n"
    "in vec4 passColor;\n"
    "out vec4 outColor;\n"
    "void main() {\n"
    "    outColor = passColor;\n"
    "}\n";

namespace {

const char* const fontVertexShader =
    "#version 330 core\n"
    "layout (location = 0) in vec4 vertex; // <vec2 pos, vec2 tex>\n"
    "out vec2 TexCoords;\n"
    "uniform mat4 projMatrix;\n"
    "void main()\n"
    "{\n"
    "  gl_Position = projMatrix * vec4(vertex.xy, 0.0, 1.0);\n"
    "  TexCoords = vertex.zw;\n"
    "}\n";

const char* const fontFragmentShader =
    "#version 330 core\n"
    "in vec2 TexCoords;\n"
    "out vec4 color;\n"
    "uniform sampler2D text;\n"
    "void main()\n"
    "{\n"
    "  vec4 sampled = vec4(1.0, 1.0, 1.0, texture(text, TexCoords).r);\n"
    "  color = vec4(0.2, 0.2, 0.2, 1.0) * sampled;\n"
    "}\n";

// Attribute locations of the point program.
const GLuint inPositionLocation = 1;
const GLuint inColorLocation = 2;

}  // namespace

// ============================================================================================================
// 2. Private state
// ============================================================================================================

// Everything a Renderer owns: window and context, GL objects, camera, frame counter, queued texts, glyphs
// and the two point layers and the lines with their upload flags.
struct RenderImpl {
    int width = 0, height = 0;  // window size, pixels
    float dpi = 0.0f;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    GLuint staticVao = 0, staticVbo = 0;
    GLuint dynamicVao = 0, dynamicVbo = 0;
    GLuint program = 0;
    const GLuint inPosition = inPositionLocation;
    const GLuint inColor = inColorLocation;
    Matrix projMatrix{};
    Vector focus{}, position{};  // world units
    Quaternion rotation{};
    std::chrono::steady_clock::time_point fpsTime{};
    uint32_t fpsCount = 0;
    uint32_t lastFps = 0;
    std::vector<Text> texts;
    std::map<char, FontCharInfo> chars;
    GLuint fontVao = 0, fontVbo = 0, fontProgram = 0;
    float fontSize = 0.1875f;  // text units per glyph bitmap pixel; DPI / 600 once the display is known
    std::vector<Point> staticPoints;
    bool loadedStaticPoints = false;
    std::vector<Point> dynPoints;
    bool loadedDynPoints = false;
    GLuint lineVao = 0, lineVbo = 0;
    std::vector<Point> lines;  // vertex pairs, world units
    bool loadedLines = false;
    GLuint overlayVao = 0, overlayVbo = 0;
    std::vector<Point> overlay;  // the frame's overlay triangles, text space
    // The glyph quads of the texts of a frame and their textures, in the texts' order, and the quads in the order of
    // their batches; reused from frame to frame.
    std::vector<GlyphQuad_t> glyphQuads, batchedQuads;
    std::vector<GLuint> glyphTextures;
};

Renderer::Renderer() : impl(std::make_unique<RenderImpl>()) {}

Renderer::~Renderer() = default;

// ============================================================================================================
// 3. Window and GL set-up
// ============================================================================================================

namespace {

[[noreturn]] void failWithSdlError(const char* what, bool quitSdl) {
    cout << what << SDL_GetError() << "\n";
    if (quitSdl) SDL_Quit();
    endProcess(1);
}

void setContextAttributes() {
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_ACCELERATED_VISUAL, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
}

// Generates and binds a vertex array and buffer laid out as an array of Point.
void createPointLayer(GLuint& vao, GLuint& vbo) {
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glEnableVertexAttribArray(inPositionLocation);
    glEnableVertexAttribArray(inColorLocation);
    glVertexAttribPointer(inPositionLocation, 3, GL_FLOAT, GL_FALSE, sizeof(Point), reinterpret_cast<void*>(0));
    glVertexAttribPointer(inColorLocation, 4, GL_FLOAT, GL_FALSE, sizeof(Point),
                          reinterpret_cast<void*>(3 * sizeof(float)));
}

// Makes the text program current with the projection of a width x height window (pixels).
void loadTextProjection(GLuint fontProgram, int width, int height) {
    glUseProgram(fontProgram);
    const Matrix textProjection = clearProjMatrix(width, height);
    glUniformMatrix4fv(glGetUniformLocation(fontProgram, "projMatrix"), 1, GL_FALSE, textProjection.data());
}

}  // namespace

void Renderer::createWindow(std::string title) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) failWithSdlError("SDL_Init failed: ", false);
    detectWindowSize();
    openWindow(title);
}

void Renderer::createWindowOfSize(std::string title, int width, int height, float dpi) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) failWithSdlError("SDL_Init failed: ", false);
    impl->width = width;
    impl->height = height;
    impl->dpi = dpi;
    impl->fontSize = fontSizeForDpi(dpi);
    openWindow(title);
}

void Renderer::openWindow(const std::string& title) {
    setContextAttributes();
    impl->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, impl->width,
                                    impl->height, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (impl->window == nullptr) failWithSdlError("SDL_CreateWindow failed: ", true);
    impl->context = SDL_GL_CreateContext(impl->window);
    if (impl->context == nullptr) failWithSdlError("SDL_GL_CreateContext failed: ", true);

    createShaders();
    createFont();
    // Translucent points and glyphs blend over what is drawn before them; no depth test: draw order decides.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glClearColor(0.9f, 0.9f, 0.9f, 1.0f);
    glViewport(0, 0, impl->width, impl->height);
    createPointLayer(impl->staticVao, impl->staticVbo);
    createPointLayer(impl->dynamicVao, impl->dynamicVbo);
    createPointLayer(impl->overlayVao, impl->overlayVbo);
    createPointLayer(impl->lineVao, impl->lineVbo);
    loadTextProjection(impl->fontProgram, impl->width, impl->height);
    impl->loadedDynPoints = false;
    impl->loadedStaticPoints = false;
    impl->loadedLines = false;
    impl->fpsTime = std::chrono::steady_clock::now();
}

void Renderer::detectWindowSize() {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        const std::pair<int, int> size = windowSizeForDesktop(mode.w, mode.h);
        impl->width = size.first;
        impl->height = size.second;
    } else {
        cout << "SDL_GetDesktopDisplayMode failed: " << SDL_GetError() << "\n";
        impl->width = fallbackWindowWidth;
        impl->height = fallbackWindowHeight;
    }
    if (SDL_GetDisplayDPI(0, &impl->dpi, nullptr, nullptr) == 0) {
        impl->fontSize = fontSizeForDpi(impl->dpi);
    } else {
        cout << "SDL_GetDisplayDPI failed, defaulting to 92 dpi.\n";
        impl->dpi = fallbackDpi;
        impl->fontSize = fontSizeForDpi(fallbackDpi);
    }
}

namespace {

// The info log of a shader, or of a program when `program` is set: what the driver said of a compile or a link.
std::string infoLog(GLuint object, bool program) {
    GLint logLength = 0;  // bytes, terminating zero included
    if (program)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &logLength);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &logLength);
    std::vector<char> log(static_cast<size_t>(std::max(logLength, 0)) + 1, '\0');
    if (logLength > 0 && program) glGetProgramInfoLog(object, logLength, nullptr, log.data());
    if (logLength > 0 && !program) glGetShaderInfoLog(object, logLength, nullptr, log.data());
    return log.data();
}

}  // namespace

void linkProgram(GLuint program) {
    glLinkProgram(program);
    GLint status = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status != GL_FALSE) return;
    cout << "Could not link program. Error code: " << status << ", message: " << infoLog(program, true) << "\n";
    endProcess(1);
}

GLuint createShader(GLenum shaderType, const char* source) {
    const GLuint shader = glCreateShader(shaderType);
    const GLint length = static_cast<GLint>(strlen(source));
    glShaderSource(shader, 1, &source, &length);
    glCompileShader(shader);
    GLint status = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status != GL_FALSE) return shader;
    cout << "Could not compile shader. Error code: " << status << ", message: " << infoLog(shader, false) << "\n";
    endProcess(1);
}

void Renderer::createShaders() {
    const GLuint vertex = createShader(GL_VERTEX_SHADER, pointVertexShader);
    const GLuint fragment = createShader(GL_FRAGMENT_SHADER, pointFragmentShader);
    impl->program = glCreateProgram();
    glAttachShader(impl->program, vertex);
    glAttachShader(impl->program, fragment);
    glBindAttribLocation(impl->program, impl->inPosition, "inPosition");
    glBindAttribLocation(impl->program, impl->inColor, "inColor");
    linkProgram(impl->program);
    glUseProgram(impl->program);
}

void Renderer::closeWindow() {
    for (const auto& entry : impl->chars) glDeleteTextures(1, &entry.second.texture);
    impl->chars.clear();
    SDL_GL_DeleteContext(impl->context);
    impl->context = nullptr;
    SDL_DestroyWindow(impl->window);
    impl->window = nullptr;
    SDL_Quit();
}

std::pair<int, int> Renderer::getWindowSize() const { return {impl->width, impl->height}; }

float Renderer::getFontSize() const { return impl->fontSize; }

const Matrix& Renderer::getCameraMatrix() const { return impl->projMatrix; }

void Renderer::resize(int width, int height) {
    impl->width = width;
    impl->height = height;
    glViewport(0, 0, width, height);
    loadTextProjection(impl->fontProgram, width, height);
    recomputeProjMatrix();
}

// ============================================================================================================
// 4. Points and frames
// ============================================================================================================

void Renderer::addStaticPoint(const Point& point) {
    impl->staticPoints.push_back(point);
    impl->loadedStaticPoints = false;
}

void Renderer::clearDynamicPoints() {
    impl->dynPoints.clear();
    impl->loadedDynPoints = false;
}

void Renderer::addDynamicPoint(const Point& point) {
    impl->dynPoints.push_back(point);
    impl->loadedDynPoints = false;
}

void Renderer::setLines(const std::vector<Point>& vertices) {
    impl->lines = vertices;
    impl->loadedLines = false;
}

void Renderer::addText(const Text& text) { impl->texts.push_back(text); }

void Renderer::addOverlayTriangles(const std::vector<Point>& vertices) {
    impl->overlay.insert(impl->overlay.end(), vertices.begin(), vertices.end());
}

namespace {

// Replaces the whole content of a layer's buffer with points.
void uploadPoints(GLuint vao, GLuint vbo, const std::vector<Point>& points, GLenum usage) {
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(points.size() * sizeof(Point)), points.data(), usage);
}

// One draw call for a whole layer.
void drawPoints(GLuint vao, GLuint vbo, size_t count, float size) {
    glPointSize(size);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(count));
}

}  // namespace

void Renderer::reloadPoints() {
    if (!impl->loadedStaticPoints) {
        uploadPoints(impl->staticVao, impl->staticVbo, impl->staticPoints, GL_STATIC_DRAW);
        impl->loadedStaticPoints = true;
    }
    if (!impl->loadedDynPoints) {
        uploadPoints(impl->dynamicVao, impl->dynamicVbo, impl->dynPoints, GL_DYNAMIC_DRAW);
        impl->loadedDynPoints = true;
    }
    if (!impl->loadedLines) {
        uploadPoints(impl->lineVao, impl->lineVbo, impl->lines, GL_DYNAMIC_DRAW);
        impl->loadedLines = true;
    }
}

void Renderer::drawFrame() {
    assert(impl->context != nullptr);
    reloadPoints();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(impl->program);
    drawPoints(impl->staticVao, impl->staticVbo, impl->staticPoints.size(), staticPointSize(impl->fontSize));
    drawPoints(impl->dynamicVao, impl->dynamicVbo, impl->dynPoints.size(), dynamicPointSize(impl->fontSize));
    glBindVertexArray(impl->lineVao);
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(impl->lines.size()));
    drawOverlay();
    redrawFont();
    impl->texts.clear();
}

// Draws the queued overlay triangles with the point program in text space, then gives the program the camera's
// matrix back. Nothing is called when none is queued.
void Renderer::drawOverlay() {
    if (impl->overlay.empty()) return;
    const GLint matrix = glGetUniformLocation(impl->program, "projMatrix");
    const Matrix textProjection = clearProjMatrix(impl->width, impl->height);
    glUniformMatrix4fv(matrix, 1, GL_FALSE, textProjection.data());
    uploadPoints(impl->overlayVao, impl->overlayVbo, impl->overlay, GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(impl->overlay.size()));
    glUniformMatrix4fv(matrix, 1, GL_FALSE, impl->projMatrix.data());
    impl->overlay.clear();
}

void Renderer::readFrame(std::vector<uint8_t>& rgb) const {
    const size_t row = static_cast<size_t>(impl->width) * 3;  // bytes
    std::vector<uint8_t> bottomUp(row * static_cast<size_t>(impl->height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, impl->width, impl->height, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    // OpenGL's rows go up from the bottom edge; an image's go down from the top.
    rgb.resize(bottomUp.size());
    for (int y = 0; y < impl->height; y++)
        std::copy_n(bottomUp.data() + static_cast<size_t>(impl->height - 1 - y) * row, row,
                    rgb.data() + static_cast<size_t>(y) * row);
}

void Renderer::redraw() {
    drawFrame();
    SDL_GL_SwapWindow(impl->window);

    countFrame(impl->fpsTime, impl->fpsCount, impl->lastFps, std::chrono::steady_clock::now());
    addText(fpsLabel(impl->lastFps, impl->fontSize, impl->width, impl->height));
}

// ============================================================================================================
// 5. Camera
// ============================================================================================================

void Renderer::resetView(float xoff, float yoff, float zoff, float width, float height) {
    impl->focus = Vector{-xoff, -yoff, -zoff};
    impl->position = Vector{0.0f, 0.0f, -viewDistance(zoff, width, height, impl->width, impl->height)};
    impl->rotation = Quaternion{1.0f, 0.0f, 0.0f, 0.0f};
    recomputeProjMatrix();
}

void Renderer::translate(const Vector& v) {
    for (int i = 0; i < 3; i++) impl->position[i] += v[i];
    recomputeProjMatrix();
}

void Renderer::rotate(float yaw, float pitch, float roll) {
    impl->rotation = naiveQuatMul(impl->rotation, eulerQuaternion(yaw, pitch, roll));
    recomputeProjMatrix();
}

void Renderer::recomputeProjMatrix() {
    setProjMatrix(cameraMatrix(impl->focus, impl->position, impl->rotation, impl->width, impl->height));
}

void Renderer::setProjMatrix(const Matrix& matrix) {
    assert(impl->context != nullptr);
    impl->projMatrix = matrix;
    glUseProgram(impl->program);
    glUniformMatrix4fv(glGetUniformLocation(impl->program, "projMatrix"), 1, GL_FALSE, impl->projMatrix.data());
}

// ============================================================================================================
// 6. Text
// ============================================================================================================

const char* const fontFiles[5] = {
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
    "/usr/share/fonts/liberation/LiberationSans-Regular.ttf",
    "/Library/Fonts/Arial.ttf",
    "font.ttf",
};

namespace {

// The first font file of the list that FreeType opens, or null.
FT_Face openFirstFont(FT_Library library) {
    for (const char* path : fontFiles) {
        FT_Face face = nullptr;
        if (FT_New_Face(library, path, 0, &face) == 0) return face;
    }
    return nullptr;
}

// A texture holding the coverage bitmap of the glyph just rendered into the face's slot.
GLuint glyphTexture(const FT_Bitmap& bitmap) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RED, static_cast<GLsizei>(bitmap.width), static_cast<GLsizei>(bitmap.rows), 0,
                 GL_RED, GL_UNSIGNED_BYTE, bitmap.buffer);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return texture;
}

// Rasterises the character codes 0 to 127 into one texture each; a code that fails is reported and skipped.
void loadGlyphs(FT_Face face, std::map<char, FontCharInfo>& chars) {
    for (int c = 0; c <= 127; c++) {
        if (FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_RENDER) != 0) {
            cout << "FT_LoadChar(" << c << ") failed.\n";
            continue;
        }
        const FT_GlyphSlot slot = face->glyph;
        chars[static_cast<char>(c)] =
            FontCharInfo{glyphTexture(slot->bitmap), slot->bitmap.width, slot->bitmap.rows,
                         slot->bitmap_left,          slot->bitmap_top,   static_cast<int64_t>(slot->advance.x)};
    }
}

// The text program, made current; its vertex input is location 0 and its sampler keeps texture unit 0.
GLuint createFontProgram() {
    const GLuint vertex = createShader(GL_VERTEX_SHADER, fontVertexShader);
    const GLuint fragment = createShader(GL_FRAGMENT_SHADER, fontFragmentShader);
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    linkProgram(program);
    glUseProgram(program);
    return program;
}

// Vertex array and buffer of one glyph quad: 6 vertices of 4 floats (x, y, u, v), 96 bytes.
void createGlyphQuadBuffer(GLuint& vao, GLuint& vbo) {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(GlyphQuad_t), nullptr, GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 4 * sizeof(float), reinterpret_cast<void*>(0));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
}

}  // namespace

void Renderer::createFont() {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        cout << "FT_Init_FreeType() failed."
             << "\n";
        endProcess(1);
    }
    FT_Face face = openFirstFont(library);
    if (face == nullptr) {
        cout << "FT_New_Face failed; no font file found (LiberationSans-Regular, Arial), please create a file called "
                "font.ttf in the current directory"
             << "\n";
        endProcess(1);
    }
    // 128 points (8192 in 26.6 fixed point) at 96 dpi: glyphs are rasterised large and scaled down when drawn.
    FT_Set_Char_Size(face, 8192, 8192, 96, 96);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    loadGlyphs(face, impl->chars);
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    impl->fontProgram = createFontProgram();
    createGlyphQuadBuffer(impl->fontVao, impl->fontVbo);
}

// Draws the queued texts. Every glyph quad of the frame goes into the buffer in one upload, then each batch of
// glyphs is drawn with its texture: a buffer rewritten between draws would make the rasteriser finish the frame
// drawn so far at every batch.
void Renderer::redrawFont() {
    std::vector<GlyphQuad_t>& quads = impl->glyphQuads;
    std::vector<GLuint>& textures = impl->glyphTextures;
    quads.clear();
    textures.clear();
    const float scale = impl->fontSize;  // text units per bitmap pixel
    for (const Text& text : impl->texts) {
        int pen = static_cast<int>(text.x);  // text units
        for (const char c : text.text) {
            // A character without a glyph gets an all-zero entry: it draws nothing and leaves the pen in place.
            const FontCharInfo& ch = impl->chars[c];
            quads.push_back(glyphQuad(ch, pen, text.y, scale));
            textures.push_back(ch.texture);
            pen = nextPen(pen, ch, scale);
        }
    }
    // One call per batch rather than per glyph: a call costs the rasteriser far more than its few pixels. A pixel
    // is drawn by the quads that hold its centre, so quads apart share none; the margin, an eighth of a pixel (2
    // text units a pixel), only absorbs the snapping of their corners to the rasteriser's grid.
    const std::vector<GlyphBatch_t> batches = glyphBatches(quads, textures, 0.25f);
    std::vector<GlyphQuad_t>& ordered = impl->batchedQuads;
    ordered.clear();
    for (const GlyphBatch_t& batch : batches)
        for (size_t i : batch.quads) ordered.push_back(quads[i]);
    if (ordered.empty()) return;
    glUseProgram(impl->fontProgram);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(impl->fontVao);
    glBindBuffer(GL_ARRAY_BUFFER, impl->fontVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ordered.size() * sizeof(GlyphQuad_t)), ordered.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    GLint first = 0;  // vertices
    for (const GlyphBatch_t& batch : batches) {
        const GLsizei count = static_cast<GLsizei>(6 * batch.quads.size());
        glBindTexture(GL_TEXTURE_2D, batch.texture);
        glDrawArrays(GL_TRIANGLES, first, count);
        first += count;
    }
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

float Renderer::textWidth(const std::string& text) const {
    int pen = 0;  // text units
    for (const char c : text) {
        const auto glyph = impl->chars.find(c);
        if (glyph != impl->chars.end()) pen = nextPen(pen, glyph->second, impl->fontSize);
    }
    return static_cast<float>(pen);
}

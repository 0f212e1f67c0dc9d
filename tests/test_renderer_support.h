// Helpers of the renderer tests: where a matrix puts a world point, in normalised device coordinates and in
// window pixels (x from the left, y from the bottom, as glReadPixels counts them), and a colour buffer that
// keeps the frames the renderer presents, read back as pixels.
#ifndef DRAVIK_TEST_RENDERER_SUPPORT_H
#define DRAVIK_TEST_RENDERER_SUPPORT_H

#include <algorithm>
#include <array>
#include <vector>

#include "renderer.h"

// m x (x, y, z, 1), divided by its w.
inline std::array<float, 3> projectToNdc(const Matrix& m, float x, float y, float z) {
    std::array<float, 4> clip{};
    for (int r = 0; r < 4; r++) clip[r] = m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r];
    return {clip[0] / clip[3], clip[1] / clip[3], clip[2] / clip[3]};
}

// Window position of a point in pixels (fractional; the pixel holding it is the integer part).
inline std::array<float, 2> projectToPixel(const Matrix& m, float x, float y, float z, int width, int height) {
    const std::array<float, 3> ndc = projectToNdc(m, x, y, z);
    return {(ndc[0] + 1.0f) * 0.5f * width, (ndc[1] + 1.0f) * 0.5f * height};
}

// A colour buffer of the window's size (8 bits per channel) that the renderer draws into instead of the window
// while it is bound. The window's back buffer has undefined contents once a frame is presented (the buffer swap
// ends each redraw), while this buffer keeps the frame until the next one is drawn. The window's viewport and the
// renderer's blending (by the source alpha only) give the same pixels in either.
struct FrameCapture_t {
    GLuint framebuffer = 0, colour = 0;
    int width = 0, height = 0;  // pixels
};

// Makes the buffer in the current context and binds it for drawing and reading; false when it is not complete.
inline bool startFrameCapture(FrameCapture_t& capture, int width, int height) {
    capture.width = width;
    capture.height = height;
    glGenRenderbuffers(1, &capture.colour);
    glBindRenderbuffer(GL_RENDERBUFFER, capture.colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glGenFramebuffers(1, &capture.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, capture.framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, capture.colour);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

typedef std::array<int, 3> Rgb_t;

// One frame read back with glReadPixels: RGBA pixels, rows from the bottom.
struct CapturedFrame_t {
    int width = 0, height = 0;  // pixels
    std::vector<unsigned char> rgba;

    Rgb_t at(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * width + x) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
    // Darker than the renderer's background (230 grey): drawn on.
    bool isDark(int x, int y) const { return at(x, y)[0] < 200; }
    // Number of dark pixels in the box [x0, x1) x [y0, y1), clipped to the frame.
    int darkCount(int x0, int y0, int x1, int y1) const {
        int count = 0;
        for (int y = std::max(y0, 0); y < std::min(y1, height); y++)
            for (int x = std::max(x0, 0); x < std::min(x1, width); x++) count += isDark(x, y) ? 1 : 0;
        return count;
    }
    // The pixels of rows y0 and up, which leaves out the frame-rate label of the bottom rows.
    std::vector<unsigned char> rowsFrom(int y0) const {
        return std::vector<unsigned char>(rgba.begin() + static_cast<long>(y0) * width * 4, rgba.end());
    }
};

// The last frame drawn.
inline CapturedFrame_t readCapturedFrame(const FrameCapture_t& capture) {
    CapturedFrame_t frame;
    frame.width = capture.width;
    frame.height = capture.height;
    frame.rgba.resize(static_cast<size_t>(capture.width) * capture.height * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, capture.framebuffer);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, capture.width, capture.height, GL_RGBA, GL_UNSIGNED_BYTE, frame.rgba.data());
    return frame;
}

// Gives the window its drawing back and deletes the buffer, before the context goes; nothing when no buffer was
// made (no context to call).
inline void stopFrameCapture(FrameCapture_t& capture) {
    if (capture.framebuffer == 0 && capture.colour == 0) return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &capture.framebuffer);
    glDeleteRenderbuffers(1, &capture.colour);
    capture = FrameCapture_t{};
}

#endif

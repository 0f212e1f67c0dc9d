// A chronogram frame's calls painted into an image of our own instead of one renderer call each: the pixels of
// SDL_RenderDrawRect, SDL_RenderFillRect and the axis-aligned SDL_RenderDrawLine of 1-pixel lines, worked out
// here, then handed to the renderer as one texture. Reads the calls given; writes the image given.
#include <algorithm>

#include "dravik/chronogram.h"
#include "dravik/map_drawing.h"

namespace {

// The part of [from, to] (pixels, both ends included, in either order) inside [0, limit), as [first, last];
// empty when first > last.
void clipClosed(int64_t from, int64_t to, int64_t limit, int64_t& first, int64_t& last) {
    first = std::max<int64_t>(std::min(from, to), 0);
    last = std::min<int64_t>(std::max(from, to), limit - 1);
}

// Paints [x1, x2] x [y1, y2] (window pixels, both ends included, in either order) in the part of the area.
void paintSpan(const ChronoImage_t& image, int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint32_t argb) {
    int64_t left, right, top, bottom;
    clipClosed(x1 - image.area.x, x2 - image.area.x, image.area.w, left, right);
    clipClosed(y1 - image.area.y, y2 - image.area.y, image.area.h, top, bottom);
    if (left > right) return;
    for (int64_t y = top; y <= bottom; y++) std::fill_n(image.pixels + y * image.pitch + left, right - left + 1, argb);
}

}  // namespace

SDL_Rect chronoCallsExtent(const std::vector<ChronoCall_t>& calls, int32_t width, int32_t height) {
    int64_t left = width, top = height, right = -1, bottom = -1;
    for (const ChronoCall_t& c : calls) {
        const SDL_Rect& r = c.rect;
        // Corners that bound every pixel of the call, whatever its kind: a rectangle's outline of width 0 reaches
        // one column left of x, a line's corners are its ends.
        int64_t x1 = r.x, y1 = r.y, x2 = r.w, y2 = r.h;
        if (c.kind != ChronoCall_t::LINE) {
            x2 = static_cast<int64_t>(r.x) + r.w;
            y2 = static_cast<int64_t>(r.y) + r.h;
            x1 = std::min<int64_t>(x1, x2 - 1);
            y1 = std::min<int64_t>(y1, y2 - 1);
        }
        // A call wholly outside the window has no pixel in it (the events of rows far below the window's).
        if (std::max(x1, x2) < 0 || std::min(x1, x2) >= width || std::max(y1, y2) < 0 || std::min(y1, y2) >= height)
            continue;
        left = std::min(left, std::max<int64_t>(0, std::min(x1, x2)));
        top = std::min(top, std::max<int64_t>(0, std::min(y1, y2)));
        right = std::max(right, std::min<int64_t>(width - 1, std::max(x1, x2)));
        bottom = std::max(bottom, std::min<int64_t>(height - 1, std::max(y1, y2)));
    }
    if (left > right || top > bottom) return SDL_Rect{0, 0, 0, 0};
    return SDL_Rect{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right - left + 1),
                    static_cast<int32_t>(bottom - top + 1)};
}

void paintChronoCallsBackwards(const std::vector<ChronoCall_t>& callsBackwards, const ChronoImage_t& image) {
    for (size_t k = callsBackwards.size(); k-- > 0;) {
        const ChronoCall_t& c = callsBackwards[k];
        const SDL_Rect& r = c.rect;
        const uint32_t argb = opaqueArgb(c.colour);
        if (c.kind == ChronoCall_t::LINE) {
            paintSpan(image, r.x, r.y, r.w, r.h, argb);
        } else if (c.kind == ChronoCall_t::BOX) {
            if (r.w > 0 && r.h > 0)
                paintSpan(image, r.x, r.y, static_cast<int64_t>(r.x) + r.w - 1, static_cast<int64_t>(r.y) + r.h - 1,
                          argb);
        } else {
            // The closed path through the four corners (x, y), (x + w - 1, y), (x + w - 1, y + h - 1),
            // (x, y + h - 1), each side with both its ends.
            const int64_t x2 = static_cast<int64_t>(r.x) + r.w - 1, y2 = static_cast<int64_t>(r.y) + r.h - 1;
            paintSpan(image, r.x, r.y, x2, r.y, argb);
            paintSpan(image, r.x, y2, x2, y2, argb);
            paintSpan(image, r.x, r.y, r.x, y2, argb);
            paintSpan(image, x2, r.y, x2, y2, argb);
        }
    }
}

bool drawChronoCallsComposed(SDL_Renderer* renderer, const std::vector<ChronoCall_t>& callsBackwards) {
    int width = 0, height = 0;
    if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0 || width <= 0 || height <= 0) return false;
    const SDL_Rect area = chronoCallsExtent(callsBackwards, width, height);
    if (area.w <= 0) return true;  // nothing of the calls lies inside the output
    // Pixels of alpha 0 leave what lies below (the row labels) as it is; the calls' pixels are opaque.
    return drawPaintedImage(renderer, area, [&](uint32_t* pixels, int32_t pitch) {
        const ChronoImage_t image{pixels, area, pitch};
        for (int32_t y = 0; y < area.h; y++) std::fill_n(pixels + static_cast<int64_t>(y) * pitch, area.w, 0u);
        paintChronoCallsBackwards(callsBackwards, image);
    });
}

// The 2D map's overlays: the status panel, the keys overlay and the prompt, placed by plain functions of the
// layout and drawn last over the frame. Reads the navigation record and the step; draws to the window given.
#include "dravik/map_overlays.h"

#include <algorithm>
#include <sstream>

#include "dravik/input_files.h"
#include "dravik/key_table.h"
#include "dravik/map_pointer.h"
#include "dravik/prompt_window.h"
#include "dravik/step_status.h"

using namespace std;

namespace {

const int boxMargin = 8;           // pixels between a box's edge and its text
const int histogramGap = 20;       // pixels between two histogram boxes, and below the last one
const int overMapLeft = 10;        // pixels from the left edge of a box over the map
const SDL_Color black{0, 0, 0, 255};
const SDL_Color white{255, 255, 255, 255};

// The first row below the stacked histogram box at the top left, pixels.
int belowStackedHistogram() {
    return histogramPlacement(0, histoWidth, histoHeight).cumulative.y + histoHeight + boxMargin;
}

}  // namespace

int boxHeight(size_t lineCount) { return static_cast<int>(lineCount) * overlayLineHeight + 2 * boxMargin; }

optional<SDL_Rect> statusPanelFreeSpace(const WindowLayout_t& layout, size_t lineCount) {
    const HistogramPlacement_t boxes = histogramPlacement(layout.windowWidth, histoWidth, histoHeight);
    const SDL_Rect panel{boxes.transmissions.x, boxes.transmissions.y + histoHeight + histogramGap, histoWidth,
                         boxHeight(lineCount)};
    if (panel.y + panel.h > layout.windowHeight) return nullopt;
    return panel;
}

optional<SDL_Rect> statusPanelPlacement(const WindowLayout_t& layout, size_t lineCount, bool statusToggled) {
    const optional<SDL_Rect> free = statusPanelFreeSpace(layout, lineCount);
    if (free) return statusToggled ? nullopt : free;
    if (!statusToggled) return nullopt;
    return SDL_Rect{overMapLeft, belowStackedHistogram(), histoWidth, boxHeight(lineCount)};
}

HoverSpot_t hoverSpot(const MapPoint_t& centre, int32_t nodeZoom, int cursorX, int cursorY) {
    // A hovered node's disc lies within the 16-bit coordinates of the circle primitive.
    return HoverSpot_t{SDL_Point{cursorX, cursorY}, SDL_Point{static_cast<int>(centre.x), static_cast<int>(centre.y)},
                       selectionRingRadius(nodeZoom) + 1};
}

namespace {

// The pixels that a box over a hovered node must leave in sight: the square around the node, and the cursor.
SDL_Rect spotArea(const HoverSpot_t& spot) {
    const SDL_Rect node{spot.node.x - spot.nodeReach, spot.node.y - spot.nodeReach, 2 * spot.nodeReach + 1,
                        2 * spot.nodeReach + 1};
    const SDL_Rect cursor{spot.cursor.x, spot.cursor.y, 1, 1};
    SDL_Rect area;
    SDL_UnionRect(&node, &cursor, &area);
    return area;
}

bool coversSpot(const SDL_Rect& box, const HoverSpot_t& spot) {
    const SDL_Rect area = spotArea(spot);
    return SDL_HasIntersection(&box, &area) == SDL_TRUE;
}

// The box `corner` moved right above the spot, or right below it when the window has no room above, down to the
// prompt band's first row `bottom`; the corner itself where neither side has room. (A corner over the bottom of
// the map that covers the spot leaves no room below it.)
SDL_Rect besideSpot(const SDL_Rect& corner, const HoverSpot_t& spot, int bottom) {
    const SDL_Rect area = spotArea(spot);
    SDL_Rect above = corner, under = corner;
    above.y = area.y - boxMargin - corner.h;
    under.y = area.y + area.h + boxMargin;
    if (above.y >= 0) return above;
    return under.y + under.h <= bottom ? under : corner;
}

}  // namespace

SDL_Rect nodeDetailsPlacement(const WindowLayout_t& layout, const optional<SDL_Rect>& panel, size_t lineCount,
                              const HoverSpot_t& spot) {
    // Under the panel, the lines continue its own: the box overlaps the panel's bottom margin and the margin
    // of its own top.
    const int height = boxHeight(lineCount);
    if (panel && panel->y + panel->h + static_cast<int>(lineCount) * overlayLineHeight <= layout.windowHeight) {
        const SDL_Rect underPanel{panel->x, panel->y + panel->h - 2 * boxMargin, panel->w, height};
        if (!coversSpot(underPanel, spot)) return underPanel;
    }
    // Across the map centre from the cursor: a cursor left of it puts the box against the map's right edge (as
    // far left as the window's edge margin allows when the map is narrower than the box), one above it puts the
    // box over the bottom of the map, above the prompt band (pixels).
    const int bottom = promptBand(layout.windowWidth, layout.windowHeight).y;
    const bool cursorLeft = spot.cursor.x < layout.offsetXCenter, cursorHigh = spot.cursor.y < layout.offsetYCenter;
    const int left = cursorLeft ? max(overMapLeft, layout.renderWidth - overMapLeft - histoWidth) : overMapLeft;
    const SDL_Rect corner{left, cursorHigh ? bottom - boxMargin - height : belowStackedHistogram(), histoWidth, height};
    if (!coversSpot(corner, spot)) return corner;
    return besideSpot(corner, spot, bottom);
}

namespace {

// The panel under the status panel's free space and the legend there, when the window has room for it.
optional<SDL_Rect> journeyPanelFreeSpace(const WindowLayout_t& layout, size_t statusLineCount, bool legendShown,
                                         size_t lineCount) {
    const optional<SDL_Rect> free = statusPanelFreeSpace(layout, statusLineCount);
    if (!free) return nullopt;
    const int top = free->y + free->h + (legendShown ? boxMargin + overlayLineHeight : 0) + boxMargin;
    const SDL_Rect panel{free->x, top, free->w, boxHeight(lineCount)};
    if (panel.y + panel.h > layout.windowHeight) return nullopt;
    return panel;
}

bool covers(const SDL_Rect& box, const MapPoint_t& p) {
    return p.x >= box.x && p.x < box.x + box.w && p.y >= box.y && p.y < box.y + box.h;
}

}  // namespace

bool journeyPanelInFreeSpace(const WindowLayout_t& layout, size_t statusLineCount, bool legendShown,
                             size_t lineCount) {
    return journeyPanelFreeSpace(layout, statusLineCount, legendShown, lineCount).has_value();
}

SDL_Rect journeyPanelPlacement(const WindowLayout_t& layout, size_t statusLineCount, bool legendShown,
                               size_t lineCount, const vector<SDL_Rect>& rings, const NodeVect& nodes,
                               const MapFrame_t& frame) {
    const optional<SDL_Rect> free = journeyPanelFreeSpace(layout, statusLineCount, legendShown, lineCount);
    if (free) return *free;
    const int height = boxHeight(lineCount);
    const int right = max(overMapLeft, layout.renderWidth - overMapLeft - histoWidth);
    const int bottom = promptBand(layout.windowWidth, layout.windowHeight).y - boxMargin - height;
    const SDL_Rect corners[] = {{right, bottom, histoWidth, height},
                                {overMapLeft, bottom, histoWidth, height},
                                {right, belowStackedHistogram(), histoWidth, height},
                                {overMapLeft, belowStackedHistogram(), histoWidth, height}};
    // A legend shown over the map takes its corner. A ring overlapped weighs more than every node together; one
    // projection of each node counts it under every corner.
    const ValueLegend_t legend = valueLegendLayout(layout, statusLineCount, 0.0f, 0.0f);
    const SDL_Rect legendLine{legend.minimum.x, legend.minimum.y, legend.bar.x + legend.bar.w - legend.minimum.x,
                              overlayLineHeight};
    size_t covered[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < 4; i++) {
        if (legendShown && SDL_HasIntersection(&corners[i], &legendLine)) covered[i] = SIZE_MAX;
        for (const SDL_Rect& ring : rings)
            covered[i] += covered[i] != SIZE_MAX && SDL_HasIntersection(&corners[i], &ring) ? nodes.size() + 1 : 0;
    }
    for (const GraphicNode& node : nodes) {
        const MapPoint_t p = projectNode(node, frame);
        for (size_t i = 0; i < 4; i++) covered[i] += covered[i] != SIZE_MAX && covers(corners[i], p) ? 1 : 0;
    }
    size_t best = 0;
    for (size_t i = 1; i < 4; i++)
        if (covered[i] < covered[best]) best = i;
    return corners[best];
}

SDL_Rect helpOverlayPlacement(const WindowLayout_t& layout, size_t lineCount) {
    const int height = boxHeight(lineCount);
    const int top = belowStackedHistogram() + height <= layout.windowHeight ? belowStackedHistogram() : 0;
    return SDL_Rect{overMapLeft, top, helpOverlayWidth, height};
}

namespace {

string valueText(float value) {
    ostringstream text;
    text << value;
    return text.str();
}

}  // namespace

ValueLegend_t valueLegendLayout(const WindowLayout_t& layout, size_t statusLineCount, float minimum, float maximum) {
    const optional<SDL_Rect> free = statusPanelFreeSpace(layout, statusLineCount);
    const int promptBandHeight = 32;  // pixels, promptBand's
    SDL_Point corner{overMapLeft, layout.windowHeight - promptBandHeight - overlayLineHeight - boxMargin};
    if (free && free->y + free->h + boxMargin + overlayLineHeight <= layout.windowHeight)
        corner = SDL_Point{free->x + boxMargin, free->y + free->h + boxMargin};
    const int barLeft = corner.x + 150, barTop = corner.y + (overlayLineHeight - legendBarHeight) / 2;
    return ValueLegend_t{SDL_Rect{barLeft, barTop, legendBarWidth, legendBarHeight},
                         TextDraw_t{corner.x, corner.y, valueText(minimum), black},
                         TextDraw_t{barLeft + legendBarWidth + 10, corner.y, valueText(maximum), black}};
}

SDL_Color legendColour(int column, float minimum, float maximum) {
    const float span = maximum - minimum;
    // The ratio of the loaded ramp: a file of equal values has none.
    const float ratio = span > 0.0f ? 255.0f / span : 0.0f;
    const float value = minimum + span * static_cast<float>(column) / static_cast<float>(legendBarWidth - 1);
    int32_t red = 0, green = 0, blue = 0;
    complementaryColour(value, ratio, red, green, blue);
    return SDL_Color{static_cast<uint8_t>(red), static_cast<uint8_t>(green), static_cast<uint8_t>(blue), 255};
}

vector<TextDraw_t> boxTexts(const SDL_Rect& box, const vector<string>& lines, SDL_Color colour) {
    vector<TextDraw_t> texts;
    for (size_t i = 0; i < lines.size(); i++)
        texts.push_back(TextDraw_t{box.x + boxMargin, box.y + boxMargin + static_cast<int>(i) * overlayLineHeight,
                                   lines[i], colour});
    return texts;
}

// ============================================================================================================
// Drawing
// ============================================================================================================

void drawBox(const Window2d_t& window, const SDL_Rect& box, SDL_Color fill, const vector<string>& lines,
             SDL_Color text) {
    SDL_SetRenderDrawColor(window.renderer, fill.r, fill.g, fill.b, fill.a);
    SDL_RenderFillRect(window.renderer, &box);
    for (const TextDraw_t& t : boxTexts(box, lines, text)) drawText(window, t.x, t.y, t.text, t.colour);
}

bool valueLegendShown(const DisplayFilters_t& filters) {
    return filters.hasComplementaryFloat && filters.drawComplementaryFloat;
}

size_t statusLineCount(const MapNavigation_t& navigation, const StepData& step) {
    return statusLines(0, step, Playback_t{}).size() + (navigation.follow.on ? 1 : 0);
}

void drawValueLegend(const MapView_t& view, const StepData& step) {
    if (!valueLegendShown(view.filters)) return;
    const Window2d_t& window = view.window;
    const ValueLegend_t legend = valueLegendLayout(window.layout, statusLineCount(view.navigation, step),
                                                   view.valueMinimum, view.valueMaximum);
    for (int column = 0; column < legend.bar.w; column++) {
        const SDL_Color c = legendColour(column, view.valueMinimum, view.valueMaximum);
        SDL_SetRenderDrawColor(window.renderer, c.r, c.g, c.b, c.a);
        SDL_RenderDrawLine(window.renderer, legend.bar.x + column, legend.bar.y, legend.bar.x + column,
                           legend.bar.y + legend.bar.h - 1);
    }
    drawText(window, legend.minimum.x, legend.minimum.y, legend.minimum.text, legend.minimum.colour);
    drawText(window, legend.maximum.x, legend.maximum.y, legend.maximum.text, legend.maximum.colour);
}

void drawNavigation(const Window2d_t& window, const MapNavigation_t& navigation, const MapFrame_t& frame,
                    unsigned long stepNumber, const StepData& step, const string& hoveredTotals) {
    const WindowLayout_t& layout = window.layout;
    vector<string> status = statusLines(stepNumber, step, navigation.playback);
    if (navigation.follow.on) status.push_back(followStatusLine(navigation.follow, step));
    const string progress = overviewProgressLine(navigation.overview);
    if (!progress.empty()) status.push_back(progress);
    const optional<SDL_Rect> panel = statusPanelPlacement(layout, status.size(), navigation.statusToggled);
    // On the white free space the panel is black on white; over the map it stands on a light grey box.
    const bool free = statusPanelFreeSpace(layout, status.size()).has_value();
    if (panel) drawBox(window, *panel, free ? white : SDL_Color{225, 225, 225, 255}, status, black);
    const MapPointer_t& pointer = navigation.pointer;
    if (pointer.hovered && *pointer.hovered < step.vectGraphicNode.size()) {
        const GraphicNode& node = step.vectGraphicNode[*pointer.hovered];
        vector<string> details = nodeStatusLines(node, frame.filters);
        if (!hoveredTotals.empty()) details.push_back(hoveredTotals);
        const HoverSpot_t spot = hoverSpot(projectNode(node, frame), frame.nodeZoom, pointer.cursorX, pointer.cursorY);
        const SDL_Rect box = nodeDetailsPlacement(layout, panel, details.size(), spot);
        const bool underPanel = panel && box.x == panel->x && box.y == panel->y + panel->h - 2 * boxMargin;
        drawBox(window, box, underPanel && free ? white : SDL_Color{225, 225, 225, 255}, details, black);
    }
    if (navigation.helpShown) {
        const vector<string> keys = keyHelpLines(MAP_2D, navigation.helpPage);
        drawBox(window, helpOverlayPlacement(layout, keys.size()), keysOverlayGrey, keys, white);
    }
    const SDL_Rect band = promptBand(layout.windowWidth, layout.windowHeight);
    drawPrompt(window, navigation.prompt, band);
    if (!navigation.prompt.open && !navigation.notice.empty()) drawBandLine(window, navigation.notice, band);
}

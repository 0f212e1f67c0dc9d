// The run's overview held by a view: its summary pass, the strip's bars kept between frames, the strip drawn into a
// 2D window or as triangles of the 3D overlay, and the left press that scrubs along it.
#include "dravik/run_overview.h"

#include "dravik/map_window.h"

using namespace std;

// Only the first call has an effect: once a task exists, a later call returns before it stores
// anything, so its path and flow are ignored. A changed flow goes through followOverviewFlow
// instead.
void startRunOverview(RunOverview_t& overview, const string& path, optional<int32_t> flow) {
    if (overview.task) return;
    overview.path = path;
    overview.flow = flow;
    // One event type serves every pass of this view, so the type alone does not tell which pass
    // ended; takeOverviewEvent asks the tasks in turn.
    overview.eventType = SDL_RegisterEvents(1);
    overview.task = make_unique<SummaryTask_t>();
    startSummaryTask(*overview.task, path, overview.eventType, flow);
}

void followOverviewFlow(RunOverview_t& overview, optional<int32_t> flow) {
    if (!overview.task || flow == overview.flow) return;
    // Stored before the refresh, which reads it from here. If a pass is still running, the refresh
    // is only noted, and the later pass then counts the newest flow.
    overview.flow = flow;
    refreshRunOverview(overview);
}

void refreshRunOverview(RunOverview_t& overview) {
    if (!overview.task) return;
    // A pass is running when `next` is set or when the first task has no summary yet. Requests
    // made meanwhile collapse into one flag: three changes of the log during a pass lead to one
    // further pass, not three.
    if (overview.next || takenSummary(*overview.task) == nullptr) {
        overview.refreshAsked = true;
        return;
    }
    overview.next = make_unique<SummaryTask_t>();
    startSummaryTask(*overview.next, overview.path, overview.eventType, overview.flow);
}

const RunSummary_t* overviewSummary(const RunOverview_t& overview) {
    return overview.task ? takenSummary(*overview.task) : nullptr;
}

bool takeOverviewEvent(RunOverview_t& overview, const SDL_Event& event) {
    const bool first = overview.task && takeSummaryEvent(*overview.task, event);
    // The second task is asked only when the event was not the first one's, so one event ends at
    // most one pass.
    const bool next = !first && overview.next && takeSummaryEvent(*overview.next, event);
    if (!first && !next) return false;
    if (next) {
        // The move destroys the old task, so a summary pointer taken from overviewSummary before
        // this call must not be used after it.
        overview.task = std::move(overview.next);
        // The bars kept are of the summary gone, whose storage a later pass may take again.
        overview.barsSummary = nullptr;
        // Emptied as well as unlinked: a null `barsSummary` equals the summary of a task that has
        // none, and overviewBarsOf would then return whatever bars are still here.
        overview.bars.clear();
    }
    // Comes after the move, when `next` is empty again and a new pass can start. The flag is
    // cleared first because refreshRunOverview may set it again.
    if (overview.refreshAsked) {
        overview.refreshAsked = false;
        refreshRunOverview(overview);
    }
    return true;
}

bool overviewEndRedraws(const RunOverview_t& overview) {
    return overview.shown || (overview.task && summaryLineDue(*overview.task, chrono::steady_clock::now()));
}

string overviewProgressLine(const RunOverview_t& overview) {
    return overview.task ? summaryProgressLine(*overview.task, chrono::steady_clock::now()) : "";
}

int overviewWaitMs(const RunOverview_t& overview) { return overview.task ? summaryRedrawWaitMs(*overview.task) : -1; }

namespace {

bool sameRect(const SDL_Rect& a, const SDL_Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

}  // namespace

// The summary is compared by address, not by content. The reference returned is to the kept
// vector, whose contents change at the next binning or when a new summary replaces the old one.
const vector<OverviewBar_t>& overviewBarsOf(RunOverview_t& overview, const SDL_Rect& strip) {
    const RunSummary_t* summary = overviewSummary(overview);
    if (summary == overview.barsSummary && sameRect(strip, overview.barsStrip)) return overview.bars;
    overview.bars.clear();
    if (summary != nullptr) overview.bars = overviewBars(overviewColumns(*summary, strip.w), strip);
    overview.barsStrip = strip;
    overview.barsSummary = summary;
    return overview.bars;
}

namespace {

// The strip drawn one call per rectangle, where the renderer gives no texture to paint it in.
void drawStripRects(SDL_Renderer* renderer, const SDL_Rect& strip, const vector<OverviewBar_t>& bars,
                    const optional<SDL_Rect>& mark) {
    const SDL_Color& b = overviewBackground;
    SDL_SetRenderDrawColor(renderer, b.r, b.g, b.b, b.a);
    SDL_RenderFillRect(renderer, &strip);
    for (const OverviewBar_t& bar : bars) {
        SDL_SetRenderDrawColor(renderer, bar.colour.r, bar.colour.g, bar.colour.b, bar.colour.a);
        SDL_RenderFillRect(renderer, &bar.rect);
    }
    if (!mark) return;
    const SDL_Color& m = overviewMarkColour;
    SDL_SetRenderDrawColor(renderer, m.r, m.g, m.b, m.a);
    SDL_RenderDrawRect(renderer, &*mark);
}

}  // namespace

void drawOverviewStrip(SDL_Renderer* renderer, RunOverview_t& overview, const SDL_Rect& strip, simulationTime_t from,
                       simulationTime_t to) {
    if (!overview.shown) return;
    const RunSummary_t* summary = overviewSummary(overview);
    const optional<OverviewSpan_t> span = summary != nullptr ? overviewSpan(*summary) : nullopt;
    const vector<OverviewBar_t>& bars = overviewBarsOf(overview, strip);
    // Without a span there is nothing to place the mark against, so none is drawn.
    const optional<SDL_Rect> mark = span ? optional<SDL_Rect>(overviewMark(*span, strip, from, to)) : nullopt;
    // Painted in memory and drawn as one texture: thousands of one-pixel bars cost far more as calls.
    if (!drawPaintedImage(renderer, strip, [&](uint32_t* pixels, int32_t pitch) {
            paintOverviewStrip(pixels, pitch, strip, bars, mark);
        }))
        drawStripRects(renderer, strip, bars, mark);
}

// Two units make one pixel, with the origin at the window's centre and y upwards. In a window of
// 800 x 600, the rectangle {0, 0, 10, 1} runs from x -800 to -780 and from y 600 to 598. The
// colour's alpha is ignored.
void addPixelQuad(vector<Point>& triangles, const SDL_Rect& rect, SDL_Color c, int32_t width, int32_t height) {
    const float x0 = 2.0f * rect.x - width, x1 = 2.0f * (rect.x + rect.w) - width;
    const float y0 = height - 2.0f * rect.y, y1 = height - 2.0f * (rect.y + rect.h);
    const float r = c.r / 255.0f, g = c.g / 255.0f, b = c.b / 255.0f;
    // Clockwise from the top left corner; the two triangles share the diagonal from `a` to `e`.
    const Point a{x0, y0, 0, r, g, b, 1}, d{x1, y0, 0, r, g, b, 1}, e{x1, y1, 0, r, g, b, 1}, f{x0, y1, 0, r, g, b, 1};
    triangles.insert(triangles.end(), {a, d, e, a, e, f});
}

vector<Point> overviewTriangles(RunOverview_t& overview, const SDL_Rect& strip, simulationTime_t from,
                                simulationTime_t to, int32_t width, int32_t height) {
    vector<Point> triangles;
    if (!overview.shown) return triangles;
    addPixelQuad(triangles, strip, overviewBackground, width, height);
    const RunSummary_t* summary = overviewSummary(overview);
    const optional<OverviewSpan_t> span = summary != nullptr ? overviewSpan(*summary) : nullopt;
    if (!span) return triangles;
    for (const OverviewBar_t& bar : overviewBarsOf(overview, strip))
        addPixelQuad(triangles, bar.rect, bar.colour, width, height);
    // The mark's frame: its four sides one pixel wide.
    const SDL_Rect m = overviewMark(*span, strip, from, to);
    // The far sides sit at the width or height less one, which keeps the frame within the mark:
    // for {10, 5, 4, 6} the bottom row is y 10 and the right column x 13.
    const SDL_Rect sides[] = {
        {m.x, m.y, m.w, 1}, {m.x, m.y + m.h - 1, m.w, 1}, {m.x, m.y, 1, m.h}, {m.x + m.w - 1, m.y, 1, m.h}};
    for (const SDL_Rect& side : sides) addPixelQuad(triangles, side, overviewMarkColour, width, height);
    return triangles;
}

namespace {

bool inside(const SDL_Rect& r, int32_t x, int32_t y) { return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h; }

}  // namespace

OverviewInput_t overviewMouse(RunOverview_t& overview, const SDL_Rect& strip, const SDL_Event& event) {
    OverviewInput_t input;
    if (!overview.shown) return input;
    const RunSummary_t* summary = overviewSummary(overview);
    const optional<OverviewSpan_t> span = summary != nullptr ? overviewSpan(*summary) : nullopt;
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button != SDL_BUTTON_LEFT || !inside(strip, event.button.x, event.button.y)) break;
            // Set even while there is no span: the drag then still belongs to the strip, and its
            // events are taken without a time.
            overview.scrubbing = true;
            input.taken = true;
            if (span) input.time = overviewTimeAtColumn(*span, strip, event.button.x);
            break;
        case SDL_MOUSEMOTION:
            // The pointer's place is not tested, so a scrub goes on when the drag leaves the
            // strip, and the column passed on may lie outside it.
            if (!overview.scrubbing) break;
            input.taken = true;
            if (span) input.time = overviewTimeAtColumn(*span, strip, event.motion.x);
            break;
        case SDL_MOUSEBUTTONUP:
            // A left release ends the scrub wherever the pointer is, and gives no time; releasing
            // another button leaves it running.
            if (event.button.button != SDL_BUTTON_LEFT || !overview.scrubbing) break;
            overview.scrubbing = false;
            input.taken = true;
            break;
        default: break;
    }
    return input;
}

// For a step [100, 200), the times 100 and 199 give nothing, while 99 and 200 are returned. An
// input without a time gives nothing either.
optional<simulationTime_t> timeOutsideStep(const OverviewInput_t& input, simulationTime_t start, simulationTime_t end) {
    if (!input.time || (*input.time >= start && *input.time < end)) return nullopt;
    return input.time;
}

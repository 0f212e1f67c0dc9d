// The chronogram's time ruler: the step between ticks chosen for the window's width, the ticks placed as the
// events' times are, their exact labels, and the strip drawn over the bottom of the window. Reads the frame and
// the window given; no state.
#include "dravik/chrono_ruler.h"

#include <algorithm>

#include "dravik/time_text.h"

namespace {

// The number of trailing decimal zeros of a positive value: k for 10^k, 2 x 10^k and 5 x 10^k.
int32_t trailingZeros(uint64_t value) {
    int32_t zeros = 0;
    for (; value % 10 == 0; value /= 10) zeros++;
    return zeros;
}

// The decimals that a label in a unit of `unitFemtoseconds` fs (a power of ten) needs for ticks `step` fs apart.
int32_t labelDecimals(simulationTime_t unitFemtoseconds, simulationTime_t step) {
    return std::max(
        0, trailingZeros(static_cast<uint64_t>(unitFemtoseconds)) - trailingZeros(static_cast<uint64_t>(step)));
}

unsigned __int128 magnitude(simulationTime_t time) {
    return static_cast<unsigned __int128>(time < 0 ? -static_cast<__int128>(time) : static_cast<__int128>(time));
}

}  // namespace

int32_t tickLabelBound(simulationTime_t start, simulationTime_t end, simulationTime_t step) {
    // The unit of the larger magnitude is the largest unit of any tick, and has the most decimals.
    const TimeUnit_t unit = humanUnit(magnitude(start) >= magnitude(end) ? start : end);
    const int32_t decimals = labelDecimals(unit.femtoseconds, step);
    return 1 + 4 + (decimals > 0 ? decimals + 1 : 0) + 1 + 2;
}

simulationTime_t rulerStep(simulationTime_t start, simulationTime_t duration, int32_t width) {
    const simulationTime_t end = saturatingAdd(start, duration);
    simulationTime_t step = 1;
    for (simulationTime_t power = 1;; power *= 10) {
        for (simulationTime_t multiple : {1, 2, 5}) {
            step = multiple * power;
            const int32_t spacing =
                std::max(rulerMinTickSpacing, rulerCharWidth * tickLabelBound(start, end, step) + rulerLabelGap);
            // step x width / duration pixels apart, compared without division.
            if (static_cast<__int128>(step) * width >= static_cast<__int128>(spacing) * duration) return step;
        }
        if (power == 1000000000000000000) return step;  // 10^18: 10^19 fs is beyond the largest time
    }
}

std::vector<RulerTick_t> rulerTicks(simulationTime_t start, simulationTime_t duration, int32_t width) {
    std::vector<RulerTick_t> ticks;
    if (width <= 0 || duration <= 0) return ticks;
    const simulationTime_t step = rulerStep(start, duration, width), end = saturatingAdd(start, duration);
    const double zoom = static_cast<double>(width) / static_cast<double>(duration);  // as chronoFrame's
    __int128 time = static_cast<__int128>(start) / step * step;  // rounded toward 0: below start only when positive
    if (time < start) time += step;
    for (; time <= end; time += step) {
        const int64_t x = timeToX(static_cast<simulationTime_t>(time), start, zoom);
        if (x >= width) break;
        ticks.push_back({static_cast<simulationTime_t>(time), x});
    }
    return ticks;
}

std::string tickLabel(simulationTime_t time, simulationTime_t step) {
    const TimeUnit_t unit = humanUnit(time);
    const int32_t unitDigits = trailingZeros(static_cast<uint64_t>(unit.femtoseconds));
    const int32_t decimals = labelDecimals(unit.femtoseconds, step);
    const unsigned __int128 size = magnitude(time);
    const uint64_t whole = static_cast<uint64_t>(size / static_cast<uint64_t>(unit.femtoseconds));
    const uint64_t fraction = static_cast<uint64_t>(size % static_cast<uint64_t>(unit.femtoseconds));
    std::string text = (time < 0 ? "-" : "") + std::to_string(whole);
    if (decimals > 0) {
        std::string digits = std::to_string(fraction);  // the fraction's digits, zeros put back in front
        digits.insert(0, static_cast<size_t>(unitDigits) - digits.size(), '0');
        std::string kept = digits.substr(0, static_cast<size_t>(decimals));
        kept.erase(kept.find_last_not_of('0') + 1);
        if (!kept.empty()) text += "." + kept;
    }
    return text + " " + unit.symbol;
}

std::optional<int32_t> rulerNoteX(int32_t windowWidth, int32_t startWidth, int32_t endWidth, int32_t noteWidth) {
    const int64_t x = (static_cast<int64_t>(windowWidth) - noteWidth) / 2;
    const int64_t leftmost = rulerSideMargin + static_cast<int64_t>(startWidth) + rulerLabelGap;
    const int64_t rightmost = static_cast<int64_t>(windowWidth) - rulerSideMargin - endWidth - rulerLabelGap;
    if (x < leftmost || x + noteWidth > rightmost) return std::nullopt;
    return static_cast<int32_t>(x);
}

void drawChronoRuler(const Window2d_t& window, const ChronoFrame_t& frame, const std::string& note) {
    SDL_Renderer* renderer = window.renderer;
    const int32_t top = rulerTop(window.layout.windowHeight), width = frame.windowWidth;
    const SDL_Color grey = {160, 160, 160, 255}, white = {255, 255, 255, 255};
    const SDL_Rect strip{0, top, width, rulerHeight};
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderFillRect(renderer, &strip);
    SDL_SetRenderDrawColor(renderer, grey.r, grey.g, grey.b, grey.a);
    SDL_RenderDrawLine(renderer, 0, top, width - 1, top);
    const std::vector<RulerTick_t> ticks = rulerTicks(frame.viewStart, frame.duration, width);
    for (const RulerTick_t& tick : ticks) {
        const int32_t x = static_cast<int32_t>(tick.x);
        SDL_RenderDrawLine(renderer, x, top, x, top + rulerTickLength - 1);
    }
    const simulationTime_t step = rulerStep(frame.viewStart, frame.duration, width);
    for (const RulerTick_t& tick : ticks)
        drawText(window, static_cast<int32_t>(tick.x) + rulerLabelOffset, top + rulerTickLabelTop,
                 tickLabel(tick.time, step), white);
    const std::string start = humanTime(frame.viewStart), end = humanTime(frame.viewEnd);
    const int32_t endWidth = textWidth(window, end);
    drawText(window, rulerSideMargin, top + rulerBoundsTop, start, grey);
    drawText(window, rightAlignedX(width, endWidth), top + rulerBoundsTop, end, grey);
    if (note.empty()) return;
    const std::optional<int32_t> noteX = rulerNoteX(width, textWidth(window, start), endWidth, textWidth(window, note));
    if (noteX) drawText(window, *noteX, top + rulerBoundsTop, note, grey);
}

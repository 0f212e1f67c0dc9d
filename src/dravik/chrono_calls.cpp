// The calls of one chronogram frame, gathered from its last event back to its first before anything is drawn,
// with a table of the calls already gathered (by their pixels, a bit per row and column for the shapes of a
// zoomed-out frame) so that a call drawn over later is left out, the events that fit on one column made without a
// draw record, the rows of the transmitters from a table by identifier when a frame has many events, and the
// calls of the last frame kept for the same frame drawn again; a crowded frame's earlier half gathered on a second
// thread. Kept in one source so that the per-event work of the gathering is compiled together. Reads the
// chronogram data given; writes the kept calls and what frames find out of meeting pulses into the cache record
// given.
#include <algorithm>
#include <cstring>
#include <optional>
#include <thread>

#include "dravik/chronogram.h"

// ============================================================================================================
// Frame calls
// ============================================================================================================

namespace {

ChronoCall_t lineCall(int32_t x1, int32_t y1, int32_t x2, int32_t y2, SDL_Color colour) {
    return ChronoCall_t{ChronoCall_t::LINE, SDL_Rect{x1, y1, x2, y2}, colour};
}

// The calls of the shapes that a zoomed-out frame makes again and again, one bit each in a table by row and
// column: outlines 0 to 2 pixels wide, pulse boxes 1 or 2 pixels wide and ticks on a row whose top edge is at
// y = 0 or below (the first `denseRows` rows), and collision lines. Whether a call is one of them follows from
// its pixels alone, so the dense table and the hash set never hold the same call.
class DenseCalls {
public:
    DenseCalls(int32_t windowWidth) : columns(static_cast<int64_t>(windowWidth) + 2 * clipGuard + 1) {
        cells.assign(static_cast<size_t>(columns) * (denseRows + 1), 0);
    }
    // The cell and bit of a call, or a null cell when the call is not one of the dense shapes.
    struct Place_t {
        uint8_t* cell;
        uint8_t bit;
    };
    Place_t place(const ChronoCall_t& call) {
        const SDL_Rect& r = call.rect;
        if (call.kind == ChronoCall_t::LINE) {
            if (r.x != r.w) return {nullptr, 0};
            if (r.y == collisionLineTop && r.h == collisionLineBottom) return at(denseRows, r.x, 1);
            if (static_cast<int64_t>(r.h) - r.y != tickLength) return {nullptr, 0};
            return at(rowOf(r.y), r.x, tickBit);
        }
        if (call.kind == ChronoCall_t::OUTLINE) {
            if (r.h != outlineHeight || r.w < 0 || r.w > 2) return {nullptr, 0};
            return at(rowOf(r.y - outlineTop), r.x, static_cast<uint8_t>(1 << r.w));
        }
        if (r.h != pulseHeight || r.w < 1 || r.w > 2) return {nullptr, 0};
        return at(rowOf(r.y - pulseTop), r.x, static_cast<uint8_t>(boxBit << (r.w - 1)));
    }

private:
    static constexpr int32_t denseRows = 64;
    static constexpr uint8_t boxBit = 8, tickBit = 32;  // outlines use bits 1, 2 and 4
    // The row whose top edge is at y (pixels), or -1 when no dense row's is.
    static int32_t rowOf(int32_t y) {
        return y >= 0 && y % rowHeight == 0 && y / rowHeight < denseRows ? y / rowHeight : -1;
    }
    Place_t at(int32_t row, int32_t x, uint8_t bit) {
        const int64_t column = static_cast<int64_t>(x) + clipGuard;
        if (row < 0 || column < 0 || column >= columns) return {nullptr, 0};
        return {&cells[static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(column)], bit};
    }

    int64_t columns;             // the window's columns and the guard bands on both sides
    std::vector<uint8_t> cells;  // by row (the collision lines last), then column
};

// A set of calls compared by their pixels (kind and rectangle; the colour aside): the dense table for the
// shapes it holds, and for the others open addressing with linear probing in a table of a power-of-two size,
// doubled when half full. A frame asks it a few times per event, mostly for calls just met again (the events
// of a wide window pile up on few pixels): a small direct-mapped table of calls known to be in the set answers
// those without reaching into the large one.
class CallsByPixels {
public:
    explicit CallsByPixels(int32_t windowWidth) : dense(windowWidth) {}
    // False when a call with the same pixels is already in the set.
    bool insert(const ChronoCall_t& call) {
        const DenseCalls::Place_t p = dense.place(call);
        if (p.cell) {
            if (*p.cell & p.bit) return false;
            *p.cell = static_cast<uint8_t>(*p.cell | p.bit);
            return true;
        }
        const size_t h = hash(call);
        Slot_t& recentSlot = recent[h & recentMask];
        if (samePixels(recentSlot, call)) return false;
        if (2 * (used + 1) > mask + 1) grow();
        Slot_t& slot = slots[find(call, h)];
        recentSlot = {call.kind, call.rect};
        if (slot.kind != emptyKind) return false;
        slot = recentSlot;
        used++;
        return true;
    }
    bool contains(const ChronoCall_t& call) {
        const DenseCalls::Place_t p = dense.place(call);
        if (p.cell) return (*p.cell & p.bit) != 0;
        const size_t h = hash(call);
        return samePixels(recent[h & recentMask], call) || slots[find(call, h)].kind != emptyKind;
    }

private:
    static constexpr int32_t emptyKind = -1;
    static constexpr size_t recentMask = 1023;
    struct Slot_t {
        int32_t kind;
        SDL_Rect rect;
    };

    static uint64_t pair(int32_t high, int32_t low) {
        return static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32 | static_cast<uint32_t>(low);
    }
    static size_t hash(const Slot_t& s) {
        const uint64_t h = pair(s.rect.x, s.rect.y) * 0x9E3779B97F4A7C15ULL ^
                           (pair(s.rect.w, s.rect.h) + static_cast<uint32_t>(s.kind)) * 0xC2B2AE3D27D4EB4FULL;
        return static_cast<size_t>(h ^ (h >> 32));
    }
    static size_t hash(const ChronoCall_t& call) { return hash(Slot_t{call.kind, call.rect}); }
    static bool samePixels(const Slot_t& s, const ChronoCall_t& call) {
        return s.kind == call.kind && s.rect.x == call.rect.x && s.rect.y == call.rect.y && s.rect.w == call.rect.w &&
               s.rect.h == call.rect.h;
    }
    // The slot holding the call's pixels, or the empty slot where they would go; h is the call's hash.
    size_t find(const ChronoCall_t& call, size_t h) const {
        for (size_t i = h & mask;; i = (i + 1) & mask)
            if (slots[i].kind == emptyKind || samePixels(slots[i], call)) return i;
    }
    void grow() {
        std::vector<Slot_t> old(2 * slots.size(), Slot_t{emptyKind, {}});
        old.swap(slots);
        mask = slots.size() - 1;
        for (const Slot_t& s : old) {
            if (s.kind == emptyKind) continue;
            size_t i = hash(s) & mask;
            while (slots[i].kind != emptyKind) i = (i + 1) & mask;
            slots[i] = s;
        }
    }

    std::vector<Slot_t> slots = std::vector<Slot_t>(1024, Slot_t{emptyKind, {}});
    size_t mask = 1023;  // slots.size() - 1
    size_t used = 0;
    DenseCalls dense;
    std::vector<Slot_t> recent = std::vector<Slot_t>(recentMask + 1, Slot_t{emptyKind, {}});
};

// The calls of the frame, gathered from its last event back to its first: a call whose pixels a later call
// draws again shows nothing and is left out, and an event's overlap marks are looked for only when one of them
// could still show.
class FrameCalls {
public:
    // `pulsesMeet`: what earlier frames found out of meeting pulses (ChronoCallCache_t), by position in `events`;
    // empty when nothing is kept.
    FrameCalls(const ChronoFrame_t& frame, const std::vector<EventInfo_t>& events, const EventIndex_t& index,
               std::vector<uint8_t>& pulsesMeet)
        : frame(frame),
          events(events),
          index(index),
          pulsesMeet(pulsesMeet),
          pulseWidth(std::max<int64_t>(1, spanWidth(0, frame.pulseDuration, frame.zoom))),
          drawnLater(frame.windowWidth) {}

    void addEventBackwards(uint32_t position, int32_t row, int32_t shade) {
        const EventInfo_t& e = events[position];
        if (hiddenOnOneColumn(position, e, row) || addCompactEventBackwards(position, e, row, shade)) return;
        computeEventDraw(e, row, shade, frame, noMarks, draw);
        // An event that no other overlaps has no overlap marks.
        const MarkDetail_t detail =
            frame.showCollisions && mayOverlapAnother(index, position) ? markDetail(e, frame) : MarkDetail_t::NONE;
        if (detail != MarkDetail_t::NONE) {
            const bool lines = collisionLinesCouldShow(e, detail), tick = tickCouldShow();
            if (lines || tick) {
                findMarks(position, e, lines ? detail : MarkDetail_t::TICK);
                computeEventDraw(e, row, shade, frame, marks, draw);
            }
        }
        // The event's own calls in reverse: collision lines, tick, pulse boxes, outline.
        for (size_t k = draw.collisionXs.size(); k-- > 0;) {
            const int32_t x = draw.collisionXs[k];
            keep(lineCall(x, collisionLineTop, x, collisionLineBottom, draw.colour));
        }
        if (draw.tick) keep(lineCall(draw.tickX, draw.tickTop, draw.tickX, draw.tickBottom, draw.colour));
        for (size_t k = draw.pulses.size(); k-- > 0;)
            keep(ChronoCall_t{ChronoCall_t::BOX, draw.pulses[k], draw.colour});
        keep(ChronoCall_t{ChronoCall_t::OUTLINE, draw.outline, draw.colour});
    }

    // The kept calls, from the last call of the frame back to its first.
    std::vector<ChronoCall_t>& keptBackwards() { return kept; }

    // Whether a call of an event before all of this gathering's events shows nothing once they are drawn: a
    // call of the same pixels was kept, or the call lies on one column under a kept collision line.
    bool hidesEarlier(const ChronoCall_t& call) {
        if (drawnLater.contains(call)) return true;
        const SDL_Rect& r = call.rect;
        if (call.kind == ChronoCall_t::LINE)
            return r.x == r.w && underLaterLine(r.x, std::min(r.y, r.h), std::max(r.y, r.h));
        if (r.w != 1 || (call.kind == ChronoCall_t::BOX && r.h <= 0)) return false;
        const int64_t lastRow = static_cast<int64_t>(r.y) + r.h - 1;  // an outline 1 pixel wide: rows y to y + h - 1
        return lastRow >= INT32_MIN && lastRow <= INT32_MAX &&
               underLaterLine(r.x, std::min<int32_t>(r.y, static_cast<int32_t>(lastRow)),
                              std::max<int32_t>(r.y, static_cast<int32_t>(lastRow)));
    }

private:
    // Whether e lies on one pixel column inside the window (its start and end on column x), with pulses that
    // move forward and merge into one box 1 pixel wide, and its calls show nothing under those kept later: an
    // outline 0 pixels wide kept on its row at x covers columns x - 1 and x from the outline's top to its bottom,
    // so e's outline (0 or 1 pixel wide, the only widths of a span inside one column) and box; when e may overlap
    // another, the collision line of column x and its tick must be drawn again later too. Such an event, the most
    // common one of a zoomed-out frame, adds nothing, and is known to without working out the rest of its calls.
    bool hiddenOnOneColumn(uint32_t position, const EventInfo_t& e, int32_t row) {
        if (e.size < 1 || e.startDate > e.endDate || frame.zoom <= 0) return false;
        const int64_t x = timeToX(e.startDate, frame.viewStart, frame.zoom);
        if (x < 0 || x >= frame.windowWidth || timeToX(e.endDate, frame.viewStart, frame.zoom) != x) return false;
        const simulationTime_t interval = pulseStart(0, 1, e.beta, frame.pulseDuration);  // fs
        if (interval < 0 || static_cast<double>(interval) * frame.zoom >= 0.5) return false;
        const simulationTime_t lastStart = pulseStart(e.startDate, e.size - 1, e.beta, frame.pulseDuration);
        if (lastStart < e.startDate || lastStart > e.endDate) return false;
        const int32_t column = static_cast<int32_t>(x), yBase = rowTop(row, frame.firstRow);
        const SDL_Rect outline{column, yBase + outlineTop, 0, outlineHeight};
        if (!drawnLater.contains(ChronoCall_t{ChronoCall_t::OUTLINE, outline, SDL_Color{}})) return false;
        if (!frame.showCollisions || !mayOverlapAnother(index, position)) return true;
        return drawnLater.contains(lineCall(column, collisionLineTop, column, collisionLineBottom, SDL_Color{})) &&
               (drawnLater.contains(lineCall(column, yBase, column, yBase + tickLength, SDL_Color{})) ||
                underLaterLine(column, yBase, yBase + tickLength));
    }

    // The calls of an event whose pulse boxes merge into at most one and whose marks lie on the column of its
    // start (detail NONE or ANY), the shapes of a zoomed-out frame, made as computeEventDraw would without its
    // draw record; false, with nothing kept, for any other event.
    bool addCompactEventBackwards(uint32_t position, const EventInfo_t& e, int32_t row, int32_t shade) {
        const int64_t x = timeToX(e.startDate, frame.viewStart, frame.zoom);
        const int32_t yBase = rowTop(row, frame.firstRow);
        bool box = false;
        SDL_Rect boxRect{0, yBase + pulseTop, 0, pulseHeight};
        if (e.size > 0) {
            // The boxes make one contiguous run (see pulseBoxes), from the first pulse to the end of the last.
            const simulationTime_t interval = pulseStart(0, 1, e.beta, frame.pulseDuration);  // fs
            if (!(interval >= 0 && frame.zoom > 0 && static_cast<double>(interval) * frame.zoom < 0.5)) return false;
            const int64_t last =
                timeToX(pulseStart(e.startDate, e.size - 1, e.beta, frame.pulseDuration), frame.viewStart, frame.zoom);
            const int64_t to = saturatingAdd(last, pulseWidth);
            box = to > 0 && x < frame.windowWidth;
            if (box) clipSpan(x, to - x, frame.windowWidth, clipGuard, boxRect.x, boxRect.w);
        }
        const MarkDetail_t detail =
            frame.showCollisions && mayOverlapAnother(index, position) ? markDetail(e, frame) : MarkDetail_t::NONE;
        if (detail == MarkDetail_t::ALL) return false;

        // Most calls of a crowded frame are drawn again later: the colour is worked out only for those kept.
        const SDL_Color uncoloured{0, 0, 0, 0};
        const int32_t tickX = clampToInt(x);
        const ChronoCall_t tick = lineCall(tickX, yBase, tickX, yBase + tickLength, uncoloured);
        if (detail == MarkDetail_t::ANY) {
            // Every pulse start lies on column x, inside the window: the only place of a collision line.
            const int32_t column = static_cast<int32_t>(x);
            const bool lines =
                !drawnLater.contains(lineCall(column, collisionLineTop, column, collisionLineBottom, uncoloured));
            const bool tickHidden = underLaterLine(tickX, yBase, yBase + tickLength);
            if (lines || (!tickHidden && !drawnLater.contains(tick))) {
                findMarks(position, e, lines ? detail : MarkDetail_t::TICK);
                keepCollisionLinesBackwards(e.type, shade);
                // The event's own collision line is drawn after its tick, box and outline.
                if (marks.overlapsAnother && !underLaterLine(tickX, yBase, yBase + tickLength))
                    keepColoured(tick, e.type, shade);
            }
        }
        if (box && !(boxRect.w == 1 && underLaterLine(boxRect.x, boxRect.y, boxRect.y + pulseHeight - 1)))
            keepColoured(ChronoCall_t{ChronoCall_t::BOX, boxRect, uncoloured}, e.type, shade);
        SDL_Rect outline{0, yBase + outlineTop, 0, outlineHeight};
        clipSpan(x, spanWidth(e.startDate, e.endDate, frame.zoom), frame.windowWidth, clipGuard, outline.x, outline.w);
        // An outline one pixel wide lies on its column alone.
        if (!(outline.w == 1 && underLaterLine(outline.x, outline.y, outline.y + outlineHeight - 1)))
            keepColoured(ChronoCall_t{ChronoCall_t::OUTLINE, outline, uncoloured}, e.type, shade);
        return true;
    }

    // Whether a collision line drawn later covers the pixels of `column` from `top` to `bottom` (pixels, both
    // included): every row it crosses but its end pixels, which count for nothing here.
    bool underLaterLine(int32_t column, int32_t top, int32_t bottom) {
        return frame.showCollisions && top > collisionLineTop && bottom < collisionLineBottom &&
               drawnLater.contains(lineCall(column, collisionLineTop, column, collisionLineBottom, SDL_Color{}));
    }

    // The collision lines of `marks` inside the window, from the last back to the first, without repeats.
    void keepCollisionLinesBackwards(EventKind_t type, int32_t shade) {
        int64_t previous = -1;
        for (size_t k = marks.pulseCollisions.size(); k-- > 0;) {  // decreasing times give non-increasing x
            const int64_t lineX = timeToX(marks.pulseCollisions[k], frame.viewStart, frame.zoom);
            if (lineX < 0 || lineX >= frame.windowWidth || lineX == previous) continue;
            previous = lineX;
            const int32_t column = static_cast<int32_t>(lineX);
            keepColoured(lineCall(column, collisionLineTop, column, collisionLineBottom, SDL_Color{}), type, shade);
        }
    }

    // Keeps a call not drawn again later, in the colour of an event of kind `type` with shade `shade`.
    void keepColoured(ChronoCall_t call, EventKind_t type, int32_t shade) {
        if (!drawnLater.insert(call)) return;
        call.colour = eventColour(type, shade);
        kept.push_back(call);
    }

    // The marks of the event at `position`, which another event may overlap (mayOverlapAnother), from what the
    // index and earlier frames know where they can. With detail ANY every pulse start of the event lies on one
    // column: its start date stands for whichever pulse is marked.
    // Only the event's own place of `pulsesMeet` is read and written: see gatherFrameCallsBackwards.
    void findMarks(uint32_t position, const EventInfo_t& e, MarkDetail_t detail) {
        // Whether the index knows that another event overlaps this one, and whether a frame found out if its
        // pulses are marked.
        const bool overlaps = position < index.overlapsAnother.size();
        const bool memo = position < pulsesMeet.size();
        const bool meetingKnown = overlaps && memo && pulsesMeet[position] != ChronoCallCache_t::PULSES_UNKNOWN;
        if (detail == MarkDetail_t::TICK ? overlaps : detail == MarkDetail_t::ANY && meetingKnown) {
            marks.overlapsAnother = true;
            marks.pulsesMeet = detail == MarkDetail_t::ANY && pulsesMeet[position] == ChronoCallCache_t::PULSES_MEET;
            marks.pulseCollisions.clear();
            if (marks.pulsesMeet) marks.pulseCollisions.push_back(e.startDate);
            return;
        }
        // Only the marks the window shows, one per column.
        const MarkColumns_t columns{frame.viewStart, frame.zoom, frame.windowWidth};
        findOverlapMarks(e, events, index, frame.pulseDuration, detail, scratch, marks, &columns);
        if (memo && detail != MarkDetail_t::TICK)
            pulsesMeet[position] = marks.pulsesMeet ? ChronoCallCache_t::PULSES_MEET : ChronoCallCache_t::PULSES_APART;
    }

    void keep(const ChronoCall_t& call) {
        if (drawnLater.insert(call)) kept.push_back(call);
    }

    // Whether the tick of the event whose calls are in `draw`, or one of its collision lines, could show: a call
    // that a later call draws again cannot. With detail ANY every pulse start of e lies on one column, the only
    // place of its collision lines.
    bool tickCouldShow() {
        return !drawnLater.contains(lineCall(draw.tickX, draw.tickTop, draw.tickX, draw.tickBottom, draw.colour));
    }
    bool collisionLinesCouldShow(const EventInfo_t& e, MarkDetail_t detail) {
        if (detail == MarkDetail_t::ALL) return true;
        const int64_t x = timeToX(e.startDate, frame.viewStart, frame.zoom);
        if (x < 0 || x >= frame.windowWidth) return false;
        const int32_t column = static_cast<int32_t>(x);
        return !drawnLater.contains(lineCall(column, collisionLineTop, column, collisionLineBottom, draw.colour));
    }

    const ChronoFrame_t& frame;
    const std::vector<EventInfo_t>& events;
    const EventIndex_t& index;
    std::vector<uint8_t>& pulsesMeet;
    const int64_t pulseWidth;  // pixels: the width of one pulse box, at least 1
    const OverlapMarks_t noMarks{};
    OverlapMarks_t marks;
    OverlapScratch_t scratch;
    EventDraw_t draw;
    CallsByPixels drawnLater;
    std::vector<ChronoCall_t> kept;  // from the last call of the frame back to its first
};

// The rows of the transmitters during one frame: a table by node identifier when the identifiers are small and
// the frame has many events, the map otherwise.
class TransmitterRows {
public:
    TransmitterRows(const std::map<int32_t, int32_t>& rowByNodeId, size_t events) : rowByNodeId(rowByNodeId) {
        if (rowByNodeId.empty() || events < rowByNodeId.size()) return;
        const int32_t lowest = rowByNodeId.begin()->first, highest = rowByNodeId.rbegin()->first;
        // Filling the table must cost less than the lookups it saves.
        if (lowest < 0 || highest >= denseLimit || static_cast<size_t>(highest) > 8 * events) return;
        byId.assign(static_cast<size_t>(highest) + 1, 0);  // a node without a row is drawn on row 0
        for (const auto& entry : rowByNodeId) byId[static_cast<size_t>(entry.first)] = entry.second;
    }
    int32_t operator()(int32_t transmitterId) const {
        if (byId.empty()) return rowOfTransmitter(rowByNodeId, transmitterId);
        return transmitterId >= 0 && static_cast<size_t>(transmitterId) < byId.size()
                   ? byId[static_cast<size_t>(transmitterId)]
                   : 0;
    }

private:
    static constexpr int32_t denseLimit = 1 << 20;  // identifiers, so at most 4 MiB of table
    const std::map<int32_t, int32_t>& rowByNodeId;
    std::vector<int32_t> byId;
};

}  // namespace

namespace {

// Adds the events visible[from] to visible[to - 1], from the last back to the first, and by kept call the place
// in `visible` of its event.
void gatherRangeBackwards(FrameCalls& gathered, const ChronoData_t& data, const std::vector<uint32_t>& visible,
                          size_t from, size_t to, const TransmitterRows& rows, int32_t shade,
                          std::vector<uint32_t>& visibleIndex) {
    for (size_t j = to; j-- > from;) {
        const EventInfo_t& e = data.vectEventInfo[visible[j]];
        gathered.addEventBackwards(visible[j], rows(e.transmitterId), shadeAfter(shade, j));
        visibleIndex.resize(gathered.keptBackwards().size(), static_cast<uint32_t>(j));
    }
}

// The calls of the frame from its last back to its first, and by call the place in `visible` of its event;
// `pulsesMeet` (by position in the event vector, or empty) is what frames found out of meeting pulses, looked
// up and completed. From `twoThreadEvents` visible events on, the earlier half is gathered on a second thread
// against its own later calls only, at the same time as the later half; of its calls, those that the later half
// hides are then left out, which leaves the pixels of one gathering over all the events.
// Both threads write into `pulsesMeet`, without a lock: each reads and writes only the places of its own half's
// events, which are not the other half's (the visible positions are all different), and the vector is not
// resized meanwhile. Different elements of a vector of bytes are different memory locations, so the two never
// touch the same one; the join orders the second thread's writes before anything later reads them. The data
// itself is only read.
void gatherFrameCallsBackwards(const ChronoData_t& data, const std::vector<uint32_t>& visible, int32_t shade,
                               const ChronoFrame_t& frame, size_t twoThreadEvents, std::vector<uint8_t>& pulsesMeet,
                               std::vector<ChronoCall_t>& calls, std::vector<uint32_t>& visibleIndex) {
    const TransmitterRows rows(data.verticalPositionByNodeIdMap, visible.size());
    const size_t split = visible.size() >= std::max<size_t>(twoThreadEvents, 2) ? visible.size() / 2 : 0;
    std::optional<FrameCalls> earlier;
    std::vector<uint32_t> earlierIndex;
    std::thread earlierThread;
    if (split > 0) {
        earlier.emplace(frame, data.vectEventInfo, data.eventIndex, pulsesMeet);
        earlierThread =
            std::thread([&] { gatherRangeBackwards(*earlier, data, visible, 0, split, rows, shade, earlierIndex); });
    }
    FrameCalls later(frame, data.vectEventInfo, data.eventIndex, pulsesMeet);
    gatherRangeBackwards(later, data, visible, split, visible.size(), rows, shade, visibleIndex);
    calls = std::move(later.keptBackwards());
    if (split == 0) return;
    earlierThread.join();
    const std::vector<ChronoCall_t>& earlierCalls = earlier->keptBackwards();
    for (size_t k = 0; k < earlierCalls.size(); k++) {
        if (later.hidesEarlier(earlierCalls[k])) continue;
        calls.push_back(earlierCalls[k]);
        visibleIndex.push_back(earlierIndex[k]);
    }
}

bool sameFrame(const ChronoFrame_t& a, const ChronoFrame_t& b) {
    return a.viewStart == b.viewStart && a.viewEnd == b.viewEnd && a.duration == b.duration &&
           std::memcmp(&a.zoom, &b.zoom, sizeof a.zoom) == 0 && a.pulseDuration == b.pulseDuration &&
           a.windowWidth == b.windowWidth && a.showCollisions == b.showCollisions && a.firstRow == b.firstRow;
}

// The memo of meeting pulses started again, all unknown, unless it describes the data's event vector: the one the
// cache's calls were last gathered over, of as many events.
void startPulseMemoFor(ChronoCallCache_t& cache, const ChronoData_t& data) {
    const size_t count = data.vectEventInfo.size();
    if (cache.events == data.vectEventInfo.data() && cache.eventCount == count && cache.pulsesMeet.size() == count)
        return;
    cache.pulsesMeet.assign(count, ChronoCallCache_t::PULSES_UNKNOWN);
}

bool cacheHolds(const ChronoCallCache_t& cache, const ChronoData_t& data, const std::vector<uint32_t>& visible,
                const ChronoFrame_t& frame) {
    return cache.valid && sameFrame(cache.frame, frame) && cache.events == data.vectEventInfo.data() &&
           cache.eventCount == data.vectEventInfo.size() && cache.rowCount == data.verticalPositionByNodeIdMap.size() &&
           cache.visible == visible;
}

}  // namespace

std::vector<ChronoCall_t> chronoFrameCallsBackwards(const ChronoData_t& data, const std::vector<uint32_t>& visible,
                                                    int32_t shade, const ChronoFrame_t& frame, size_t twoThreadEvents) {
    std::vector<ChronoCall_t> calls;
    std::vector<uint32_t> visibleIndex;
    std::vector<uint8_t> nothingKept;
    gatherFrameCallsBackwards(data, visible, shade, frame, twoThreadEvents, nothingKept, calls, visibleIndex);
    return calls;
}

const std::vector<ChronoCall_t>& cachedFrameCallsBackwards(const ChronoData_t& data,
                                                           const std::vector<uint32_t>& visible, int32_t shade,
                                                           const ChronoFrame_t& frame, ChronoCallCache_t& cache) {
    if (cacheHolds(cache, data, visible, frame)) {
        for (size_t k = 0; k < cache.callsBackwards.size(); k++)
            cache.callsBackwards[k].colour = eventColour(cache.kinds[k], shadeAfter(shade, cache.visibleIndex[k]));
        return cache.callsBackwards;
    }
    cache.valid = false;
    cache.visibleIndex.clear();
    startPulseMemoFor(cache, data);
    gatherFrameCallsBackwards(data, visible, shade, frame, cache.twoThreadEvents, cache.pulsesMeet,
                              cache.callsBackwards, cache.visibleIndex);
    cache.kinds.resize(cache.visibleIndex.size());
    for (size_t k = 0; k < cache.visibleIndex.size(); k++)
        cache.kinds[k] = data.vectEventInfo[visible[cache.visibleIndex[k]]].type;
    cache.frame = frame;
    cache.events = data.vectEventInfo.data();
    cache.eventCount = data.vectEventInfo.size();
    cache.rowCount = data.verticalPositionByNodeIdMap.size();
    cache.visible = visible;
    cache.valid = true;
    return cache.callsBackwards;
}

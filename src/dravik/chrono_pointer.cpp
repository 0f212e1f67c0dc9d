// Hit testing, packet texts, the hover panel's place, the rings of an outlined packet and the time windows of the
// mouse in the chronogram, computed from the frame, the data and the values given. No state; readPacketItems moves
// the reader it is given and prints the reader's messages.
#include "dravik/chrono_pointer.h"

#include <algorithm>
#include <sstream>

#include "dravik/chrono_ruler.h"
#include "dravik/map_overlays.h"
#include "dravik/prompt.h"
#include "dravik/prompt_window.h"
#include "dravik/time_text.h"

// ============================================================================================================
// Hit test
// ============================================================================================================

PacketBox_t packetBox(const EventInfo_t& e, int32_t row, const ChronoFrame_t& frame) {
    // A box comes from the same time-to-pixel mapping as the frame, so packetAtPixel and
    // packetOutlines agree on where an event lies. Positions are 64-bit and added with saturation
    // because an event far outside a narrow time window can land far beyond the 32-bit pixel
    // range.
    const int64_t x = timeToX(e.startDate, frame.viewStart, frame.zoom);
    const int64_t end = saturatingAdd(x, spanWidth(e.startDate, e.endDate, frame.zoom));
    const int32_t top = rowTop(row, frame.firstRow) + packetOutlineTop;
    const int64_t left = std::min(x, end);
    // An end before the start swaps the edges, and a span of no width still gets one pixel to hit:
    // x 50 and end 40 give [40, 50), x 50 and end 50 give [50, 51).
    return PacketBox_t{left, std::max({x, end, saturatingAdd(left, 1)}), top, top + packetOutlineHeight};
}

std::optional<uint32_t> packetAtPixel(const ChronoData_t& data, const std::vector<uint32_t>& visible,
                                      const ChronoFrame_t& frame, int32_t windowHeight, int32_t x, int32_t y) {
    // The ruler covers whatever rows reach under it, so a pixel there must not find a packet
    // hidden behind the strip.
    if (x < 0 || x >= frame.windowWidth || y < 0 || y >= rulerTop(windowHeight)) return std::nullopt;
    // Walking backwards makes the first match the topmost packet. The test comes before the
    // decrement, so the unsigned index does not wrap and an empty list skips the loop.
    for (size_t j = visible.size(); j-- > 0;) {
        const EventInfo_t& e = data.vectEventInfo[visible[j]];
        const PacketBox_t box =
            packetBox(e, rowOfTransmitter(data.verticalPositionByNodeIdMap, e.transmitterId), frame);
        // Right and bottom edges are excluded, so two boxes that meet at x = 50 do not both claim
        // that pixel.
        if (x >= box.left && x < box.right && y >= box.top && y < box.bottom) return visible[j];
    }
    return std::nullopt;
}

// ============================================================================================================
// Outlined packet
// ============================================================================================================

std::optional<PacketId_t> packetOfEvent(const ChronoData_t& data, uint32_t position) {
    // The packets list may be empty or shorter than the events, hence the bounds check; an event
    // inside it can still hold no packet.
    return position < data.packets.size() ? data.packets[position] : std::nullopt;
}

std::vector<SDL_Rect> packetOutlines(const ChronoData_t& data, const std::vector<uint32_t>& visible,
                                     const ChronoFrame_t& frame, PacketId_t packet) {
    std::vector<SDL_Rect> rings;
    const int64_t lowest = -packetRingThickness;
    const int64_t highest = static_cast<int64_t>(frame.windowWidth) + packetRingThickness;
    for (uint32_t p : visible) {
        // An empty optional compares unequal to a packet, so events without flow and seqno are
        // skipped here. Negating == asks no more of PacketId_t than an equality operator.
        if (!(packetOfEvent(data, p) == packet)) continue;
        const EventInfo_t& e = data.vectEventInfo[p];
        const PacketBox_t box =
            packetBox(e, rowOfTransmitter(data.verticalPositionByNodeIdMap, e.transmitterId), frame);
        const int64_t left = saturatingAdd(box.left, -packetRingThickness);
        const int64_t right = saturatingAdd(box.right, packetRingThickness);
        const int32_t top = box.top - packetRingThickness;
        // The ring's top equals its row's top edge, so a negative value means a row scrolled off
        // above. Rows below the window are not filtered here.
        if (top < 0 || right <= 0 || left >= frame.windowWidth) continue;
        // Clamping must precede the casts to 32 bits below. With a window of 800 pixels, a ring
        // from -5002 to 5002 becomes -2 to 802: its vertical sides, 2 pixels thick, fall just
        // outside the window, while the top and bottom sides still cross it.
        const int64_t from = std::max(left, lowest), to = std::min(right, highest);
        rings.push_back(SDL_Rect{static_cast<int32_t>(from), top, static_cast<int32_t>(to - from),
                                 box.bottom + packetRingThickness - top});
    }
    return rings;
}

// ============================================================================================================
// Log items
// ============================================================================================================

namespace {

// The items every packet event line has, which the kept event holds.
bool isEventItem(const std::string& key) {
    return key == "time" || key == "nodeID" || key == "transmitterID" || key == "beta" || key == "size";
}

// The value of the current line's item as the log writes it.
std::string itemText(LogOutput& reader, const LogItem& item) {
    switch (item.type) {
        case LogItem::INT32: return std::to_string(reader.getLogItemIntValue(item.key));
        case LogItem::INT64: return std::to_string(reader.getLogItemLongValue(item.key));
        case LogItem::STRING: return reader.getLogItemStringValue(item.key);
        case LogItem::BOOLEAN: return reader.getLogItemBooleanValue(item.key) ? "1" : "0";
        // Every other type is read as a double. The stream's default format adds no padding, so
        // 0.5 stays "0.5" where std::to_string would give "0.500000".
        default: {
            std::ostringstream text;
            text << reader.getLogItemDoubleValue(item.key);
            return text.str();
        }
    }
}

}  // namespace

std::vector<PacketItem_t> readPacketItems(LogOutput& reader, long lineStart) {
    std::vector<PacketItem_t> items;
    // With no open file or a negative offset the reader is left untouched and no messages are
    // printed.
    if (reader.outputFile == nullptr || lineStart < 0) return items;
    // The old position is not restored; whoever goes on reading with this reader must set its
    // position again.
    reader.setFilePos(lineStart);
    // The line has to be read before its format and values are asked for, since itemText takes the
    // values from the reader's current line. Text is copied into the items at once, so they
    // outlast the next read.
    if (reader.readNextLine() == LogOutput::DATA && reader.lineFormat() != nullptr)
        for (const auto& item : reader.lineFormat()->vectorItems)
            if (!isEventItem(item->key)) items.push_back({item->key, itemText(reader, *item)});
    // Messages are printed also when the line gave no items.
    printLogMessages(reader);
    return items;
}

PacketDetails_t packetDetails(const ChronoData_t& data, LogOutput& events, uint32_t position, int32_t nodeId) {
    // The position is not checked here, so it must be a valid index into vectEventInfo. The event
    // is copied, and the details do not depend on the data afterwards.
    PacketDetails_t details{data.vectEventInfo[position], nodeId, {}};
    if (position < data.lineStarts.size()) details.items = readPacketItems(events, data.lineStarts[position]);
    return details;
}

// ============================================================================================================
// Texts
// ============================================================================================================

const char* packetKindWord(EventKind_t kind) {
    switch (kind) {
        case EventKind_t::SEND: return "send";
        case EventKind_t::RECEPTION: return "reception";
        case EventKind_t::COLLISION: return "collision";
        case EventKind_t::IGNORED: return "ignored";
        default: return "event";
    }
}

namespace {

// A time as "<human> (<fs> fs)".
std::string bothUnits(simulationTime_t time) { return humanTime(time) + " (" + std::to_string(time) + " fs)"; }

// The packet's duration, fs: end minus start, wrapping as the start was computed.
simulationTime_t durationOf(const EventInfo_t& e) {
    // Unsigned subtraction wraps where a signed one would be undefined on overflow. Dates 2900 and
    // 6000 give 3100; an end before the start gives a negative duration.
    return static_cast<simulationTime_t>(static_cast<uint64_t>(e.endDate) - static_cast<uint64_t>(e.startDate));
}

}  // namespace

std::string packetConsoleLine(const PacketDetails_t& details) {
    const EventInfo_t& e = details.event;
    std::ostringstream line;
    line << "packet " << packetKindWord(e.type) << " node " << details.nodeId << " transmitter " << e.transmitterId
         << " start " << bothUnits(e.startDate) << " end " << bothUnits(e.endDate) << " size " << e.size
         << " bits beta " << e.beta << " duration " << bothUnits(durationOf(e));
    // Items follow the fixed fields, so the fields before them keep their order whatever the line
    // format declares.
    for (const PacketItem_t& item : details.items) line << " " << item.key << " " << item.value;
    return line.str();
}

std::vector<std::string> packetPanelLines(const PacketDetails_t& details) {
    const EventInfo_t& e = details.event;
    // The kind word is made a std::string first because two C strings cannot be joined with +.
    std::vector<std::string> lines = {std::string(packetKindWord(e.type)) + " at node " +
                                          std::to_string(details.nodeId) + " from transmitter " +
                                          std::to_string(e.transmitterId),
                                      "start " + bothUnits(e.startDate) + ", end " + bothUnits(e.endDate),
                                      "duration " + bothUnits(durationOf(e)) + ", size " + std::to_string(e.size) +
                                          " bits, beta " + std::to_string(e.beta)};
    const size_t perLine = 4;
    for (size_t i = 0; i < details.items.size(); i++) {
        const std::string text = details.items[i].key + " " + details.items[i].value;
        // Item 0 opens a new line, so the three fixed lines are never extended. Six items give two
        // more lines, one of four and one of two, five in all.
        if (i % perLine == 0)
            lines.push_back(text);
        else
            lines.back() += ", " + text;
    }
    return lines;
}

SDL_Rect packetPanelPlacement(int32_t windowHeight, int32_t textWidth, size_t lineCount) {
    const int32_t margin = 8;
    const int32_t height = static_cast<int32_t>(lineCount) * overlayLineHeight + 2 * margin;
    // Only the band's y is used, so the width passed is 0. The bottom edge stays on the band and
    // more lines move the top edge up.
    const int32_t bottom = promptBand(0, rulerTop(windowHeight)).y;
    return SDL_Rect{margin, bottom - height, textWidth + 2 * margin, height};
}

// ============================================================================================================
// Time windows of the mouse
// ============================================================================================================

namespace {

// The window of width `zoomed.stepDuration` whose time at x is that of `view`.
ChronoView_t keptAt(const ChronoView_t& view, const ChronoView_t& zoomed, int32_t x, int32_t windowWidth) {
    // The window width must be positive, as it divides here.
    const double fraction = static_cast<double>(x) / static_cast<double>(windowWidth);
    const double change = static_cast<double>(view.stepDuration) - static_cast<double>(zoomed.stepDuration);
    // The width difference is positive when zooming in and negative when zooming out. Start 1000,
    // width 1000, new width 800 and x 400 of 800 give 1000 + 0.5 x 200 = 1100; the time at x is
    // 1500 before and after.
    return {saturatingAdd(view.currentTime, saturatingTrunc(fraction * change)), zoomed.stepDuration};
}

}  // namespace

ChronoView_t zoomedInAbout(const ChronoView_t& view, int32_t x, int32_t windowWidth) {
    // Only the width of zoomedIn is used; its start, which keeps the middle of the window in
    // place, is replaced by the one for x.
    return keptAt(view, zoomedIn(view), x, windowWidth);
}

ChronoView_t zoomedOutAbout(const ChronoView_t& view, int32_t x, int32_t windowWidth) {
    // Start 1000, width 800 and x 200 of 800 widen to 1000 with the start at 950, so the time at x
    // remains 1200.
    return keptAt(view, zoomedOut(view), x, windowWidth);
}

ChronoView_t draggedView(const ChronoView_t& atPress, int32_t dx, int32_t windowWidth) {
    // Each result is computed from the window at the press, so dx must be the whole distance since
    // then, and truncation does not add up over a drag. With width 1000 in 800 pixels, dx 80 moves
    // the start back by 100 fs.
    const double shift = static_cast<double>(dx) * static_cast<double>(atPress.stepDuration) / windowWidth;
    return {saturatingAdd(atPress.currentTime, saturatingTrunc(-shift)), atPress.stepDuration};
}

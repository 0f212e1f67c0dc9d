// The chronogram under the mouse: which packet is drawn on top at a window pixel, the items of its log line read
// again from the events log, the texts that describe it (the console line of a click and the lines of the hover
// panel) and the panel's place, the rings that outline a clicked packet's events on every row, and the time windows
// of a wheel zoom about the cursor and of a drag. Plain functions of the frame, the data and the values given; only
// readPacketItems moves the reader it is given.
#ifndef DRAVIK_CHRONO_POINTER_H
#define DRAVIK_CHRONO_POINTER_H

#include <SDL2/SDL.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dravik/chronogram.h"
#include "log.h"

// The outline of an event on its row, as drawn: from this many pixels below the row's top edge, this tall.
const int32_t packetOutlineTop = 2, packetOutlineHeight = 16;

// The pixels [left, right) x [top, bottom) of an event's outline on `row` in `frame`: from the x of its start
// date over the width of its span (either way round), at least one pixel wide; not cut to the window.
struct PacketBox_t {
    int64_t left, right;
    int32_t top, bottom;
};
PacketBox_t packetBox(const EventInfo_t& e, int32_t row, const ChronoFrame_t& frame);

// The position in data.vectEventInfo of the packet whose outline holds pixel (x, y), among the visible events of
// the frame (`visible`, in drawing order): the one drawn last wins. None on empty space, outside the window, and
// on the time ruler at the bottom of a window `windowHeight` pixels tall, which is drawn over the rows.
std::optional<uint32_t> packetAtPixel(const ChronoData_t& data, const std::vector<uint32_t>& visible,
                                      const ChronoFrame_t& frame, int32_t windowHeight, int32_t x, int32_t y);

// The packet of the event at `position` of `data`: none when its line has no flow and seqno, or when the data
// holds no packets.
std::optional<PacketId_t> packetOfEvent(const ChronoData_t& data, uint32_t position);

// A clicked packet is outlined on every row by a ring this many pixels thick, just outside the outline of each of
// its events, in a colour that no packet, label or ruler has.
const int32_t packetRingThickness = 2;
const SDL_Color packetRingColour = {255, 0, 255, 255};
// The rings of the visible events of the frame (`visible`, in drawing order) that belong to `packet`, in that
// order: each the outer edge of a ring around the event's packetBox, packetRingThickness pixels wide on every
// side, so from the row's top edge to 20 pixels below it, inside the row. Cut to a band packetRingThickness pixels
// beyond both sides of the window, so that the place of every side inside the window stays and a cut side does not
// show; the rings of rows scrolled off above the window and of events right or left of it are left out.
std::vector<SDL_Rect> packetOutlines(const ChronoData_t& data, const std::vector<uint32_t>& visible,
                                     const ChronoFrame_t& frame, PacketId_t packet);

// One item of a packet's log line that the kept event does not hold: its key and its value as text.
struct PacketItem_t {
    std::string key, value;
};
// The items of the data line that starts at `lineStart` (bytes), in the order its line format declares them,
// without those every packet event has (time, nodeID, transmitterID, beta, size). None when there is no data
// line with a format there.
std::vector<PacketItem_t> readPacketItems(LogOutput& reader, long lineStart);

// What is told of one packet: the kept event, the node that saw it, and the other items of its line.
struct PacketDetails_t {
    EventInfo_t event;
    int32_t nodeId;
    std::vector<PacketItem_t> items;
};
// The details of the event at `position` of `data`, seen by node `nodeId`, with the other items of its line read
// again from `events` (none when the data holds no line starts).
PacketDetails_t packetDetails(const ChronoData_t& data, LogOutput& events, uint32_t position, int32_t nodeId);
// The word of a packet event kind: "send", "reception", "collision", "ignored".
const char* packetKindWord(EventKind_t kind);
// The console line of a clicked packet:
// "packet send node 2 transmitter 2 start 2.900 ps (2900 fs) end 6.000 ps (6000 fs) size 4 bits beta 10
//  duration 3.100 ps (3100 fs) pktType 0 flow 2 seqno 1", the other items last, each as "<key> <value>".
std::string packetConsoleLine(const PacketDetails_t& details);
// The lines of the hover panel:
//   "send at node 2 from transmitter 2"
//   "start 2.900 ps (2900 fs), end 6.000 ps (6000 fs)"
//   "duration 3.100 ps (3100 fs), size 4 bits, beta 10"
//   "pktType 0, flow 2, seqno 1, hopCount 0"     the other items, four to a line
std::vector<std::string> packetPanelLines(const PacketDetails_t& details);
// The hover panel of `lineCount` lines whose widest is `textWidth` pixels: an 8-pixel margin around the lines
// (overlayLineHeight pixels each), its left edge 8 pixels from the window's, its bottom edge on the top of the
// prompt band, which lies on the ruler of a window `windowHeight` pixels tall.
SDL_Rect packetPanelPlacement(int32_t windowHeight, int32_t textWidth, size_t lineCount);

// The time window after one wheel notch with the cursor at x (pixels) in a window `windowWidth` pixels wide: the
// width of the zoom keys (zoomedIn, zoomedOut) and the left edge moved by x / windowWidth of the change of
// width, so that the time at x stays there: start + trunc(x / windowWidth x (width - new width)).
ChronoView_t zoomedInAbout(const ChronoView_t& view, int32_t x, int32_t windowWidth);
ChronoView_t zoomedOutAbout(const ChronoView_t& view, int32_t x, int32_t windowWidth);
// The time window `atPress` dragged by dx pixels (rightwards positive) in a window `windowWidth` pixels wide: the
// times follow the cursor, start - trunc(dx x width / windowWidth), the width kept.
ChronoView_t draggedView(const ChronoView_t& atPress, int32_t dx, int32_t windowWidth);

#endif

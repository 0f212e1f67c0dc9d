// The --journeys table: the kinds of journey lines, the packets' table against a count by map over random lines,
// the rows and the summary line, and the real program's CSV and summary on a hand-written log and on a generated
// run given destinations, both checked against a count that the test makes with its own loop over the log's
// lines; an item missing from a line, a last line without its line feed, a fatal error of the reader, the options
// it is refused with, an output over an input and a file that cannot be written.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dravik/packet_journeys.h"
#include "gui_support.h"

namespace {

// ============================================================================================================
// The test's own count
// ============================================================================================================

struct CountedPacket_t {
    // The pair (flow, seqno) is the packet's identity: one seqno may occur in two flows, and both
    // values may be negative.
    int64_t flow = 0, seqno = 0;
    // Tallies of lines, raised by one for each line of the kind, so a node that receives the
    // packet twice adds two to receptions.
    int64_t sends = 0, receptions = 0, collisions = 0, ignored = 0;
    // source and firstSend come from the first send line in the log's order, even if a later line
    // has an earlier time, and mean something only when sends is above 0. last is the largest time
    // among all the packet's journey lines.
    int64_t source = 0, firstSend = 0, last = 0;
    // A set, so that repeated receptions by one node count once; its size is the nodes_reached
    // column.
    std::set<int64_t> nodes;
    // Tells whether a send or a reception has given a hop count yet. The value of hop cannot tell
    // this itself, since 0 and negative hop counts are valid.
    bool hopped = false;
    int64_t hop = 0;
    // Set by the first destination line in the log's order; later ones leave destination and
    // reachedAt as they are. Both are meaningful only while this is true.
    bool reached = false;
    int64_t destination = 0, reachedAt = 0;
};

// The text between `name="` and the next double quote in `line`, or "" without it.
std::string attribute(const std::string& line, const std::string& name) {
    // The leading space makes the name match as a whole word: looking for key does not stop at an
    // attribute whose name merely ends in key.
    const size_t start = line.find(" " + name + "=\"");
    if (start == std::string::npos) return "";
    // start is the position of the space, so the value begins after the space, the name, the
    // equals sign and the opening quote. For id that is 2 + 3 = 5 characters further on.
    const size_t value = start + name.size() + 3;
    // Without a closing quote the count becomes larger than what is left of the line, and substr
    // then returns the rest of it.
    return line.substr(value, line.find('"', value) - value);
}

// The packets of `log`, in the order of their first journey line, counted line by line: header blocks give each
// format's key and items, a data line's fields are read by its format's items, an item that its format lacks
// reads 0.
std::vector<CountedPacket_t> countPackets(const std::string& log) {
    // Both maps are keyed by the identifier's text as the header writes it, which is the same text
    // that opens a data line, so no number is parsed to join the two.
    std::map<std::string, std::string> keyOf;
    std::map<std::string, std::vector<std::string>> itemsOf;
    // The format whose header block was opened last. Item lines do not repeat the identifier, so
    // they are credited to this one.
    std::string declaring;
    // Gives a packet's position in packets. The vector holds the order of first appearance, which
    // the map alone would lose because it sorts by flow and seqno.
    std::map<std::pair<int64_t, int64_t>, size_t> indexOf;
    std::vector<CountedPacket_t> packets;
    for (const std::string& line : splitLines(log)) {
        // rfind with position 0 can match only at the start of the line, which makes it a prefix
        // test.
        if (line.rfind("#<lineFormat", 0) == 0) {
            declaring = attribute(line, "id");
            keyOf[declaring] = attribute(line, "key");
            // A format declared a second time replaces its item list instead of extending it;
            // otherwise the fields of later data lines would be matched to the old items.
            itemsOf[declaring].clear();
        } else if (line.find("<item ") != std::string::npos) {
            itemsOf[declaring].push_back(attribute(line, "key"));
        }
        // Header lines have done their work above and start with #, so what passes this point is a
        // data line.
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string id, field;
        fields >> id;
        std::map<std::string, int64_t> value;
        // Fields are paired with items by position. If the line runs out of fields, the remaining
        // items stay out of value and read 0 below. An undeclared identifier gets an empty item
        // list and an empty key here, so its line is dropped by the test of the key.
        for (const std::string& item : itemsOf[id])
            if (fields >> field) value[item] = std::strtoll(field.c_str(), nullptr, 10);
        const std::string key = keyOf[id];
        // Lines of other formats are dropped before the packet is looked up, so a packet that
        // occurs only in such lines gets no row.
        if (key != "s" && key != "r" && key != "c" && key != "i" && key != "dr") continue;
        const std::pair<int64_t, int64_t> packet{value["flow"], value["seqno"]};
        if (indexOf.count(packet) == 0) {
            indexOf[packet] = packets.size();
            packets.push_back(CountedPacket_t{});
            packets.back().flow = packet.first;
            packets.back().seqno = packet.second;
            // Starting from the first line's own time rather than 0 keeps the maximum right when
            // all the packet's times are negative.
            packets.back().last = value["time"];
        }
        // The reference is taken after the possible push_back, which may move the vector's
        // elements and would leave an earlier reference dangling.
        CountedPacket_t& p = packets[indexOf[packet]];
        p.last = std::max(p.last, value["time"]);
        if (key == "s" || key == "r") {
            // The first hop count is taken as it is and later ones by maximum. With -7 and then -3
            // the result is -3, whereas a maximum started at 0 would give 0.
            p.hop = p.hopped ? std::max(p.hop, value["hopCount"]) : value["hopCount"];
            p.hopped = true;
        }
        // The increment sits behind the test of the key, so it runs for send lines alone, and its
        // old value is 0 just for the first one. The comma joins the two assignments into one
        // statement, so that both depend on the condition.
        if (key == "s" && p.sends++ == 0) p.source = value["nodeID"], p.firstSend = value["time"];
        if (key == "r") p.receptions++, p.nodes.insert(value["nodeID"]);
        if (key == "c") p.collisions++;
        if (key == "i") p.ignored++;
        // Testing reached before setting it makes the first destination line win, even when a
        // later line has a smaller time.
        if (key == "dr" && !p.reached) p.reached = true, p.destination = value["nodeID"], p.reachedAt = value["time"];
    }
    return packets;
}

// An empty column stands for a value that no line gave, which keeps it apart from a real 0 such as
// source node 0.
std::string optional(bool present, int64_t value) { return present ? std::to_string(value) : ""; }

// Writes the complete file as the program is expected to write it, header line included, so the
// tests compare the two texts whole and a difference in order, separators or line ends fails them
// too.
std::string countedTable(const std::vector<CountedPacket_t>& packets) {
    std::string table =
        "flow,seqno,source,first_send_fs,last_event_fs,sends,receptions,collisions,ignored,"
        "nodes_reached,max_hop,destination,destination_reached_fs,latency_fs\n";
    for (const CountedPacket_t& p : packets) {
        const bool sent = p.sends > 0;
        // The latency needs both ends, a send and a destination line, and is left empty if either
        // is missing. It may be negative, because the first send in the log can carry a later time
        // than the destination line.
        table += std::to_string(p.flow) + "," + std::to_string(p.seqno) + "," + optional(sent, p.source) + "," +
                 optional(sent, p.firstSend) + "," + std::to_string(p.last) + "," + std::to_string(p.sends) + "," +
                 std::to_string(p.receptions) + "," + std::to_string(p.collisions) + "," + std::to_string(p.ignored) +
                 "," + std::to_string(p.nodes.size()) + "," + optional(p.hopped, p.hop) + "," +
                 optional(p.reached, p.destination) + "," + optional(p.reached, p.reachedAt) + "," +
                 optional(sent && p.reached, p.reachedAt - p.firstSend) + "\n";
    }
    return table;
}

// The summary line of the packets (more than one): their count, those that reached their destination with their
// share, and the median of the latencies of those that also have a send.
std::string countedSummary(const std::vector<CountedPacket_t>& packets) {
    // Holds fewer values than reached counts when a packet has a destination line but no send:
    // such a packet enters the share but not the median.
    std::vector<int64_t> latencies;
    int64_t reached = 0;
    for (const CountedPacket_t& p : packets) {
        reached += p.reached ? 1 : 0;
        if (p.reached && p.sends > 0) latencies.push_back(p.reachedAt - p.firstSend);
    }
    const std::string line = "journeys: " + std::to_string(packets.size()) + " packets, ";
    // Returns before the median is taken, since without a reached packet there is no latency to
    // index.
    if (reached == 0) return line + "none reached their destination";
    char share[32];
    // The share is rounded to one decimal: 4 of 7 packets give 57.1.
    snprintf(share, sizeof share, "%.1f", 100.0 * static_cast<double>(reached) / static_cast<double>(packets.size()));
    std::sort(latencies.begin(), latencies.end());
    const size_t n = latencies.size();
    // Twice the median is kept in integers, so a half needs no floating point that could lose
    // digits of a large time. For 10, 41, 50 and 1000 it is 41 + 50 = 91; the next line turns that
    // into 45 and adds .5 for the odd remainder. With an odd count the middle value is doubled,
    // and the division gives it back.
    const int64_t twice = n % 2 == 1 ? 2 * latencies[n / 2] : latencies[n / 2 - 1] + latencies[n / 2];
    std::string median = std::to_string(twice / 2) + (twice % 2 != 0 ? ".5" : "");
    // The wording follows the number of reached packets, and the closing remark appears only if
    // some of them have no latency.
    return line + std::to_string(reached) +
           (reached == 1 ? " reached its destination (" : " reached their destination (") + share +
           " %), median latency " + median + " fs" +
           (static_cast<int64_t>(n) < reached ? " (of the " + std::to_string(n) + " with a send)" : "");
}

// ============================================================================================================
// Runs
// ============================================================================================================

std::string lastLine(const std::string& text) {
    // An empty text gives an empty string here, so a test on a run that printed nothing fails in
    // its comparison instead of calling back() on an empty vector.
    const std::vector<std::string> lines = splitLines(text);
    return lines.empty() ? "" : lines.back();
}

// A line of a standard format, with the values the journeys use; the other items hold small fixed values.
struct TestLine_t {
    // Must be a key of standardFormats: logLine looks it up with at(), which throws for any other.
    std::string key;
    int64_t time;
    int node, flow, seqno, hop;
};

// The standard line formats that the test adds to a generated log, by key: identifier, description and items.
struct StandardFormat_t {
    int id;
    const char* description;
    // The order is that of the columns: headerBlock declares the items in it and logLine writes
    // the values in it, so the two agree.
    std::vector<const char*> items;
};
// The dr lines give packets a destination; the rr lines carry a flow and a seqno as well but must
// change nothing in the table, which shows that the program tells the formats apart by key.
const std::map<std::string, StandardFormat_t> standardFormats = {
    {"rr", {4, "routing receive", {"time", "nodeID", "pktType", "flow", "seqno", "coll"}}},
    {"dr", {7, "destination reach", {"time", "nodeID", "pktType", "flow", "seqno", "SLRX", "SLRY", "SLRZ"}}},
};

// Produces the block that countPackets reads back: an opening line with identifier and key, one
// line per item, and a closing line. An item's key also serves as its label.
std::string headerBlock(int id, const std::string& key, const std::string& description,
                        const std::vector<const char*>& items) {
    std::string block =
        "#<lineFormat id=\"" + std::to_string(id) + "\" key=\"" + key + "\" description=\"" + description + "\">\n";
    // The time is declared with 64 bits and the other items with 32, since times are held as
    // int64_t and the other values as int.
    for (const char* item : items)
        block += std::string("#    <item type=\"") + (std::string(item) == "time" ? "Integer 64" : "Integer 32") +
                 "\" key=\"" + item + "\">" + item + "</item>\n";
    return block + "#</lineFormat>\n";
}

// The data line of `line` in `format`, its format's header block first when `declared` does not hold its key yet.
std::string logLine(const TestLine_t& line, std::set<std::string>& declared) {
    const StandardFormat_t& format = standardFormats.at(line.key);
    std::string text;
    // insert reports true just the first time a key is seen, so the header block comes directly
    // before the first data line that needs it. The caller must pass the same set for the whole
    // log, or the block would be repeated.
    if (declared.insert(line.key).second) text = headerBlock(format.id, line.key, format.description, format.items);
    text += std::to_string(format.id);
    // Values are chosen by item name and written in the format's order. An item that the journeys
    // do not use, such as pktType or SLRX, gets the filler 1.
    for (const std::string item : format.items) {
        const int64_t value = item == "time"       ? line.time
                              : item == "nodeID"   ? line.node
                              : item == "flow"     ? line.flow
                              : item == "seqno"    ? line.seqno
                              : item == "hopCount" ? line.hop
                                                   : 1;
        text += " " + std::to_string(value);
    }
    return text + "\n";
}

// The events log of the sample run made by the generator, with a destination reached 7 fs after the first
// reception of every third packet, a second one after the second reception of every sixth packet, and a routing
// receive line after every tenth send (the generator writes formats 0 to 3 only).
std::string withDestinations(const std::string& log) {
    std::string text;
    // Lives as long as the whole log is being rewritten, so each added format is declared once.
    std::set<std::string> declared;
    std::map<std::pair<int, int>, int> receptions;
    int sends = 0;
    for (const std::string& line : splitLines(log)) {
        // The original line is copied before anything is added, so an added line follows the line
        // that caused it and the generator's own lines keep their order.
        text += line + "\n";
        if (line.empty() || line[0] == '#') continue;
        std::istringstream in(line);
        // The first six fields are read alike for all data lines. After them a send line has
        // pktType before flow and seqno, while a reception line goes straight on to flow and
        // seqno, hence the two separate reads below.
        long long id, time, node, transmitter, beta, size, pktType, flow, seqno;
        in >> id >> time >> node >> transmitter >> beta >> size;
        // The order of the conditions matters: the further fields are taken from the stream for
        // format 0 alone, and a send is counted once they have been read. The count runs over all
        // packets, so sends 10, 20, 30 and so on get the extra line.
        if (id == 0 && in >> pktType >> flow >> seqno && ++sends % 10 == 0)
            text += logLine(
                {"rr", time + 3, static_cast<int>(node), static_cast<int>(flow), static_cast<int>(seqno), 0}, declared);
        // For a format other than 1 the first condition ends the test, so nothing more is read
        // from its line.
        if (id != 1 || !(in >> flow >> seqno)) continue;
        const int count = ++receptions[{static_cast<int>(flow), static_cast<int>(seqno)}];
        // Seqno 3 gets a destination after its first reception, seqno 6 after its first and its
        // second, seqno 4 none. The run thus has reached and unreached packets, and some with a
        // second destination line that must be disregarded.
        if ((count == 1 && seqno % 3 == 0) || (count == 2 && seqno % 6 == 0))
            text += logLine(
                {"dr", time + 7, static_cast<int>(node), static_cast<int>(flow), static_cast<int>(seqno), 0}, declared);
    }
    return text;
}

// The generator is built in the tools folder beside the viewer's binary.
std::string generatorPath() {
    const std::string viewer = DRAVIK_BINARY;
    return viewer.substr(0, viewer.rfind('/')) + "/tools/make_sample_run";
}

}  // namespace

// ============================================================================================================
// The table
// ============================================================================================================

TEST(JourneyKinds, TheSendReceptionCollisionIgnoredAndDestinationReachFormatsAndNoOthers) {
    // Besides real keys the list has near misses: drr begins like dr, S differs from s in case
    // alone, and the empty key matches nothing. They fail if the comparison is by prefix or
    // ignores case.
    const std::vector<std::pair<std::string, JourneyKind_t>> cases = {
        {"s", JourneyKind_t::SEND},    {"r", JourneyKind_t::RECEPTION},    {"c", JourneyKind_t::COLLISION},
        {"i", JourneyKind_t::IGNORED}, {"dr", JourneyKind_t::DESTINATION}, {"rr", JourneyKind_t::OTHER},
        {"rs", JourneyKind_t::OTHER},  {"mt", JourneyKind_t::OTHER},       {"br", JourneyKind_t::OTHER},
        {"hr", JourneyKind_t::OTHER},  {"t", JourneyKind_t::OTHER},        {"d", JourneyKind_t::OTHER},
        {"drr", JourneyKind_t::OTHER}, {"", JourneyKind_t::OTHER},         {"S", JourneyKind_t::OTHER},
    };
    for (const auto& [key, kind] : cases) EXPECT_EQ(journeyKindOfKey(key), kind) << key;
}

// Feeds the lines of one packet to the table and compares the row's exact text, so that an empty
// column and a 0 are told apart.
TEST(JourneyRows, ARowHoldsTheFieldsOfItsLinesAndLeavesEmptyWhatNoLineGave) {
    const JourneyKind_t S = JourneyKind_t::SEND, R = JourneyKind_t::RECEPTION, C = JourneyKind_t::COLLISION,
                        I = JourneyKind_t::IGNORED, D = JourneyKind_t::DESTINATION;
    struct Case_t {
        const char* what;
        // The values of a line are, in order, kind, flow, seqno, time, node and hop count.
        std::vector<JourneyLine_t> lines;  // of one packet
        std::string row;
    };
    // Worked example, the destination before its send: the send at 900 and the reach at 850 give a
    // latency of 850 - 900 = -50, and the last event is 900, the larger time, although its line
    // comes first. The 64-bit extremes give 2^64 - 1, which an int64_t subtraction could not hold.
    const std::vector<Case_t> cases = {
        {"a send alone", {{S, 4, 9, 300, 2, 0}}, "4,9,2,300,300,1,0,0,0,0,0,,,\n"},
        {"the first send in the log, not the earliest",
         {{S, 1, 1, 500, 7, 1}, {S, 1, 1, 200, 8, 3}, {I, 1, 1, 900, 2, 0}},
         "1,1,7,500,900,2,0,0,1,0,3,,,\n"},
        {"a collision alone: no hop count", {{C, -2, -5, 80, 3, 0}}, "-2,-5,,,80,0,0,1,0,0,,,,\n"},
        {"the largest of negative hop counts",
         {{R, 0, 0, 10, 1, -7}, {R, 0, 0, 20, 2, -3}},
         "0,0,,,20,0,2,0,0,2,-3,,,\n"},
        {"a destination without a send: no latency",
         {{R, 3, 3, 40, 1, 2}, {D, 3, 3, 50, 1, 0}},
         "3,3,,,50,0,1,0,0,1,2,1,50,\n"},
        {"the first of two destination reaches",
         {{S, 5, 0, 100, 0, 0}, {D, 5, 0, 700, 4, 0}, {D, 5, 0, 400, 6, 0}},
         "5,0,0,100,700,1,0,0,0,0,0,4,700,600\n"},
        {"a destination reached before its send in time",
         {{S, 6, 1, 900, 0, 0}, {D, 6, 1, 850, 3, 0}},
         "6,1,0,900,900,1,0,0,0,0,0,3,850,-50\n"},
        {"a latency beyond 64 bits",
         {{S, 7, 7, INT64_MIN, 0, 0}, {D, 7, 7, INT64_MAX, 1, 0}},
         "7,7,0,-9223372036854775808,9223372036854775807,1,0,0,0,0,0,1,9223372036854775807,18446744073709551615\n"},
        {"the extreme flows and seqnos",
         {{I, INT32_MIN, INT32_MAX, -1, INT32_MIN, 0}},
         "-2147483648,2147483647,,,-1,0,0,0,1,0,,,,\n"},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.what);
        PacketJourneys_t journeys;
        for (const JourneyLine_t& line : c.lines) journeys.add(line);
        // Asserted before journeys[0] is read; a second entry would mean that lines of one packet
        // had been split.
        ASSERT_EQ(journeys.size(), 1u);
        std::string row;
        appendJourneyRow(row, journeys[0]);
        EXPECT_EQ(row, c.row);
    }
}

// Receptions of more distinct nodes than a packet's record keeps, each node twice, and lines of another packet
// between them.
TEST(JourneyRows, DistinctNodesAreCountedOnceBeyondThoseThatTheRecordKeeps) {
    PacketJourneys_t journeys;
    // Five nodes more than the record has room for, so the count must go on correctly past that
    // limit. The second round repeats every node, both those within the limit and those beyond it,
    // and must add receptions but no nodes.
    const int nodes = inlineReceivers + 5;
    for (int round = 0; round < 2; round++)
        for (int n = 0; n < nodes; n++) {
            journeys.add({JourneyKind_t::RECEPTION, 1, 2, 100 + n, 40 + n, 1});
            // The other packet is received by node 40 alone, which is also the first node of
            // packet (1, 2). Its count of 1 shows that the nodes are kept apart by packet even
            // with the lines interleaved.
            journeys.add({JourneyKind_t::RECEPTION, 2, 1, 100 + n, 40, 1});
        }
    ASSERT_EQ(journeys.size(), 2u);
    EXPECT_EQ(journeys[0].receptions, 2u * nodes);
    EXPECT_EQ(journeys[0].nodesReached, static_cast<uint32_t>(nodes));
    EXPECT_EQ(journeys[1].receptions, 2u * nodes);
    EXPECT_EQ(journeys[1].nodesReached, 1u);
}

// Thousands of packets of dense and scattered seqnos, negative flows among them, against a count by std::map in the
// order of their first line.
TEST(PacketJourneysTable, ManyPacketsMatchACountByMapInTheOrderOfTheirFirstLine) {
    // The seed is fixed and the generator's sequence is set by the C++ standard, so a failure
    // comes back with the same lines on the next run.
    std::mt19937 random(17);
    std::vector<JourneyLine_t> lines;
    for (int k = 0; k < 60000; k++) {
        // The remainder is 0 to 6, so flows run from -3 to 3.
        const int flow = static_cast<int>(random() % 7) - 3;
        const bool dense = random() % 2 == 0;
        // Dense seqnos repeat often below 3000 and so gather many lines per packet; scattered ones
        // take the full 32 bits, negative values included, and mostly give packets of a single
        // line.
        const int seqno = dense ? static_cast<int>(random() % 3000) : static_cast<int>(random());
        const JourneyKind_t kind = static_cast<JourneyKind_t>(random() % 5);
        // Values in braces are evaluated from left to right, so the draws fall to the same fields
        // everywhere. Hop counts run from -2 to 9, which exercises the maximum of negative values.
        lines.push_back({kind, flow, seqno, static_cast<int64_t>(random() % 100000), static_cast<int>(random() % 40),
                         static_cast<int>(random() % 12) - 2});
    }
    PacketJourneys_t journeys;
    std::map<std::pair<int, int>, size_t> indexOf;
    std::vector<CountedPacket_t> expected;
    for (const JourneyLine_t& line : lines) {
        journeys.add(line);
        const std::pair<int, int> key{line.flow, line.seqno};
        // emplace stores the index only for a new packet, and expected.size() is then the place
        // that the push_back fills. For a known packet nothing is inserted and the old index
        // stays.
        if (indexOf.emplace(key, expected.size()).second) {
            expected.push_back(CountedPacket_t{});
            expected.back().flow = line.flow, expected.back().seqno = line.seqno, expected.back().last = line.time;
        }
        CountedPacket_t& p = expected[indexOf[key]];
        p.last = std::max(p.last, line.time);
        if (line.kind == JourneyKind_t::SEND || line.kind == JourneyKind_t::RECEPTION) {
            p.hop = p.hopped ? std::max<int64_t>(p.hop, line.hopCount) : line.hopCount;
            p.hopped = true;
        }
        if (line.kind == JourneyKind_t::SEND && p.sends++ == 0) p.source = line.node, p.firstSend = line.time;
        if (line.kind == JourneyKind_t::RECEPTION) p.receptions++, p.nodes.insert(line.node);
        if (line.kind == JourneyKind_t::COLLISION) p.collisions++;
        if (line.kind == JourneyKind_t::IGNORED) p.ignored++;
        if (line.kind == JourneyKind_t::DESTINATION && !p.reached)
            p.reached = true, p.destination = line.node, p.reachedAt = line.time;
    }
    // The sizes must agree before the loop, which indexes both containers with the same i.
    ASSERT_EQ(journeys.size(), expected.size());
    // Checks the test's own input: about half of the 60000 lines draw a scattered seqno, so far
    // more than 20000 packets are expected. A change of the draws that left few packets would no
    // longer load the table.
    EXPECT_GT(expected.size(), 20000u);
    for (size_t i = 0; i < expected.size(); i++) {
        const PacketJourney_t& j = journeys[i];
        const CountedPacket_t& p = expected[i];
        SCOPED_TRACE(i);
        ASSERT_EQ(j.flow, p.flow);
        ASSERT_EQ(j.seqno, p.seqno);
        EXPECT_EQ(j.lastEvent, p.last);
        EXPECT_EQ(j.sends, p.sends);
        EXPECT_EQ(j.receptions, p.receptions);
        EXPECT_EQ(j.collisions, p.collisions);
        EXPECT_EQ(j.ignored, p.ignored);
        EXPECT_EQ(j.nodesReached, p.nodes.size());
        // The source and the first send are compared only if a send gave them; the same holds for
        // the hop count and the destination below. What the record has in such a field otherwise
        // is not part of the check.
        if (p.sends > 0) {
            EXPECT_EQ(j.source, p.source);
            EXPECT_EQ(j.firstSend, p.firstSend);
        }
        if (p.hopped) {
            EXPECT_EQ(j.maxHop, p.hop);
        }
        EXPECT_EQ(j.reached, p.reached);
        if (p.reached) {
            EXPECT_EQ(j.destination, p.destination);
            EXPECT_EQ(j.destinationReached, p.reachedAt);
        }
    }
}

// ============================================================================================================
// The summary line
// ============================================================================================================

TEST(JourneySummary, CountsThePacketsThoseThatReachedTheirDestinationAndTheMedianOfTheirLatencies) {
    const JourneyKind_t S = JourneyKind_t::SEND, D = JourneyKind_t::DESTINATION, R = JourneyKind_t::RECEPTION;
    struct Case_t {
        const char* what;
        std::vector<JourneyLine_t> lines;
        std::string line;
    };
    // Worked examples: latencies 10, 41, 50 and 1000 have the middle pair 41 and 50, whose mean is
    // 45.5; -1 and 0 give -0.5, where the sign must survive although the whole part is 0; 1 of 6
    // packets is 16.7 %. In the case of the rounded share the destination line precedes its send,
    // and the latency still counts.
    const std::vector<Case_t> cases = {
        {"no packet", {}, "journeys: 0 packets, none reached their destination"},
        {"packets that did not reach",
         {{S, 1, 1, 0, 0, 0}, {R, 1, 2, 5, 3, 1}},
         "journeys: 2 packets, none reached their destination"},
        {"one packet",
         {{S, 1, 1, 100, 0, 0}, {D, 1, 1, 350, 2, 0}},
         "journeys: 1 packet, 1 reached its destination (100.0 %), median latency 250 fs"},
        {"an odd count: the middle latency",
         {{S, 1, 1, 0, 0, 0},
          {S, 1, 2, 0, 0, 0},
          {S, 1, 3, 0, 0, 0},
          {S, 1, 4, 0, 0, 0},
          {D, 1, 3, 900, 1, 0},
          {D, 1, 1, 10, 1, 0},
          {D, 1, 2, 40, 1, 0}},
         "journeys: 4 packets, 3 reached their destination (75.0 %), median latency 40 fs"},
        {"an even count: the mean of the middle two",
         {{S, 1, 1, 0, 0, 0},
          {S, 1, 2, 0, 0, 0},
          {S, 1, 3, 0, 0, 0},
          {S, 1, 4, 0, 0, 0},
          {D, 1, 4, 1000, 1, 0},
          {D, 1, 1, 10, 1, 0},
          {D, 1, 2, 41, 1, 0},
          {D, 1, 3, 50, 1, 0}},
         "journeys: 4 packets, 4 reached their destination (100.0 %), median latency 45.5 fs"},
        {"negative latencies",
         {{S, 1, 1, 100, 0, 0}, {S, 1, 2, 100, 0, 0}, {D, 1, 1, 99, 1, 0}, {D, 1, 2, 100, 1, 0}},
         "journeys: 2 packets, 2 reached their destination (100.0 %), median latency -0.5 fs"},
        {"a share rounded to a tenth",
         {{D, 1, 1, 5, 1, 0},
          {S, 1, 1, 0, 0, 0},
          {S, 1, 2, 0, 0, 0},
          {S, 1, 3, 0, 0, 0},
          {S, 1, 4, 0, 0, 0},
          {S, 1, 5, 0, 0, 0},
          {S, 1, 6, 0, 0, 0}},
         "journeys: 6 packets, 1 reached its destination (16.7 %), median latency 5 fs"},
        {"some destinations without a send",
         {{D, 2, 1, 5, 1, 0}, {S, 2, 2, 10, 0, 0}, {D, 2, 2, 30, 1, 0}, {D, 2, 3, 70, 1, 0}},
         "journeys: 3 packets, 3 reached their destination (100.0 %), median latency 20 fs (of the 1 with a send)"},
        {"no destination with a send",
         {{D, 2, 1, 5, 1, 0}, {R, 2, 2, 10, 0, 0}},
         "journeys: 2 packets, 1 reached its destination (50.0 %), no latency: none of them has a send"},
        {"latencies beyond 64 bits",
         {{S, 1, 1, INT64_MIN, 0, 0}, {D, 1, 1, INT64_MAX, 1, 0}},
         "journeys: 1 packet, 1 reached its destination (100.0 %), median latency 18446744073709551615 fs"},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.what);
        PacketJourneys_t journeys;
        for (const JourneyLine_t& line : c.lines) journeys.add(line);
        // Goes through both steps, the summary of the table and its text, so a wrong median and a
        // wrong wording both show up here.
        EXPECT_EQ(journeySummaryLine(summarizeJourneys(journeys)), c.line);
    }
}

// The cast to __int128 comes before the multiplication and the shift, so both are done in 128
// bits. The third value is 4 * (2^63 - 1) + 3 = 2^65 - 1, and the last is -2^100; neither fits in
// 64 bits.
TEST(JourneySummary, LargeValuesHaveTheirExactDecimalText) {
    const std::vector<std::pair<__int128, std::string>> cases = {
        {0, "0"},
        {-1, "-1"},
        {static_cast<__int128>(INT64_MAX) * 4 + 3, "36893488147419103231"},
        {-(static_cast<__int128>(1) << 100), "-1267650600228229401496703205376"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(int128Text(value), text);
}

// ============================================================================================================
// The real program
// ============================================================================================================

TEST(JourneysFile, AHandWrittenLogGivesTheRowsWorkedOutByHandAndByTheTestsOwnCount) {
    const std::string out = makeTempDir() + "/journeys.csv";
    const ProcessResult_t r = runDravikWithoutDisplay({"-D", fixturePath("journeys"), "--journeys", out});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string table = readFile(out);
    // Packet (1, 0): two receptions by node 2 and routing lines between its own; (2, 5): two sends interleaved with
    // the lines of (1, 0); (3, 7): no send; (4, 1): a collision alone; (5, -1) and (2, 0): one seqno in two flows,
    // and (0, 1) after (1, 0); (9, 9) appears only in a routing line.
    EXPECT_EQ(table,
              "flow,seqno,source,first_send_fs,last_event_fs,sends,receptions,collisions,ignored,nodes_reached,max_hop,"
              "destination,destination_reached_fs,latency_fs\n"
              "1,0,0,1000,1900,1,3,1,0,2,2,2,1650,650\n"
              "2,5,3,1550,2400,2,1,0,1,1,3,,,\n"
              "3,7,,,2200,0,1,0,0,1,4,4,2200,\n"
              "4,1,,,2300,0,0,1,0,0,,,,\n"
              "5,-1,1,2500,3500,1,0,0,0,0,0,0,3500,1000\n"
              "2,0,5,2600,2700,1,0,0,0,0,0,1,2700,100\n"
              "0,1,,,2800,0,1,0,0,1,5,,,\n");
    // The same table is checked a second time against countPackets, which ties the test's own
    // count to rows worked out by hand; the tests on generated logs rely on that count alone.
    const std::vector<CountedPacket_t> counted = countPackets(readFile(fixturePath("journeys/events.log")));
    EXPECT_EQ(table, countedTable(counted));
    // Packets (1, 0), (3, 7), (5, -1) and (2, 0) are reached, 4 of 7 or 57.1 %. Packet (3, 7) has
    // no send, which leaves the latencies 100, 650 and 1000 with the median 650.
    EXPECT_EQ(
        lastLine(r.out),
        "journeys: 7 packets, 4 reached their destination (57.1 %), median latency 650 fs (of the 3 with a send)");
    EXPECT_EQ(lastLine(r.out), countedSummary(counted));
    EXPECT_EQ(r.out.find("loadStep"), std::string::npos);
}

TEST(JourneysFile, AGeneratedRunGivenDestinationsMatchesTheTestsOwnCount) {
    const std::string dir = makeTempDir() + "/run";
    const ProcessResult_t made = runProgram(generatorPath(), {dir, "120", "1500", "3"});
    ASSERT_EQ(made.status, 0) << made.err;
    const std::string log = withDestinations(readFile(dir + "/events.log"));
    // The enlarged log replaces the generator's before the program runs, so the program and
    // countPackets read the same text.
    writeFile(dir + "/events.log", log);
    const std::string out = makeTempDir() + "/journeys.csv";
    const ProcessResult_t r = runDravikWithoutDisplay({"-D", dir, "--journeys", out});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<CountedPacket_t> counted = countPackets(log);
    // The added lines belong to packets already in the log, so their number must still be the 1500
    // asked of the generator.
    EXPECT_EQ(counted.size(), 1500u);
    EXPECT_EQ(readFile(out), countedTable(counted));
    EXPECT_EQ(lastLine(r.out), countedSummary(counted));
    // Makes sure that the added destinations took effect. Without any, both summaries would agree
    // on none reached and the comparison above would prove little.
    EXPECT_NE(lastLine(r.out).find("median latency"), std::string::npos) << r.out;
}

// Runs of flows of several sizes and seeds, with their routing lines, as the generator writes them.
TEST(JourneysFile, GeneratedRunsOfFlowsMatchTheTestsOwnCount) {
    struct Case_t {
        std::string nodes, flows, packets, seed;
    };
    const std::vector<Case_t> cases = {
        {"200", "3", "1", "1"}, {"50", "2", "7", "2"}, {"600", "5", "2", "8"}, {"150", "1", "9", "-4"}};
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.nodes + " nodes, " + c.flows + " flows, " + c.packets + " packets, seed " + c.seed);
        const std::string dir = makeTempDir() + "/run";
        const ProcessResult_t made = runProgram(generatorPath(), {"--flows", c.flows, dir, c.nodes, c.packets, c.seed});
        ASSERT_EQ(made.status, 0) << made.err;
        const std::string out = makeTempDir() + "/journeys.csv";
        const ProcessResult_t r = runDravikWithoutDisplay({"-D", dir, "--journeys", out});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        const std::vector<CountedPacket_t> counted = countPackets(readFile(dir + "/events.log"));
        // The packet argument counts per flow: 2 flows of 7 packets give 14 packets in the log.
        EXPECT_EQ(counted.size(), std::stoul(c.flows) * std::stoul(c.packets));
        EXPECT_EQ(readFile(out), countedTable(counted));
        EXPECT_EQ(lastLine(r.out), countedSummary(counted));
    }
}

TEST(JourneysFile, AnItemMissingFromALineIsReportedAndReadAsZero) {
    const std::string dir = makeTempDir();
    // A send format without hop counts, a destination format without nodes, and a line of an undeclared format.
    const std::string events = headerBlock(0, "s", "packet sent", {"time", "nodeID", "flow", "seqno"}) +
                               "0 100 3 1 1\n" + headerBlock(7, "dr", "destination reach", {"time", "flow", "seqno"}) +
                               "7 180 1 1\n42 190 3 1 1\n";
    writeFixtureRun(dir, "journeys", events);
    const std::string out = makeTempDir() + "/journeys.csv";
    const ProcessResult_t r = runDravikWithoutDisplay({"-D", dir, "--journeys", out});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(out), countedTable(countPackets(events)));
    // The send without a hop count still counts as one of value 0, so max_hop is 0 and not empty;
    // the destination without a node reads node 0. The latency is 180 - 100 = 80.
    EXPECT_EQ(splitLines(readFile(out)).at(1), "1,1,3,100,180,1,0,0,0,0,0,0,180,80");
    // One message for the missing item of each of the first two lines, and two for the line of
    // format 42. The dr format lacks hopCount as well, yet no message is expected for that, since
    // a destination line does not use it.
    EXPECT_EQ(r.err,
              "*** ERROR *** Current line of log file does not have a hopCount item\n"
              "*** ERROR *** Current line of log file does not have a nodeID item\n"
              "*** ERROR *** Unknown log format (42) while reading log file\n"
              "*** ERROR *** Current line of log file has no format information\n");
}

// The events log cut inside its last line: the table of the log without that line, and one warning.
TEST(JourneysFile, ALogCutInsideItsLastLineGivesTheTableOfTheLogWithoutIt) {
    const std::string log = readFile(fixturePath("journeys/events.log"));
    const std::string dir = makeTempDir(), table = makeTempDir() + "/journeys.csv";
    // Each call rewrites the events log in the same folder and writes the same table file, so a
    // table must be read before the next call. The status is checked with EXPECT because gtest's
    // ASSERT returns without a value, which a lambda returning a result does not allow.
    const auto run = [&](const std::string& events) {
        writeFixtureRun(dir, "journeys", events);
        const ProcessResult_t r = runDravikWithoutDisplay({"-D", dir, "--journeys", table});
        EXPECT_EQ(r.status, 0) << r.err;
        return r;
    };
    for (const CutLog_t& c : logsCutInTheirLastLine(log)) {
        SCOPED_TRACE(c.where);
        const ProcessResult_t trimmed = run(c.trimmed);
        // Kept as a copy, because the run on the cut log writes over the file.
        const std::string trimmedRows = readFile(table);
        EXPECT_EQ(trimmedRows, countedTable(countPackets(c.trimmed)));
        const ProcessResult_t cut = run(c.cut);
        EXPECT_EQ(readFile(table), trimmedRows);
        EXPECT_EQ(cut.out, trimmed.out);
        // The warning comes first and the rest of the errors is that of the trimmed log, so the
        // unfinished line causes no message beyond the one warning.
        EXPECT_EQ(cut.err, unfinishedLineWarning(c.trimmed.size()) + trimmed.err);
    }
}

TEST(JourneysFile, IsRefusedWithTheOtherOutputsMadeWithoutAWindowAndWithFollow) {
    // One path for all the cases: the check at the end of the loop would also catch a file left by
    // an earlier case.
    const std::string csv = makeTempDir() + "/j.csv";
    struct Case_t {
        std::vector<std::string> options;
        std::string err;
    };
    const std::vector<Case_t> cases = {
        {{"--stats", makeTempDir() + "/s.csv"},
         "*** ERROR *** --journeys and --stats cannot be given together: run the program once for each\n"},
        {{"--export", makeTempDir()},
         "*** ERROR *** --journeys and --export cannot be given together: run the program once for each\n"},
        {{"--follow"},
         "*** ERROR *** --follow cannot be given with --journeys: they read the events log once, as it stands, and "
         "stop\n"},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.options.front());
        std::vector<std::string> args{"-D", fixturePath("journeys"), "--journeys", csv};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ProcessResult_t r = runDravikWithoutDisplay(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err);
        // The version line is the whole output, so the refusal comes before the program reports
        // anything about the run.
        EXPECT_EQ(r.out, "Dravik 0.9.5+\n");
        EXPECT_EQ(access(csv.c_str(), F_OK), -1);
    }
}

// A --journeys file that names one of the run's inputs, by its own name or through a link, is refused before
// anything of the run is read, and the input is left as it was.
TEST(JourneysFile, AFileThatIsOneOfTheRunsInputsIsRefusedAndTheInputKept) {
    const std::string dir = makeTempDir();
    writeFixtureRun(dir, "journeys", readFile(fixturePath("journeys/events.log")));
    const std::string elsewhere = makeTempDir();
    // The link has another name in another folder, so comparing the paths as text would not show
    // that it leads to the events log.
    ASSERT_EQ(symlink((dir + "/events.log").c_str(), (elsewhere + "/link.csv").c_str()), 0);
    struct Case_t {
        std::string output, kind, input;
    };
    const std::vector<Case_t> cases = {
        {dir + "/events.log", "events", dir + "/events.log"},
        {elsewhere + "/link.csv", "events", dir + "/events.log"},
        {dir + "/positions.log", "positions", dir + "/positions.log"},
        {dir + "/scenario.xml", "scenario", dir + "/scenario.xml"},
    };
    // Taken once, before the first case; the comparison in each case would reveal a temporary file
    // left beside the inputs.
    const std::vector<std::string> before = directoryNames(dir);
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.output);
        const std::string content = readFile(c.input);
        const ProcessResult_t r = runDravikWithoutDisplay({"-D", dir, "--journeys", c.output});
        EXPECT_EQ(r.status, 1);
        // The message names the output as it was given and the input by its path in the run's
        // folder; for the link these two differ.
        EXPECT_EQ(r.err, "*** ERROR *** --journeys " + c.output + " is the run's " + c.kind + " file " + c.input +
                             ": writing it would replace it\n");
        EXPECT_EQ(r.out.find("Opening events file"), std::string::npos) << r.out;
        EXPECT_EQ(readFile(c.input), content);
        EXPECT_EQ(directoryNames(dir), before);
    }
}

TEST(JourneysFile, AFileThatCannotBeWrittenStopsTheProgramBeforeTheLogIsRead) {
    const std::string place = makeTempDir();
    // The folder named missing does not exist, so opening a file in it fails, which is where the
    // system's text at the end of the expected message comes from.
    const std::string path = place + "/missing/journeys.csv";
    const ProcessResult_t r = runDravikWithoutDisplay({"-D", fixturePath("journeys"), "--journeys", path});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "*** ERROR *** cannot write the journeys file " + path + ": No such file or directory\n");
    // rfind with position 0 returns 0 just when the line begins with the text, so this says that
    // no summary line was printed.
    EXPECT_NE(lastLine(r.out).rfind("journeys:", 0), 0u) << r.out;
    EXPECT_TRUE(directoryNames(place).empty());
}

TEST(JourneysFile, AFatalErrorOfTheLogReaderLeavesNoFileBehind) {
    const std::string dir = makeTempDir(), place = makeTempDir();
    // The faulty format follows a complete and valid log, so the reader has taken in the packets'
    // lines before it stops. Its time item has a type that the reader does not know, and the last
    // line is a data line of that format.
    writeFixtureRun(dir, "journeys",
                    readFile(fixturePath("journeys/events.log")) +
                        "#<lineFormat id=\"20\" key=\"x\" description=\"x\">\n"
                        "#    <item type=\"Integer 99\" key=\"time\">t</item>\n#</lineFormat>\n20 5\n");
    const ProcessResult_t r = runDravikWithoutDisplay({"-D", dir, "--journeys", place + "/journeys.csv"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "*** ERROR: Unknown data type \"Integer 99\"\n");
    EXPECT_NE(lastLine(r.out).rfind("journeys:", 0), 0u) << r.out;
    // The folder must be empty, which rules out a partly written file under a temporary name as
    // well as the table itself.
    EXPECT_TRUE(directoryNames(place).empty());
}

TEST(JourneysFile, IsWrittenUnderATemporaryNameThenRenamedOverAnOlderFile) {
    const std::string place = makeTempDir();
    writeFile(place + "/journeys.csv", "an older table\n");
    const ProcessResult_t r =
        runDravikWithoutDisplay({"-D", fixturePath("journeys"), "--journeys", place + "/journeys.csv"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(place + "/journeys.csv"),
              countedTable(countPackets(readFile(fixturePath("journeys/events.log")))));
    // The older file's name is the only one left in the folder, so the temporary name is gone
    // after the rename.
    EXPECT_EQ(directoryNames(place), std::vector<std::string>{"journeys.csv"});
}

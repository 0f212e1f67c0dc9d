// The --flow and --packet values: their parsing from text (also the prompts' text), and the real program's
// refusal of a malformed value with a message naming the option and status 1, before anything of the run is read.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "packet_id.h"
#include "test_support.h"

namespace {

// Both reasons are compared as whole strings, with what the parsers return and again inside the
// program's error line, so a new wording in the parsers has to be repeated here. The prompt's
// entry shares the flow's reason.
const std::string badFlow = "the flow must be a decimal integer within 32 bits";
const std::string badPacket = "the packet must be FLOW:SEQNO, two decimal integers within 32 bits";

}  // namespace

TEST(FlowValue, AcceptsADecimalIntegerWithin32BitsAndNothingElse) {
    struct Case_t {
        std::string text;
        bool valid;
        int32_t flow;
    };
    // Both 32-bit limits are tried along with the first value beyond each. The value decides, not
    // the length: the long row of zeros ending in 2 is read as 2, and 007 is 7. Blanks are refused
    // here, even around a good number.
    const std::vector<Case_t> cases = {
        {"0", true, 0},
        {"7", true, 7},
        {"007", true, 7},
        {"-3", true, -3},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, INT32_MIN},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"99999999999", false, 0},
        {"000000000000000000002", true, 2},
        {"", false, 0},
        {"-", false, 0},
        {"+1", false, 0},
        {" 1", false, 0},
        {"1 ", false, 0},
        {"1:2", false, 0},
        {"a", false, 0},
        {"0x10", false, 0},
        {"1e3", false, 0},
        {"--1", false, 0},
    };
    for (const Case_t& c : cases) {
        // The quotes make an empty text or an outer blank visible in a failure's trace.
        SCOPED_TRACE("\"" + c.text + "\"");
        const FlowParse_t r = parseFlow(c.text);
        EXPECT_EQ(r.valid, c.valid);
        EXPECT_EQ(r.reason, c.valid ? "" : badFlow);
        // The flow is compared for accepted texts only; this test asks nothing of its value after
        // a refusal.
        if (c.valid) {
            EXPECT_EQ(r.flow, c.flow);
        }
    }
}

TEST(FlowPromptEntry, BlanksAroundAreDroppedNothingLeftClearsTheFilterAndTheRestIsReadAsTheOption) {
    struct Case_t {
        std::string text;
        bool valid;
        std::optional<int32_t> flow;
    };
    // An empty flow has two meanings, told apart by valid: blanks alone are accepted and clear the
    // filter, while "3 4" is refused. Only outer blanks are dropped, so "- 3" fails although
    // "\t-12\t" gives -12.
    const std::vector<Case_t> cases = {
        {"", true, std::nullopt},
        {"   ", true, std::nullopt},
        {" \t ", true, std::nullopt},
        {"3", true, 3},
        {"  3  ", true, 3},
        {"\t-12\t", true, -12},
        {" 2147483647", true, INT32_MAX},
        {"-2147483648 ", true, INT32_MIN},
        {" 2147483648 ", false, std::nullopt},
        {"3 4", false, std::nullopt},
        {" a ", false, std::nullopt},
        {"1:2", false, std::nullopt},
        {"- 3", false, std::nullopt},
        {"+3", false, std::nullopt},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE("\"" + c.text + "\"");
        const FlowEntryParse_t r = parseFlowEntry(c.text);
        EXPECT_EQ(r.valid, c.valid);
        EXPECT_EQ(r.reason, c.valid ? "" : badFlow);
        // Compared for refused texts too: a refusal must carry no flow, not a partly read number
        // such as the 3 of "3 4".
        EXPECT_EQ(r.flow, c.flow);
    }
}

TEST(PacketValue, AcceptsTwoIntegersAroundOneColonAndNothingElse) {
    struct Case_t {
        std::string text;
        bool valid;
        int32_t flow, seqno;
    };
    // Each half has the 32-bit limits to itself, so one half out of range refuses the whole text.
    // Blanks beside the colon are refused as well.
    const std::vector<Case_t> cases = {
        {"1:2", true, 1, 2},
        {"0:0", true, 0, 0},
        {"-1:-2", true, -1, -2},
        {"2147483647:-2147483648", true, INT32_MAX, INT32_MIN},
        {"99999999999:1", false, 0, 0},
        {"1:2147483648", false, 0, 0},
        {"1:", false, 0, 0},
        {":1", false, 0, 0},
        {":", false, 0, 0},
        {"", false, 0, 0},
        {"1", false, 0, 0},
        {"a:b", false, 0, 0},
        {"1:2:3", false, 0, 0},
        {"1 :2", false, 0, 0},
        {"1: 2", false, 0, 0},
        {"1;2", false, 0, 0},
        {"+1:2", false, 0, 0},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE("\"" + c.text + "\"");
        const PacketParse_t r = parsePacket(c.text);
        EXPECT_EQ(r.valid, c.valid);
        EXPECT_EQ(r.reason, c.valid ? "" : badPacket);
        if (!c.valid) continue;
        EXPECT_EQ(r.packet.flow, c.flow);
        EXPECT_EQ(r.packet.seqno, c.seqno);
    }
}

TEST(PacketValue, ItsTextIsReadBackAsTheSamePacket) {
    for (const PacketId_t packet : {PacketId_t{0, 0}, PacketId_t{-5, 12}, PacketId_t{INT32_MIN, INT32_MAX}}) {
        const PacketParse_t r = parsePacket(packetText(packet));
        // Stops the test here, as comparing the packet means nothing once its text is refused.
        ASSERT_TRUE(r.valid) << packetText(packet);
        EXPECT_TRUE(r.packet == packet) << packetText(packet);
    }
    // Pins the exact text, with the flow first and the sign kept on the second number.
    EXPECT_EQ(packetText(PacketId_t{3, -4}), "3:-4");
}

TEST(PacketOptions, AMalformedFlowOrPacketStopsTheProgramWithStatusOneNamingTheOptionBeforeTheRunIsRead) {
    struct Case_t {
        std::string option, value;
    };
    // 4294967296 is 2 to the power 32: cut to 32 bits it would pass as flow 0, so it must be
    // refused before any narrowing. The empty value is passed as an argument of its own.
    const std::vector<Case_t> cases = {
        {"--flow", "a"},     {"--flow", "1:2"},  {"--flow", "4294967296"}, {"--flow", ""},
        {"--packet", "1:"},  {"--packet", "a:b"}, {"--packet", "1:2:3"},   {"--packet", "99999999999:1"},
        {"--packet", "12"},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.option + " " + c.value);
        // The run's directory does not exist: reading anything of it would give another message.
        const ProcessResult_t r = runDravik({"-D", "/nonexistent/run", c.option, c.value});
        EXPECT_EQ(r.status, 1);
        const std::string reason = c.option == "--flow" ? badFlow : badPacket;
        // The whole error output is compared, so a second message would fail the test too. For
        // --flow a the line ends in "(--flow a)".
        EXPECT_EQ(r.err, "*** ERROR *** " + reason + " (" + c.option + " " + c.value + ")\n");
        // The banner is all that standard output may hold; its version text has to change here
        // together with the program's.
        EXPECT_EQ(r.out, "Dravik 0.9.5+\n");
    }
}

TEST(PacketOptions, HelpListsFlowAndPacket) {
    const ProcessResult_t r = runDravik({"--help"});
    EXPECT_EQ(r.status, 0);
    // The entries below are written on one line with single spaces, so they are sought in the
    // unwrapped text; a failure prints the raw output.
    const std::string help = unwrapped(r.out);
    for (const std::string& line :
         {std::string("--flow <F> Count the events of this flow only, in every view and output"),
          std::string("--packet <FLOW:SEQNO> Show the journey of this packet on the map (flow and sequence number)")})
        EXPECT_NE(help.find(line), std::string::npos) << line << "\n" << r.out;
}

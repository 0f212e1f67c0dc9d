// The saved index of an events log: its bytes read back as the summary they were made from, any damaged bytes
// refused without a crash, and the summary through the index equal to a pass over the whole log as it stands: with
// and without an index, after complete lines were appended, after the log was replaced by another of the same size
// and modification time or while its pass ran, with random bytes in the index; the real program from a run
// directory it cannot write (the index kept in the cache directory) and with no place to keep it (one warning);
// every pass over the whole log leaving the index, and a second run through it printing and writing the same.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "dravik/run_index.h"
#include "dravik/totals_file.h"
#include "test_support.h"

namespace {

// A log of `count` packet events with the five items the chronogram reads, of `nodes` nodes, from `seed`.
std::string indexedLog(size_t count, int nodes, unsigned seed, int64_t firstTime = 0) {
    // The same arguments give the same log, so a test can make a log again or get a different one
    // by changing the seed alone.
    std::mt19937 random(seed);
    std::string log;
    const char* keys = "srci";
    // Each format declared right before its first line, as the writer does.
    bool declared[4] = {};
    // Formats are picked at random, so the header blocks end up between the first event lines
    // rather than together at the top. A reader has to take up a new format in the middle of the
    // log.
    auto declare = [&](unsigned id) {
        if (declared[id]) return;
        declared[id] = true;
        log += chronoItemsFormat(id, std::string(1, keys[id]));
    };
    int64_t time = firstTime;
    for (size_t k = 0; k < count; k++) {
        // Steps run from 0 to 1999, so times never go back but neighbouring lines may share one.
        time += static_cast<int64_t>(random() % 2000);
        const unsigned format = static_cast<unsigned>(random() % 4);
        declare(format);
        log += std::to_string(format) + " " + std::to_string(time) + " " + std::to_string(random() % nodes) +
               " " + std::to_string(random() % nodes) + " 100 8\n";
    }
    return log;
}

// The summary of a pass over the whole log, without any index.
RunSummary_t wholePass(const std::string& path) {
    // This is the reference for the other tests: it calls the reader directly, so an index lying
    // beside the log plays no part in the result.
    LogOutput reader;
    reader.open(path);
    RunSummary_t summary;
    EXPECT_TRUE(readRunSummary(reader, summary, SummaryMessages_t::DROPPED));
    return summary;
}

// With a limit of 0 bytes even the short logs of these tests get an index. Messages are dropped as
// in wholePass, so that both ways of reading are compared under the same rule.
SummaryRules_t smallLogsIndexed() {
    SummaryRules_t rules;
    rules.messages = SummaryMessages_t::DROPPED;
    rules.indexedBytes = 0;
    return rules;
}

// One call serves two ends: it returns the summary and, as the tests below check with
// loadRunIndex, leaves an index that matches the log. Some tests call it for the index alone and
// ignore the result.
RunSummary_t throughIndex(const std::string& path) {
    RunSummary_t summary;
    EXPECT_TRUE(summarizeRun(path, summary, smallLogsIndexed()));
    return summary;
}

// Fields are compared one by one, so a field added to the summary has to be added here too or a
// difference in it goes unnoticed. The size checks are ASSERTs because the loops after them index
// both sides; a failed one leaves this function, not the test that called it.
void expectSameSummary(const RunSummary_t& a, const RunSummary_t& b) {
    EXPECT_EQ(a.firstTime, b.firstTime);
    EXPECT_EQ(a.lastTime, b.lastTime);
    EXPECT_EQ(a.bucketsStart, b.bucketsStart);
    EXPECT_EQ(a.bucketWidth, b.bucketWidth);
    EXPECT_EQ(a.packetEvents, b.packetEvents);
    EXPECT_EQ(a.dataLines, b.dataLines);
    EXPECT_EQ(a.readEnd, b.readEnd);
    EXPECT_EQ(a.messagesMet, b.messagesMet);
    ASSERT_EQ(a.levels.size(), b.levels.size());
    for (size_t level = 0; level < a.levels.size(); level++) {
        ASSERT_EQ(a.levels[level].size(), b.levels[level].size());
        for (size_t i = 0; i < a.levels[level].size(); i++)
            EXPECT_TRUE(a.levels[level][i] == b.levels[level][i]) << "level " << level << " bucket " << i;
    }
    ASSERT_EQ(a.nodeTotals.size(), b.nodeTotals.size());
    for (size_t i = 0; i < a.nodeTotals.size(); i++) EXPECT_TRUE(a.nodeTotals[i] == b.nodeTotals[i]) << "node " << i;
    EXPECT_EQ(a.nodeLines.usable, b.nodeLines.usable);
    EXPECT_EQ(a.nodeLines.blockStarts, b.nodeLines.blockStarts);
    EXPECT_EQ(a.nodeLines.blocksByNode, b.nodeLines.blocksByNode);
    ASSERT_EQ(a.nodeLines.transmitters.size(), b.nodeLines.transmitters.size());
    for (size_t i = 0; i < a.nodeLines.transmitters.size(); i++) {
        EXPECT_EQ(a.nodeLines.transmitters[i].firstLine, b.nodeLines.transmitters[i].firstLine);
        EXPECT_EQ(a.nodeLines.transmitters[i].firstNodeId, b.nodeLines.transmitters[i].firstNodeId);
        EXPECT_EQ(a.nodeLines.transmitters[i].otherNodeLine, b.nodeLines.transmitters[i].otherNodeLine);
    }
    EXPECT_EQ(a.packetSpans.usable, b.packetSpans.usable);
    ASSERT_EQ(a.packetSpans.spans.size(), b.packetSpans.spans.size());
    for (size_t i = 0; i < a.packetSpans.spans.size(); i++) {
        EXPECT_EQ(a.packetSpans.spans[i].group, b.packetSpans.spans[i].group) << "span " << i;
        EXPECT_EQ(a.packetSpans.spans[i].firstLine, b.packetSpans.spans[i].firstLine) << "span " << i;
        EXPECT_EQ(a.packetSpans.spans[i].lastLine, b.packetSpans.spans[i].lastLine) << "span " << i;
    }
}

// The file name is the same in every call, so two logs, and the indexes beside them, are kept
// apart by their directories alone.
std::string writtenLog(const std::string& content) {
    const std::string path = makeTempDir() + "/events.log";
    writeFile(path, content);
    return path;
}

}  // namespace

TEST(RunIndexBytes, AreReadBackAsTheSummaryAndTheIdentityTheyWereMadeFrom) {
    const std::string path = writtenLog(indexedLog(30000, 200, 1));
    const RunSummary_t summary = wholePass(path);
    // Every field has a value of its own, so two fields swapped in the bytes would show, and the
    // negative time shows that its sign is kept. None of it describes the real log: the encoder
    // stores the identity it is given.
    const LogIdentity_t identity{123, -456, 7, 8, 9, 10};
    RunSummary_t back;
    LogIdentity_t identityBack;
    ASSERT_TRUE(decodeRunIndex(encodeRunIndex(summary, identity), back, identityBack));
    expectSameSummary(summary, back);
    EXPECT_EQ(identityBack.size, 123);
    EXPECT_EQ(identityBack.modifiedNs, -456);
    EXPECT_EQ(identityBack.device, 7u);
    EXPECT_EQ(identityBack.inode, 8u);
    EXPECT_EQ(identityBack.headHash, 9u);
    EXPECT_EQ(identityBack.tailHash, 10u);
}

TEST(RunIndexBytes, DamagedBytesAreRefusedWhateverTheyAre) {
    const std::string path = writtenLog(indexedLog(3000, 50, 2));
    const std::string good = encodeRunIndex(wholePass(path), LogIdentity_t());
    std::mt19937 random(3);
    RunSummary_t summary;
    LogIdentity_t identity;
    // The step grows with the length: 0, 1, 2 up to 8, then 10, 12, 14, 16, 19 and so on. Cuts are
    // dense near the start and the test still takes few steps over the long rest.
    for (size_t length = 0; length < good.size(); length += 1 + length / 8)
        EXPECT_FALSE(decodeRunIndex(good.substr(0, length), summary, identity)) << "cut at " << length;
    for (int k = 0; k < 2000; k++) {
        std::string bad = good;
        // The mask runs from 1 to 255 and is never 0, so the chosen byte really changes; a mask of
        // 0 would leave good bytes and fail the test.
        bad[random() % bad.size()] ^= static_cast<char>(1 + random() % 255);
        EXPECT_FALSE(decodeRunIndex(bad, summary, identity)) << "flip " << k;
    }
    for (int k = 0; k < 200; k++) {
        std::string noise(random() % 4096, '\0');
        for (char& c : noise) c = static_cast<char>(random());
        // Every second block of noise that is long enough begins with the first 8 bytes of a good
        // index, so that its refusal cannot rest on those bytes alone.
        if (k % 2 == 0 && noise.size() > 8) noise.replace(0, 8, good.substr(0, 8));
        EXPECT_FALSE(decodeRunIndex(noise, summary, identity));
    }
    // One byte too many is refused as well: the content has to end exactly where the bytes do.
    EXPECT_FALSE(decodeRunIndex(good + "x", summary, identity));
    // The undamaged bytes are still accepted at the end, which shows that the refusals above came
    // from the damage, and that results left by failed calls do not disturb a later one.
    EXPECT_TRUE(decodeRunIndex(good, summary, identity));
}

TEST(RunIndexBytes, AnEndOfLinesOutOfRangeIsRefusedBeforeTheOffsetsItBounds) {
    const RunSummary_t good = wholePass(writtenLog(indexedLog(3000, 50, 12)));
    // Without any block offsets there would be nothing for the end to bound, and the cases below
    // would prove little.
    ASSERT_FALSE(good.nodeLines.blockStarts.empty());
    struct Case_t {
        const char* name;
        int64_t readEnd, linesEnd;
    };
    // The rule behind the cases is 0 <= readEnd <= linesEnd. The last case breaks only the second
    // part, by one byte. INT64_MIN stands apart from -5 because subtracting from it overflows.
    for (const Case_t& c : {Case_t{"the least end", INT64_MIN, 0}, Case_t{"a negative end", -5, 0},
                            Case_t{"lines ending before the end", good.readEnd, good.readEnd - 1}}) {
        RunSummary_t bad = good;
        bad.readEnd = c.readEnd;
        bad.linesEnd = c.linesEnd;
        RunSummary_t summary;
        LogIdentity_t identity;
        // The bad values are encoded anew, not patched into finished bytes, so the bytes agree
        // with each other and the refusal has to come from a check of the values themselves.
        EXPECT_FALSE(decodeRunIndex(encodeRunIndex(bad, LogIdentity_t()), summary, identity)) << c.name;
    }
}

TEST(RunIndexBytes, ReadForOneNodeKeepTheBlockListOfThatNodeAloneAndAllTheRest) {
    const std::string path = writtenLog(indexedLog(30000, 200, 5));
    const RunSummary_t summary = wholePass(path);
    const std::string bytes = encodeRunIndex(summary, LogIdentity_t{1, 2, 3, 4, 5, 6});
    // 30000 lines name two nodes each, about 300 mentions for each of the 200 nodes, so the list
    // reaches up to id 199 and id 200 is the first one beyond it.
    ASSERT_EQ(summary.nodeLines.blocksByNode.size(), 200u);
    // The first node, one inside, the last one, and ids that have no list.
    for (int32_t node : {0, 57, 199, 200, -1}) {
        // The lists of the other nodes are emptied but keep their places, so ids still index the
        // vector. For 200 and -1 no id matches and all the lists are emptied, yet decoding has to
        // succeed.
        RunSummary_t expected = summary;
        for (size_t id = 0; id < expected.nodeLines.blocksByNode.size(); id++)
            if (static_cast<int32_t>(id) != node) expected.nodeLines.blocksByNode[id].clear();
        RunSummary_t back;
        LogIdentity_t identity;
        ASSERT_TRUE(decodeRunIndex(bytes, back, identity, node)) << "node " << node;
        expectSameSummary(expected, back);
        EXPECT_EQ(identity.tailHash, 6u);
        // The line ranges worked out from the reduced summary have to equal those from the full
        // one, also for the two ids without a list.
        EXPECT_EQ(nodeLineRanges(back, node), nodeLineRanges(summary, node)) << "node " << node;
    }
    // Makes sure that the case of node 57 compared real blocks and not two empty lists.
    EXPECT_FALSE(summary.nodeLines.blocksByNode[57].empty());
}

TEST(RunIndexBytes, DamagedBytesAreRefusedAlsoWhenReadForOneNode) {
    const std::string path = writtenLog(indexedLog(3000, 50, 6));
    const std::string good = encodeRunIndex(wholePass(path), LogIdentity_t());
    std::mt19937 random(7);
    RunSummary_t summary;
    LogIdentity_t identity;
    for (size_t length = 0; length < good.size(); length += 1 + length / 8)
        EXPECT_FALSE(decodeRunIndex(good.substr(0, length), summary, identity, 3)) << "cut at " << length;
    for (int k = 0; k < 1000; k++) {
        std::string bad = good;
        bad[random() % bad.size()] ^= static_cast<char>(1 + random() % 255);
        // The changed byte may lie in the list of a node that was not asked for. It must be
        // refused all the same, so leaving a list out of the result does not mean leaving it
        // unchecked.
        EXPECT_FALSE(decodeRunIndex(bad, summary, identity, static_cast<int32_t>(random() % 50))) << "flip " << k;
    }
    EXPECT_TRUE(decodeRunIndex(good, summary, identity, 3));
}

TEST(RunIndex, AnIndexLoadedForOneNodeHoldsThatNodesBlocks) {
    const std::string path = writtenLog(indexedLog(20000, 100, 8));
    // This first pass also saves the index that the next call loads.
    const RunSummary_t reference = throughIndex(path);
    RunSummary_t loaded;
    ASSERT_EQ(loadRunIndex(path, loaded, 42), IndexState_t::SAME);
    EXPECT_EQ(loaded.nodeLines.blocksByNode[42], reference.nodeLines.blocksByNode[42]);
    // The list of another node is empty but its place exists, while the totals and the line count
    // checked below stay complete.
    EXPECT_TRUE(loaded.nodeLines.blocksByNode[41].empty());
    EXPECT_EQ(loaded.nodeTotals.size(), reference.nodeTotals.size());
    EXPECT_EQ(loaded.dataLines, reference.dataLines);
}

TEST(RunIndex, TheSummaryIsTheSameWithAndWithoutTheIndexWhichTheFirstPassSaves) {
    const std::string path = writtenLog(indexedLog(20000, 100, 4));
    const RunSummary_t reference = wholePass(path);
    // The log has to be of the usual kind, with usable node lines and no messages met; otherwise
    // the comparisons below would cover less than they seem to.
    EXPECT_TRUE(reference.nodeLines.usable);
    EXPECT_FALSE(reference.messagesMet);
    RunSummary_t unused;
    // Nothing is saved yet: wholePass made a summary without leaving an index.
    EXPECT_EQ(loadRunIndex(path, unused), IndexState_t::NONE);
    // The first call through the index has none to read and saves one; the call at the end of this
    // part gets the same summary with that index in place.
    expectSameSummary(reference, throughIndex(path));
    RunSummary_t loaded;
    ASSERT_EQ(loadRunIndex(path, loaded), IndexState_t::SAME);
    expectSameSummary(reference, loaded);
    expectSameSummary(reference, throughIndex(path));
    // A small log keeps no index.
    const std::string small = writtenLog(indexedLog(20, 5, 4));
    RunSummary_t summary;
    // The default rules are used here instead of smallLogsIndexed, so the usual size limit applies
    // and twenty lines stay below it.
    EXPECT_TRUE(summarizeRun(small, summary));
    EXPECT_EQ(loadRunIndex(small, summary), IndexState_t::NONE);
}

TEST(RunIndex, ALogThatGrewByCompleteLinesHasItsIndexExtended) {
    const std::string whole = indexedLog(30000, 100, 5);
    // Searches for a line feed from the middle on and cuts just after it, so the first part ends
    // with a complete line.
    const size_t cut = whole.find('\n', whole.size() / 2) + 1;
    const std::string path = writtenLog(whole.substr(0, cut));
    throughIndex(path);
    appendFile(path, whole.substr(cut));
    RunSummary_t old;
    // For a log that grew, the load still gives the old summary, whose readEnd tells where the
    // appended part begins.
    ASSERT_EQ(loadRunIndex(path, old), IndexState_t::GREW);
    EXPECT_EQ(old.readEnd, static_cast<int64_t>(cut));
    expectSameSummary(wholePass(path), throughIndex(path));
    RunSummary_t extended;
    // SAME instead of GREW shows that the extended index was saved and not only used for the
    // result.
    EXPECT_EQ(loadRunIndex(path, extended), IndexState_t::SAME);
    // A last line without its line feed is left out, as by a pass over the whole log, until it is complete.
    appendFile(path, "1 999999999999 3 4 100");
    expectSameSummary(wholePass(path), throughIndex(path));
    // Completes the line begun above. The index saved in between must not have counted the part
    // line, or the event would now be lost or counted twice.
    appendFile(path, " 8\n");
    expectSameSummary(wholePass(path), throughIndex(path));
}

TEST(RunIndex, ALogThatGrewFromInsideAHeaderBlockHasItsIndexExtendedFromTheBlocksStart) {
    // Big enough for its index to serve the chronogram and the journeys, a format declared at its end.
    const std::string whole = indexedLog(80000, 20, 5) + chronoItemsFormat(9, "s") + "9 999999999 3 4 100 8\n";
    // Cut after the first item line of the last header block, as its writer may have left it for a while.
    const size_t block = whole.rfind("#<lineFormat");
    // The inner search finds the end of the block's opening line, the outer one the end of the
    // first item line after it. The log is thus cut at a line feed, yet in the middle of a format
    // declaration.
    const size_t cut = whole.find('\n', whole.find('\n', block) + 1) + 1;
    // The limit is checked because this log is meant to be large enough for an index under the
    // program's own limit, not just under the limit of 0 that throughIndex sets.
    ASSERT_GE(cut, static_cast<size_t>(indexedLogBytes));
    const std::string path = writtenLog(whole.substr(0, cut));
    const RunSummary_t first = throughIndex(path);
    // The two ends differ here: linesEnd is behind the last complete line, while readEnd goes back
    // to the start of the unfinished block. The next pass starts at readEnd and so meets the
    // declaration whole; from the cut it would find item lines without their opening line.
    EXPECT_EQ(first.readEnd, static_cast<int64_t>(block));
    EXPECT_EQ(first.linesEnd, static_cast<int64_t>(cut));
    {
        // The index of the log as it stands tells the readers of its node lines all that the whole pass would.
        LogOutput reader;
        reader.open(path);
        RunSummary_t loaded;
        EXPECT_TRUE(loadIndexOfReadLog(path, reader, loaded));
    }
    appendFile(path, whole.substr(cut));
    RunSummary_t old;
    ASSERT_EQ(loadRunIndex(path, old), IndexState_t::GREW);
    const RunSummary_t extended = throughIndex(path);
    EXPECT_FALSE(extended.messagesMet);
    expectSameSummary(wholePass(path), extended);
}

TEST(RunIndex, ALogReplacedWhileItsPassRunsLeavesNoIndexTrustedForTheNewFile) {
    // 600000 lines make the pass last long enough for the log to be replaced while it is still
    // running.
    const std::string path = writtenLog(indexedLog(600000, 100, 9));
    const std::string other = indexedLog(600000, 100, 10);
    SummaryProgress_t progress;
    RunSummary_t summary;
    bool complete = false;
    // The thread writes summary and complete, so they are read only after join; while it runs,
    // this test looks at progress alone.
    std::thread pass([&] { complete = summarizeRun(path, summary, smallLogsIndexed(), &progress); });
    // Once the pass has read its first lines, another log takes the name.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The wait ends when bytes have been read, when the pass is over or after 20 seconds, so a
    // pass that never reports cannot hang the test.
    while (progress.bytesDone == 0 && !progress.done && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    writeFile(path + ".new", other);
    // Renaming moves only the name: a file already open stays the old one, so the pass does not
    // read a mixture of both logs. Writing straight into the log would change the file under the
    // reader.
    ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
    pass.join();
    EXPECT_TRUE(complete);
    RunSummary_t loaded;
    // The pass finished on the old log, but the path now names the new one. An index accepted here
    // would give the old log's numbers for the new file.
    EXPECT_EQ(loadRunIndex(path, loaded), IndexState_t::NONE);
    expectSameSummary(wholePass(path), throughIndex(path));
}

TEST(RunIndex, APassThatOnlyLeavesTheIndexKeepsAnIndexAsItStandsByItsHeaderAndExtendsOneThatGrew) {
    const std::string whole = indexedLog(30000, 100, 6);
    const size_t cut = whole.find('\n', whole.size() / 2) + 1;
    const std::string path = writtenLog(whole.substr(0, cut));
    throughIndex(path);
    SummaryRules_t indexOnly = smallLogsIndexed();
    indexOnly.indexOnly = true;
    // The index as it stands is kept: its bytes are those the first pass wrote.
    const std::string written = readFile(indexPathBeside(path));
    RunSummary_t checked;
    ASSERT_TRUE(summarizeRun(path, checked, indexOnly));
    // A kept index gives no node blocks to the caller: either there are no lists or all of them
    // are empty.
    EXPECT_TRUE(checked.nodeLines.blocksByNode.empty() ||
                std::all_of(checked.nodeLines.blocksByNode.begin(), checked.nodeLines.blocksByNode.end(),
                            [](const auto& blocks) { return blocks.empty(); }));
    EXPECT_EQ(readFile(indexPathBeside(path)), written);
    // Its body is not read: damaged there, it is left to the next pass that reads it, which makes it again.
    std::string damaged = written;
    // A byte in the middle is changed, away from the header at the front, so a check of the header
    // alone still finds the index in order.
    damaged[damaged.size() / 2] ^= 0x55;
    writeFile(indexPathBeside(path), damaged);
    ASSERT_TRUE(summarizeRun(path, checked, indexOnly));
    EXPECT_EQ(readFile(indexPathBeside(path)), damaged);
    // This call needs the body, so it refuses the damaged index, reads the whole log and saves the
    // index again.
    expectSameSummary(wholePass(path), throughIndex(path));
    // Equality with the first bytes also requires that the same log always gives the same index
    // bytes.
    EXPECT_EQ(readFile(indexPathBeside(path)), written);
    // Grown, the index is extended as by a pass that keeps the summary: the same index as the whole log's.
    appendFile(path, whole.substr(cut));
    RunSummary_t extended;
    ASSERT_TRUE(summarizeRun(path, extended, indexOnly));
    RunSummary_t loaded;
    ASSERT_EQ(loadRunIndex(path, loaded), IndexState_t::SAME);
    expectSameSummary(wholePass(path), loaded);
}

TEST(RunIndex, ALogReplacedByAnotherOfTheSameSizeAndTimeHasItsIndexMadeAgain) {
    const std::string first = indexedLog(20000, 100, 6, 1000000);
    std::string other = indexedLog(20000, 100, 7, 1000000);
    // Cut or padded to the same size, with whole lines.
    other = other.substr(0, other.rfind('\n', first.size() - 40) + 1);
    // The cut above leaves at least 39 bytes to fill, so the unsigned subtraction cannot go below
    // zero. The rest becomes one line of spaces ending in a line feed, which makes both logs
    // equally long.
    other += std::string(first.size() - other.size() - 1, ' ') + "\n";
    ASSERT_EQ(first.size(), other.size());
    struct Case_t {
        const char* what;
        bool sameInode;
    };
    for (const Case_t& c : {Case_t{"a new file moved over the log", false}, Case_t{"the log written over", true}}) {
        SCOPED_TRACE(c.what);
        const std::string path = writtenLog(first);
        throughIndex(path);
        struct stat before;
        ASSERT_EQ(stat(path.c_str(), &before), 0);
        // Writing in place keeps the inode; moving a new file over the log changes it. In the
        // first case size, time, device and inode all agree, so among the identity's fields only
        // the hashes of the content are left to tell the logs apart.
        if (c.sameInode) {
            overwriteFileStart(path, other);
        } else {
            writeFile(path + ".new", other);
            ASSERT_EQ(rename((path + ".new").c_str(), path.c_str()), 0);
        }
        // Both times are put back to the nanosecond after the replacement, since writing the new
        // content changed the modification time.
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        RunSummary_t stale;
        EXPECT_EQ(loadRunIndex(path, stale), IndexState_t::NONE);
        expectSameSummary(wholePass(path), throughIndex(path));
    }
}

TEST(RunIndex, RandomBytesInTheIndexAreIgnoredAndTheIndexMadeAgain) {
    const std::string path = writtenLog(indexedLog(20000, 100, 8));
    const RunSummary_t reference = wholePass(path);
    std::mt19937 random(9);
    // Each round writes noise over the good index left by the round before, so the step from
    // refused to made again is tested twenty times with sizes from 0 to 99999 bytes.
    for (int k = 0; k < 20; k++) {
        std::string noise(random() % 100000, '\0');
        for (char& c : noise) c = static_cast<char>(random());
        writeFile(indexPathBeside(path), noise);
        RunSummary_t summary;
        EXPECT_EQ(loadRunIndex(path, summary), IndexState_t::NONE);
        expectSameSummary(reference, throughIndex(path));
        EXPECT_EQ(loadRunIndex(path, summary), IndexState_t::SAME);
    }
}

namespace {

// A run directory of `nodes` nodes whose events log holds `log`, open to every user.
std::string openRun(const std::string& log, int nodes) {
    // The real program applies its own size limit, so a shorter log would leave no index and the
    // tests that use this directory would have nothing to look at.
    EXPECT_GE(log.size(), static_cast<size_t>(indexedLogBytes)) << "a log too short to be indexed";
    const std::string dir = makeTempDir();
    writeMillimetreScenario(dir);
    std::string positions;
    for (int n = 0; n < nodes; n++) positions += std::to_string(n) + " " + std::to_string(n) + " 0 0\n";
    writeFile(dir + "/p-positions.log", positions);
    writeFile(dir + "/p-events.log", log);
    // Others need the rights to read and enter, since the program may run here as uid 65534.
    chmod(dir.c_str(), 0755);
    return dir;
}

// --totals run by a user without the right to write `dir` (root cannot be refused it: the run is then that of the
// user nobody), with XDG_CACHE_HOME set to `cache`.
ProcessResult_t totalsWithoutWriting(const std::string& dir, const std::string& file, const std::string& cache) {
    // The directory stays read-only after the call; a caller that is done with it has to restore
    // 0755 itself.
    chmod(dir.c_str(), 0555);
    std::vector<std::string> command;
    if (geteuid() == 0) command = {"--reuid=65534", "--regid=65534", "--clear-groups"};
    // The display variables are unset so that the run does not depend on the desktop of whoever
    // starts the tests. XDG_CACHE_HOME is set for this one program and not for the test process.
    command.insert(command.end(), {"/usr/bin/env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "SDL_VIDEODRIVER",
                                   "XDG_CACHE_HOME=" + cache, DRAVIK_BINARY, "-D", dir, "--totals", file});
    // Without root the command begins with the program's own path, which runProgram takes
    // separately, so the arguments start one place further on. With root the whole list, user
    // options first, goes to setpriv.
    if (geteuid() != 0) return runProgram("/usr/bin/env", std::vector<std::string>(command.begin() + 1, command.end()));
    return runProgram("/usr/bin/setpriv", command);
}

// The run may write to its directory, so it also leaves an index beside the log; tests that need a
// start without one remove it afterwards.
std::string totalsOf(const std::string& dir) {
    const std::string file = makeTempDir() + "/t.csv";
    const ProcessResult_t r = runDravikWithoutDisplay({"-D", dir, "--totals", file});
    EXPECT_EQ(r.status, 0) << r.err;
    return readFile(file);
}

}  // namespace

TEST(RunIndexPlaces, ARunDirectoryThatCannotBeWrittenHasItsIndexInTheCacheDirectory) {
    if (geteuid() == 0 && access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "no setpriv to run as another user";
    const std::string dir = openRun(indexedLog(80000, 100, 10), 100);
    const std::string reference = totalsOf(dir);
    // The reference run left its index here. If it stayed, the run without write rights could use
    // it and would have no reason to turn to the cache directory.
    remove(indexPathBeside(dir + "/p-events.log").c_str());
    const std::string cache = makeTempDir(), place = makeTempDir();
    // Both directories are opened to everyone because the program may run as another user and has
    // to save the index in one and its result in the other.
    chmod(cache.c_str(), 0777);
    chmod(place.c_str(), 0777);
    const ProcessResult_t first = totalsWithoutWriting(dir, place + "/first.csv", cache);
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(readFile(place + "/first.csv"), reference);
    EXPECT_EQ(first.err.find("*** WARNING *** the index"), std::string::npos) << first.err;
    // Exactly the three files of the scenario: nothing was written beside the log, not even a
    // temporary file left behind.
    EXPECT_EQ(directoryNames(dir), (std::vector<std::string>{"p-events.log", "p-positions.log", "scenario.xml"}));
    ASSERT_EQ(directoryNames(cache), std::vector<std::string>{"dravik"});
    ASSERT_EQ(directoryNames(cache + "/dravik").size(), 1u);
    // The second run starts with the index already in the cache and must write the same totals.
    const ProcessResult_t second = totalsWithoutWriting(dir, place + "/second.csv", cache);
    EXPECT_EQ(readFile(place + "/second.csv"), reference);
    chmod(dir.c_str(), 0755);
}

TEST(RunIndexPlaces, WithNoPlaceToKeepTheIndexTheResultIsTheSameWithOneWarning) {
    if (geteuid() == 0 && access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "no setpriv to run as another user";
    const std::string dir = openRun(indexedLog(80000, 100, 11), 100);
    const std::string reference = totalsOf(dir);
    remove(indexPathBeside(dir + "/p-events.log").c_str());
    const std::string cache = makeTempDir(), place = makeTempDir();
    // The cache directory is closed to writing too, while the place of the result stays open, so
    // only the saving of the index can fail.
    chmod(cache.c_str(), 0555);
    chmod(place.c_str(), 0777);
    const ProcessResult_t r = totalsWithoutWriting(dir, place + "/t.csv", cache);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(place + "/t.csv"), reference);
    const std::string warning = "*** WARNING *** the index of the events log " + dir +
                                "/p-events.log cannot be saved beside it nor in " + cache +
                                "/dravik: every opening reads the whole log\n";
    EXPECT_NE(r.err.find(warning), std::string::npos) << r.err;
    // The first and the last place of the warning are the same, so it appears once. If it were
    // missing, both searches would give npos and still agree; the check before this one rules that
    // out.
    EXPECT_EQ(r.err.find("*** WARNING *** the index"), r.err.rfind("*** WARNING *** the index"));
    EXPECT_TRUE(directoryNames(cache).empty());
    chmod(dir.c_str(), 0755);
}

TEST(RunIndexPlaces, EveryPassOverTheWholeLogLeavesTheIndexAndARunThroughItPrintsAndWritesTheSame) {
    struct Case_t {
        const char* what;
        std::vector<std::string> args;  // after -D DIR; OUT stands for a file or directory of the case's own
        bool leavesIndex;               // the image of --export is not kept waiting for the index
    };
    const std::vector<Case_t> cases = {
        {"--stats", {"--stats", "OUT/s.csv"}, true},
        {"--journeys", {"--journeys", "OUT/j.csv"}, true},
        {"--totals", {"--totals", "OUT/t.csv"}, true},
        {"the chronogram's export", {"--chrono", "3", "--export", "OUT"}, false},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has a run directory of its own, so its first run cannot find the index that an
        // earlier case left.
        const std::string dir = openRun(indexedLog(80000, 100, 12), 100);
        std::vector<std::string> first{"-D", dir}, second{"-D", dir};
        const std::string out1 = makeTempDir(), out2 = makeTempDir();
        for (const std::string& a : c.args) {
            // Only the leading OUT is replaced: OUT/s.csv becomes s.csv inside the directory of
            // this run, and OUT alone becomes the directory itself. The two runs write apart, so
            // the second cannot overwrite what it is compared with.
            first.push_back(a.substr(0, 3) == "OUT" ? out1 + a.substr(3) : a);
            second.push_back(a.substr(0, 3) == "OUT" ? out2 + a.substr(3) : a);
        }
        const ProcessResult_t r1 = runDravikWithoutDisplay(first);
        ASSERT_EQ(r1.status, 0) << r1.err;
        // Where the command itself need not leave an index, a --totals run makes it, so that the
        // second run has one to go through in this case too.
        if (!c.leavesIndex) {
            const ProcessResult_t totals = runDravikWithoutDisplay({"-D", dir, "--totals", makeTempDir() + "/t.csv"});
            EXPECT_EQ(totals.status, 0) << totals.err;
        }
        RunSummary_t summary;
        EXPECT_EQ(loadRunIndex(dir + "/p-events.log", summary), IndexState_t::SAME);
        const ProcessResult_t r2 = runDravikWithoutDisplay(second);
        EXPECT_EQ(r2.status, 0) << r2.err;
        // Output and messages have to match to the letter, so a run through the index may not
        // print anything more or less than the one that made it.
        EXPECT_EQ(r1.out, r2.out);
        EXPECT_EQ(r1.err, r2.err);
        // The names are compared first, so a file written by only one of the runs shows up; the
        // loop then goes by the first run's names and compares the contents.
        EXPECT_EQ(directoryNames(out1), directoryNames(out2));
        for (const std::string& name : directoryNames(out1))
            EXPECT_TRUE(readFile(out1 + "/" + name) == readFile(out2 + "/" + name)) << name;
    }
}

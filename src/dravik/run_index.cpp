// The saved index of an events log: its bytes (a header with the version and the log's identity, the summary's
// numbers as LEB128 numbers, a hash of everything before it at the end), the check of the log's identity, its two
// places, and the summary of a log through its index. Reads and writes files only; the warning of an index that
// no place could hold goes to standard error.
//
// Sections: bytes, identity and places, summary through the index.
#include "dravik/run_index.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>

#include "dravik/output_file.h"

// ============================================================================================================
// Bytes
// ============================================================================================================

namespace {

const char indexMagic[8] = {'D', 'R', 'V', 'K', 'I', 'N', 'D', 'X'};
const uint64_t indexVersion = 3;

// A 64-bit hash of bytes, every output bit depending on every input bit: four lanes of eight bytes at a time, so
// that the multiplications of a lane do not wait for the others'.
uint64_t hashBytes(const char* data, size_t length) {
    uint64_t lanes[4] = {0x9e3779b97f4a7c15ULL ^ length, 0xbf58476d1ce4e5b9ULL, 0x94d049bb133111ebULL,
                         0x2545f4914f6cdd1dULL};
    auto mix = [](uint64_t& h, uint64_t word) {
        h ^= word;
        h *= 0xff51afd7ed558ccdULL;
        h ^= h >> 32;
    };
    size_t i = 0;
    for (; i + 32 <= length; i += 32)
        for (int lane = 0; lane < 4; lane++) {
            uint64_t word;
            memcpy(&word, data + i + 8 * lane, 8);
            mix(lanes[lane], word);
        }
    for (; i + 8 <= length; i += 8) {
        uint64_t word;
        memcpy(&word, data + i, 8);
        mix(lanes[0], word);
    }
    uint64_t last = 0;
    memcpy(&last, data + i, length - i);
    mix(lanes[0], last);
    uint64_t h = lanes[0];
    for (int lane = 1; lane < 4; lane++) mix(h, lanes[lane] * 0xc4ceb9fe1a85ec53ULL);
    h ^= h >> 29;
    h *= 0xc4ceb9fe1a85ec53ULL;
    return h ^ (h >> 32);
}

void putFixed(std::string& out, uint64_t value) {
    for (int i = 0; i < 8; i++) out += static_cast<char>(value >> (8 * i));
}

void putNumber(std::string& out, uint64_t value) {
    while (value >= 0x80) {
        out += static_cast<char>(value | 0x80);
        value >>= 7;
    }
    out += static_cast<char>(value);
}

// A signed number kept small when near 0 either way (zigzag).
void putSigned(std::string& out, int64_t value) {
    putNumber(out, (static_cast<uint64_t>(value) << 1) ^ static_cast<uint64_t>(value >> 63));
}

void putCounts(std::string& out, const KindCounts_t& c) {
    putNumber(out, c.sends);
    putNumber(out, c.receptions);
    putNumber(out, c.collisions);
    putNumber(out, c.ignored);
}

// Reads the numbers back; every read fails, and so every later one, once the bytes run out or a number is too long.
struct IndexCursor_t {
    const unsigned char* at;
    const unsigned char* end;
    bool ok = true;

    uint64_t fixed() {
        if (end - at < 8) return fail();
        uint64_t value = 0;
        for (int i = 0; i < 8; i++) value |= static_cast<uint64_t>(at[i]) << (8 * i);
        at += 8;
        return value;
    }
    uint64_t number() {
        uint64_t value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (at == end) return fail();
            const unsigned char byte = *at++;
            value |= static_cast<uint64_t>(byte & 0x7f) << shift;
            if ((byte & 0x80) == 0) return value;
        }
        return fail();
    }
    int64_t signedNumber() {
        const uint64_t z = number();
        return static_cast<int64_t>((z >> 1) ^ (~(z & 1) + 1));
    }
    // A count of entries of at least `entryBytes` bytes each: never more than the bytes left can hold.
    size_t count(size_t entryBytes) {
        const uint64_t n = number();
        if (!ok || n > static_cast<uint64_t>(end - at) / entryBytes) return static_cast<size_t>(fail());
        return static_cast<size_t>(n);
    }
    KindCounts_t counts() {
        KindCounts_t c;
        c.sends = number();
        c.receptions = number();
        c.collisions = number();
        c.ignored = number();
        return c;
    }
    uint64_t fail() {
        ok = false;
        at = end;
        return 0;
    }
};

void putCountsTable(std::string& out, const std::vector<KindCounts_t>& table) {
    putNumber(out, table.size());
    for (const KindCounts_t& c : table) putCounts(out, c);
}

std::vector<KindCounts_t> countsTable(IndexCursor_t& in, size_t limit) {
    const size_t n = in.count(4);
    std::vector<KindCounts_t> table;
    if (n > limit) {
        in.fail();
        return table;
    }
    table.reserve(n);
    for (size_t i = 0; i < n && in.ok; i++) table.push_back(in.counts());
    return table;
}

void putNodeLines(std::string& out, const NodeLines_t& lines) {
    putNumber(out, lines.blockStarts.size());
    int64_t previous = 0;
    for (int64_t start : lines.blockStarts) {
        putNumber(out, static_cast<uint64_t>(start - previous));
        previous = start;
    }
    putNumber(out, lines.blocksByNode.size());
    for (const std::vector<uint8_t>& list : lines.blocksByNode) {
        putNumber(out, list.size());
        out.append(reinterpret_cast<const char*>(list.data()), list.size());
    }
    putNumber(out, lines.transmitters.size());
    for (const FirstTransmissions_t& t : lines.transmitters) {
        putNumber(out, static_cast<uint64_t>(t.firstLine + 1));
        putSigned(out, t.firstNodeId);
        putNumber(out, static_cast<uint64_t>(t.otherNodeLine + 1));
    }
}

// A line offset + 1 of the file: 0 for none, otherwise an offset before `end`.
int64_t lineOffset(IndexCursor_t& in, int64_t end) {
    const uint64_t plusOne = in.number();
    if (plusOne > static_cast<uint64_t>(end)) in.fail();
    return static_cast<int64_t>(plusOne) - 1;
}

bool readNodeLines(IndexCursor_t& in, NodeLines_t& lines, int64_t readEnd, std::optional<int32_t> onlyNode) {
    const size_t blocks = in.count(1);
    int64_t start = 0;
    for (size_t k = 0; k < blocks && in.ok; k++) {
        const uint64_t step = in.number();
        if ((k > 0 && step == 0) || step >= static_cast<uint64_t>(readEnd - start)) return in.fail();
        start += static_cast<int64_t>(step);
        lines.blockStarts.push_back(start);
    }
    const size_t nodes = in.count(1);
    if (nodes > static_cast<size_t>(nodeIdLimit)) return in.fail();
    lines.blocksByNode.resize(nodes);
    for (size_t id = 0; id < nodes && in.ok; id++) {
        const size_t length = in.count(1);
        // The lists are not checked here: their readers stop at a block that is not after the one before.
        if (!onlyNode || static_cast<size_t>(*onlyNode) == id) lines.blocksByNode[id].assign(in.at, in.at + length);
        in.at += length;
    }
    const size_t transmitters = in.count(3);
    if (transmitters > static_cast<size_t>(nodeIdLimit)) return in.fail();
    lines.transmitters.resize(transmitters);
    for (FirstTransmissions_t& t : lines.transmitters) {
        t.firstLine = lineOffset(in, readEnd);
        const int64_t node = in.signedNumber();
        if (node < INT32_MIN || node > INT32_MAX) return in.fail();
        t.firstNodeId = static_cast<int32_t>(node);
        t.otherNodeLine = lineOffset(in, readEnd);
    }
    return in.ok;
}

// The spans by increasing group: each group as its difference from the one before, then its first line and the
// distance to its last one.
void putPacketSpans(std::string& out, const PacketSpans_t& spans) {
    putNumber(out, spans.usable ? 1 : 0);
    putNumber(out, spans.spans.size());
    uint64_t previous = 0;
    for (const PacketSpan_t& span : spans.spans) {
        putNumber(out, span.group - previous);
        putNumber(out, static_cast<uint64_t>(span.firstLine));
        putNumber(out, static_cast<uint64_t>(span.lastLine - span.firstLine));
        previous = span.group;
    }
}

bool spansFromIndex(IndexCursor_t& in, PacketSpans_t& spans, int64_t readEnd) {
    spans.usable = in.number() == 1;
    const size_t count = in.count(3);
    spans.spans.reserve(count);
    uint64_t group = 0;
    for (size_t i = 0; i < count && in.ok; i++) {
        const uint64_t step = in.number();
        const uint64_t first = in.number();
        const uint64_t length = in.number();
        // Groups strictly increasing, lines within the complete lines read.
        if ((i > 0 && step == 0) || step > UINT64_MAX - group || first >= static_cast<uint64_t>(readEnd) ||
            length >= static_cast<uint64_t>(readEnd) - first)
            return in.fail();
        group += step;
        spans.spans.push_back(PacketSpan_t{group, static_cast<int64_t>(first), static_cast<int64_t>(first + length)});
    }
    return in.ok;
}

// Whether the numbers read make a summary that every reader of it can trust not to lead out of bounds.
bool consistent(const RunSummary_t& s) {
    // A width of 2^52 fs holds the widest span in the finest buckets: a pass never makes a wider one.
    if (s.bucketWidth <= 0 || s.bucketWidth > (int64_t(1) << 52) || (s.bucketWidth & (s.bucketWidth - 1)) != 0 ||
        s.readEnd < 0 || s.dataLines < 0 || s.linesEnd < s.readEnd)
        return false;
    if (s.packetEvents == 0) return s.levels.empty();
    if (s.levels.empty() || s.levels[0].empty() || s.levels[0].size() > finestBucketsCapacity) return false;
    if (s.firstTime > s.lastTime || s.bucketsStart > s.firstTime) return false;
    const uint64_t lastIndex = (static_cast<uint64_t>(s.lastTime) - static_cast<uint64_t>(s.bucketsStart)) /
                               static_cast<uint64_t>(s.bucketWidth);
    return lastIndex + 1 == s.levels[0].size();
}

}  // namespace

std::string encodeRunIndex(const RunSummary_t& s, const LogIdentity_t& identity) {
    std::string out(indexMagic, sizeof indexMagic);
    putFixed(out, indexVersion);
    for (uint64_t value : {static_cast<uint64_t>(identity.size), static_cast<uint64_t>(identity.modifiedNs),
                           identity.device, identity.inode, identity.headHash, identity.tailHash})
        putFixed(out, value);
    for (int64_t value : {s.firstTime, s.lastTime, s.bucketsStart, s.bucketWidth, s.readEnd, s.dataLines, s.linesEnd})
        putSigned(out, value);
    putNumber(out, s.packetEvents);
    putNumber(out, (s.nodeLines.usable ? 1 : 0) | (s.messagesMet ? 2 : 0));
    putCountsTable(out, s.levels.empty() ? std::vector<KindCounts_t>() : s.levels[0]);
    putCountsTable(out, s.nodeTotals);
    putNodeLines(out, s.nodeLines);
    putPacketSpans(out, s.packetSpans);
    out += runIndexHash(out);
    return out;
}

std::string runIndexHash(const std::string& bytes) {
    std::string hash;
    putFixed(hash, hashBytes(bytes.data(), bytes.size()));
    return hash;
}

namespace {

// decodeRunIndex of the `size` bytes at `bytes`.
// The version and the log's identity that follow an index's magic; false for another version or too few bytes.
bool readIndexHead(IndexCursor_t& in, LogIdentity_t& identity) {
    if (in.fixed() != indexVersion) return false;
    identity.size = static_cast<int64_t>(in.fixed());
    identity.modifiedNs = static_cast<int64_t>(in.fixed());
    identity.device = in.fixed();
    identity.inode = in.fixed();
    identity.headHash = in.fixed();
    identity.tailHash = in.fixed();
    return in.ok;
}

bool decodeIndexBytes(const char* bytes, size_t size, RunSummary_t& s, LogIdentity_t& identity,
                      std::optional<int32_t> onlyNode) {
    const size_t headerBytes = sizeof indexMagic + 8 * 7;
    if (size < headerBytes + 8 || memcmp(bytes, indexMagic, sizeof indexMagic) != 0) return false;
    const size_t bodyEnd = size - 8;
    const unsigned char* at = reinterpret_cast<const unsigned char*>(bytes);
    IndexCursor_t in{at + sizeof indexMagic, at + bodyEnd};
    if (!readIndexHead(in, identity)) return false;
    IndexCursor_t sum{at + bodyEnd, at + size};
    if (sum.fixed() != hashBytes(bytes, bodyEnd)) return false;
    s = RunSummary_t();
    for (int64_t* value :
         {&s.firstTime, &s.lastTime, &s.bucketsStart, &s.bucketWidth, &s.readEnd, &s.dataLines, &s.linesEnd})
        *value = in.signedNumber();
    // The offsets read next are bounded by the end of the lines read, which must be one.
    if (!in.ok || s.readEnd < 0 || s.linesEnd < s.readEnd) return false;
    s.packetEvents = in.number();
    const uint64_t flags = in.number();
    s.nodeLines.usable = (flags & 1) != 0;
    s.messagesMet = (flags & 2) != 0;
    std::vector<KindCounts_t> finest = countsTable(in, finestBucketsCapacity);
    if (!finest.empty()) s.levels.push_back(std::move(finest));
    s.nodeTotals = countsTable(in, static_cast<size_t>(nodeIdLimit));
    if (!in.ok || !readNodeLines(in, s.nodeLines, s.readEnd, onlyNode) ||
        !spansFromIndex(in, s.packetSpans, s.readEnd) || in.at != in.end || !consistent(s))
        return false;
    rebuildCoarserLevels(s);
    return true;
}

}  // namespace

bool decodeRunIndex(const std::string& bytes, RunSummary_t& s, LogIdentity_t& identity,
                    std::optional<int32_t> onlyNode) {
    return decodeIndexBytes(bytes.data(), bytes.size(), s, identity, onlyNode);
}

// ============================================================================================================
// Identity and places
// ============================================================================================================

namespace {

const int64_t hashedBytes = 64 << 10;

// The hash of the bytes [from, from + length) of the open file; false when they cannot all be read.
bool hashOfRange(int fd, int64_t from, int64_t length, uint64_t& hash) {
    std::string bytes(static_cast<size_t>(length), '\0');
    int64_t done = 0;
    while (done < length) {
        const ssize_t got = pread(fd, &bytes[static_cast<size_t>(done)], static_cast<size_t>(length - done), from + done);
        if (got <= 0) return false;
        done += got;
    }
    hash = hashBytes(bytes.data(), bytes.size());
    return true;
}

// The identity of the log open as `fd`, of the status `status`, whose summary's complete lines end at `linesEnd`
// (at most its size).
bool identityOfOpened(int fd, const struct stat& status, int64_t linesEnd, LogIdentity_t& identity) {
    if (!S_ISREG(status.st_mode) || linesEnd > status.st_size) return false;
    identity.size = status.st_size;
    identity.modifiedNs = static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    identity.device = status.st_dev;
    identity.inode = status.st_ino;
    return hashOfRange(fd, 0, std::min(hashedBytes, linesEnd), identity.headHash) &&
           hashOfRange(fd, std::max<int64_t>(0, linesEnd - hashedBytes), std::min(hashedBytes, linesEnd),
                       identity.tailHash);
}

// The identity of the log at `path` as it stands.
bool identityOf(const std::string& path, int64_t linesEnd, LogIdentity_t& identity) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat status;
    const bool ok = fstat(fd, &status) == 0 && identityOfOpened(fd, status, linesEnd, identity);
    close(fd);
    return ok;
}

// A file's bytes, read into memory that is not cleared first: an index may weigh megabytes.
struct FileBytes_t {
    std::unique_ptr<char[]> data;
    size_t size = 0;
};

// Reads the file when it is a regular one of at most `limit` bytes.
bool readWholeFile(const std::string& path, int64_t limit, FileBytes_t& bytes) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat status;
    bool ok = fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= limit;
    if (ok) {
        bytes.size = static_cast<size_t>(status.st_size);
        bytes.data.reset(new char[bytes.size]);
        size_t done = 0;
        ssize_t got = 1;
        while (done < bytes.size && (got = read(fd, bytes.data.get() + done, bytes.size - done)) > 0)
            done += static_cast<size_t>(got);
        ok = done == bytes.size;
    }
    close(fd);
    return ok;
}

std::string absolutePath(const std::string& path) {
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return path;
    std::string result(resolved);
    free(resolved);
    return result;
}

std::string cacheDirectory() {
    const char* xdg = getenv("XDG_CACHE_HOME");
    if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/dravik";
    const char* home = getenv("HOME");
    if (home != nullptr && home[0] == '/') return std::string(home) + "/.cache/dravik";
    return std::string();
}

// Loads the index at `indexPath` if it is one of the log at `logPath`, as it stands or grown since.
// Whether the log still is the one `recorded` identifies, read up to `readEnd`, or one that grew from it.
IndexState_t stateAgainst(const std::string& logPath, int64_t readEnd, const LogIdentity_t& recorded) {
    LogIdentity_t now;
    if (!identityOf(logPath, readEnd, now) || now.device != recorded.device || now.inode != recorded.inode ||
        now.headHash != recorded.headHash || now.tailHash != recorded.tailHash)
        return IndexState_t::NONE;
    if (now.size == recorded.size && now.modifiedNs == recorded.modifiedNs) return IndexState_t::SAME;
    return now.size > recorded.size ? IndexState_t::GREW : IndexState_t::NONE;
}

IndexState_t loadIndexFile(const std::string& indexPath, const std::string& logPath, RunSummary_t& summary,
                           std::optional<int32_t> onlyNode) {
    FileBytes_t bytes;
    LogIdentity_t recorded;
    // An index holds less than its log, plus tables of at most nodeIdLimit nodes: a larger file is not one.
    struct stat log;
    if (indexPath.empty() || stat(logPath.c_str(), &log) != 0 ||
        !readWholeFile(indexPath, log.st_size + (int64_t(256) << 20), bytes) ||
        !decodeIndexBytes(bytes.data.get(), bytes.size, summary, recorded, onlyNode))
        return IndexState_t::NONE;
    return stateAgainst(logPath, summary.readEnd, recorded);
}

// The state of the index file at `indexPath` from its header alone: its identity of the log and the end of the
// lines it read, its body and hash left unchecked. Enough for a pass that would only save it again.
IndexState_t peekIndexFile(const std::string& indexPath, const std::string& logPath) {
    const int fd = indexPath.empty() ? -1 : open(indexPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return IndexState_t::NONE;
    unsigned char head[256];
    const ssize_t got = pread(fd, head, sizeof head, 0);
    close(fd);
    if (got < static_cast<ssize_t>(sizeof indexMagic) || memcmp(head, indexMagic, sizeof indexMagic) != 0)
        return IndexState_t::NONE;
    IndexCursor_t in{head + sizeof indexMagic, head + got};
    LogIdentity_t recorded;
    if (!readIndexHead(in, recorded)) return IndexState_t::NONE;
    // firstTime, lastTime, bucketsStart and bucketWidth come before the end of the lines read.
    int64_t readEnd = 0;
    for (int i = 0; i < 5; i++) readEnd = in.signedNumber();
    return in.ok ? stateAgainst(logPath, readEnd, recorded) : IndexState_t::NONE;
}

bool writeIndexFile(const std::string& indexPath, const std::string& bytes) {
    OutputFile_t out;
    std::string error;
    if (!openOutputFile(indexPath, out, error)) return false;
    fwrite(bytes.data(), 1, bytes.size(), out.file);
    return commitOutputFile(out, error);
}

}  // namespace

std::string indexPathBeside(const std::string& logPath) {
    return directoryOf(logPath) + "/." + baseNameOf(logPath) + ".dravik-index";
}

std::string indexPathInCache(const std::string& logPath) {
    const std::string directory = cacheDirectory();
    if (directory.empty()) return directory;
    const std::string absolute = absolutePath(logPath);
    char hash[17];
    snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(hashBytes(absolute.data(), absolute.size())));
    return directory + "/" + hash + "-" + baseNameOf(logPath) + ".dravik-index";
}

IndexState_t loadRunIndex(const std::string& logPath, RunSummary_t& summary, std::optional<int32_t> onlyNode) {
    const IndexState_t beside = loadIndexFile(indexPathBeside(logPath), logPath, summary, onlyNode);
    if (beside != IndexState_t::NONE) return beside;
    return loadIndexFile(indexPathInCache(logPath), logPath, summary, onlyNode);
}

bool runIndexStands(const std::string& logPath) {
    const IndexState_t beside = peekIndexFile(indexPathBeside(logPath), logPath);
    if (beside != IndexState_t::NONE) return beside == IndexState_t::SAME;
    return peekIndexFile(indexPathInCache(logPath), logPath) == IndexState_t::SAME;
}

bool loadIndexOfReadLog(const std::string& logPath, const LogOutput& output, RunSummary_t& summary,
                        std::optional<int32_t> onlyNode) {
    struct stat status;
    if (output.outputFile == nullptr || stat(logPath.c_str(), &status) != 0 || status.st_size < indexedLogBytes)
        return false;
    struct stat opened;
    if (fstat(fileno(output.outputFile), &opened) != 0 || opened.st_ino != status.st_ino ||
        opened.st_dev != status.st_dev)
        return false;
    return loadRunIndex(logPath, summary, onlyNode) == IndexState_t::SAME && !summary.messagesMet &&
           summary.linesEnd == output.completeSize();
}

bool saveRunIndex(const std::string& logPath, const RunSummary_t& summary, const LogIdentity_t& identity) {
    const std::string bytes = encodeRunIndex(summary, identity);
    if (writeIndexFile(indexPathBeside(logPath), bytes)) return true;
    const std::string cached = indexPathInCache(logPath);
    std::string error;
    if (cached.empty() || !ensureDirectory(directoryOf(directoryOf(cached)), error) ||
        !ensureDirectory(directoryOf(cached), error))
        return false;
    return writeIndexFile(cached, bytes);
}

// ============================================================================================================
// Summary through the index
// ============================================================================================================

namespace {

// The pass from `from` over the log at `logPath` into `summary`; for a summary to be saved (`identity` given), its
// packet spans are noted too and `identity` becomes that of the file read, as it stood when the pass opened it:
// a log replaced or changed since then does not match it. No identity when lines were completed between the
// opening and its status, which the recorded size would hold without the summary counting them.
bool passOverLog(const std::string& logPath, int64_t from, RunSummary_t& summary, SummaryMessages_t messages,
                 SummaryProgress_t* progress, std::optional<LogIdentity_t>& identity) {
    LogOutput reader;
    reader.open(logPath);
    struct stat opened;
    const bool indexed = identity.has_value();
    if (reader.outputFile == nullptr || fstat(fileno(reader.outputFile), &opened) != 0 ||
        completeLinesEnd(fileno(reader.outputFile)) != reader.completeSize())
        identity.reset();
    if (messages == SummaryMessages_t::PRINTED)
        printLogMessages(reader);
    else
        reader.takeMessages();
    if (from > 0) reader.setFilePos(from);
    const bool complete = readRunSummary(reader, summary, messages, progress, indexed);
    if (!complete && messages == SummaryMessages_t::PRINTED) printLogMessages(reader);
    if (identity && !identityOfOpened(fileno(reader.outputFile), opened, summary.readEnd, *identity)) identity.reset();
    return complete;
}

}  // namespace

bool summarizeRun(const std::string& logPath, RunSummary_t& summary, const SummaryRules_t& rules,
                  SummaryProgress_t* progress) {
    const std::optional<int32_t> flow = summary.flow;
    struct stat status;
    const bool indexed = !flow && stat(logPath.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
                         status.st_size >= rules.indexedBytes;
    // An index as it stands is left as it is by a pass that only leaves the index: read whole, its file would cost
    // memory in proportion to the log.
    if (indexed && rules.indexOnly && runIndexStands(logPath)) {
        if (progress != nullptr) progress->done = true;
        return true;
    }
    IndexState_t state = indexed ? loadRunIndex(logPath, summary) : IndexState_t::NONE;
    // Printed messages would be missing for the lines not read again.
    if (state != IndexState_t::NONE && rules.messages == SummaryMessages_t::PRINTED && summary.messagesMet)
        state = IndexState_t::NONE;
    if (state == IndexState_t::SAME) {
        if (progress != nullptr) progress->done = true;
        return true;
    }
    if (state == IndexState_t::NONE) {
        summary = RunSummary_t();
        summary.flow = flow;
    }
    std::optional<LogIdentity_t> identity;
    if (indexed) identity.emplace();
    if (!passOverLog(logPath, state == IndexState_t::GREW ? summary.readEnd : 0, summary, rules.messages, progress,
                     identity))
        return false;
    // Without an identity, the next pass makes the index.
    if (identity && !saveRunIndex(logPath, summary, *identity)) {
        const std::string cache = directoryOf(indexPathInCache(logPath));
        std::cerr << "*** WARNING *** the index of the events log " << logPath
                  << " cannot be saved beside it nor in " << (cache.empty() ? "a cache directory" : cache)
                  << ": every opening reads the whole log" << std::endl;
    }
    return true;
}

BackgroundSummary_t::~BackgroundSummary_t() {
    progress.cancel = true;
    finishBackgroundSummary(*this);
}

void startBackgroundSummary(BackgroundSummary_t& background, const std::string& logPath, bool indexOnly) {
    SummaryRules_t rules;
    rules.messages = SummaryMessages_t::DROPPED;
    rules.indexOnly = indexOnly;
    background.thread = std::thread([&background, logPath, rules] {
        background.complete = summarizeRun(logPath, background.summary, rules, &background.progress);
        background.progress.done = true;
    });
}

void startIndexing(BackgroundSummary_t& background, const std::string& logPath) {
    struct stat status;
    if (stat(logPath.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size >= indexedLogBytes)
        startBackgroundSummary(background, logPath, true);
}

bool finishBackgroundSummary(BackgroundSummary_t& background) {
    if (background.thread.joinable()) background.thread.join();
    return background.complete;
}

// Fuzz target of the log reader: arbitrary bytes as a log file, read line by line with every getter on every
// line, with file positions remembered and sought back to (before parsed header blocks too), positions in the
// middle of lines, beyond the end and before the start; the reader's messages are printed after each operation,
// as the viewer prints them. Input: the file, then up to 15 operation bytes, then one byte whose low four bits give
// their number.
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "log.h"

namespace {

// The keys of the standard formats, an empty key and one no format declares.
const std::string keys[] = {"time",     "nodeID", "transmitterID", "beta", "size", "pktType", "flow", "seqno",
                            "hopCount", "SLRX",   "SLRY",          "SLRZ", "coll", "memEv",   "",     "a"};

// Upper bound of lines read in one run of the reader, so that a run always ends.
const int maxLines = 20000;

struct Run_t {
    std::string path;
    const uint8_t* operations;
    size_t operationCount;
    LogOutput* reader;
    long positions[4] = {0, 0, 0, 0};
    size_t positionCount = 0;
    uint64_t checksum = 0;  // keeps the values read alive
};

// Reads one line and asks for every value of it.
LogOutput::LineType readAndQuery(Run_t& run) {
    LogOutput& reader = *run.reader;
    const LogOutput::LineType type = reader.readNextLine();
    run.checksum += reader.currentLineFormatKey().size();
    for (const std::string& key : keys) {
        run.checksum += static_cast<uint64_t>(reader.getLogItemIntValue(key));
        run.checksum += static_cast<uint64_t>(reader.getLogItemLongValue(key));
        run.checksum += reader.getLogItemStringValue(key).size();
        const double value = reader.getLogItemDoubleValue(key);
        run.checksum += value == value ? 1 : 0;
        run.checksum += reader.getLogItemBooleanValue(key) ? 1 : 0;
        run.checksum += reader.hasItem(key) ? 1 : 0;
    }
    printLogMessages(reader);
    return type;
}

void readToEnd(Run_t& run) {
    for (int i = 0; i < maxLines && readAndQuery(run) != LogOutput::END_OF_FILE; i++) {
    }
}

void body(void* context) {
    Run_t& run = *static_cast<Run_t*>(context);
    LogOutput& reader = *run.reader;
    // Reading before the file is open answers without a file.
    if (run.operationCount > 0 && (run.operations[0] & 0x80) != 0) readAndQuery(run);
    reader.open(run.path);
    for (size_t i = 0; i < run.operationCount; i++) {
        const uint8_t op = run.operations[i];
        switch (op & 7) {
            case 0:
            case 1:
            case 2: readAndQuery(run); break;
            case 3:
                run.positions[run.positionCount % 4] = reader.getFilePos();
                run.positionCount++;
                break;
            case 4:
                if (run.positionCount > 0) reader.setFilePos(run.positions[(op >> 3) % run.positionCount % 4]);
                break;
            case 5: reader.setFilePos(0); break;
            case 6: readToEnd(run); break;
            case 7: reader.setFilePos(static_cast<long>(op >> 3) * 7 - 3); break;  // -3 to 214
        }
        printLogMessages(reader);
    }
    readToEnd(run);
    // Once more from the start: every header block is met again after its format is known.
    reader.setFilePos(0);
    printLogMessages(reader);
    readToEnd(run);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    silenceMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    size_t operationCount = size > 0 ? data[size - 1] & 15 : 0;
    if (operationCount + 1 > size) operationCount = size > 0 ? size - 1 : 0;
    const size_t fileSize = size > 0 ? size - 1 - operationCount : 0;
    Run_t run;
    run.path = scratchDirectory() + "/events.log";
    writeScratchFile(run.path, data, fileSize);
    run.operations = data + fileSize;
    run.operationCount = operationCount;
    // A fatal path leaves the reader between two of its statements, a whole object: it is closed and deleted
    // either way; only the locals of the dropped frames are left behind.
    run.reader = new LogOutput;
    int status = 0;
    runGuarded(body, &run, status);
    run.reader->close();
    delete run.reader;
    return 0;
}

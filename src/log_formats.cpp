// Line formats and items of the trace log format: LogItem's construction and type names, OutputLineFormat's
// identifiers and columns. Shared state: OutputLineFormat::nextFormatID, written by every format constructor.
#include "log.h"

#include <cstring>
#include <iostream>
#include <memory>
#include <utility>

#include "common.h"

std::atomic<int32_t> OutputLineFormat::nextFormatID{0};

LogItem::LogItem(ItemType _type, std::string _key, std::string _description)
    : type(_type), key(std::move(_key)), description(std::move(_description)) {
    // All bytes of the value slot are defined, so that a getter of another type reads known bytes.
    std::memset(&data, 0, sizeof data);
}

std::string LogItem::toString(ItemType _type) {
    switch (_type) {
        case INT32: return "Integer 32";
        case INT64: return "Integer 64";
        case STRING: return "String";
        case DOUBLE: return "Double";
        case BOOLEAN: return "Boolean";
        default: return "Undefined Item Type";
    }
}

OutputLineFormat::OutputLineFormat(std::string _key, std::string _description)
    : formatID(nextFormatID++), formatKey(std::move(_key)), formatDescription(std::move(_description)) {}

OutputLineFormat::OutputLineFormat(int _id, std::string _key, std::string _description)
    : formatID(_id), formatKey(std::move(_key)), formatDescription(std::move(_description)) {
    // Readers of one log may run on several threads: the largest identifier is kept without a lock.
    // The largest identifier leaves no room above it: the next one stays there.
    const int32_t above = _id < INT32_MAX ? _id + 1 : INT32_MAX;
    int32_t next = nextFormatID.load();
    while (_id >= next && !nextFormatID.compare_exchange_weak(next, above)) {
    }
}

void OutputLineFormat::addItem(LogItem::ItemType _type, std::string _key, std::string _description) {
    if (LogItem::toString(_type) == "Undefined Item Type") {
        std::cerr << "*** ERROR *** Item \"" << _key << "\" of line format \"" << formatKey
                  << "\" has a type that log files cannot carry (" << static_cast<uint32_t>(_type) << ")\n";
        endProcess(1);
    }
    vectorItems.push_back(std::make_unique<LogItem>(_type, std::move(_key), std::move(_description)));
    LogItem* item = vectorItems.back().get();
    mapItemsByKey.emplace(item->key, item);  // an existing key keeps its first column
}

// Line formats and items of the trace log format: LogItem's construction and type names, OutputLineFormat's
// identifiers and columns. Shared state: OutputLineFormat::nextFormatID, written by every format constructor.
#include "log.h"

#include <cstring>
#include <iostream>
#include <memory>
#include <utility>

#include "common.h"

int32_t OutputLineFormat::nextFormatID = 0;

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
    : formatID(nextFormatID), formatKey(std::move(_key)), formatDescription(std::move(_description)) {
    ++nextFormatID;
}

OutputLineFormat::OutputLineFormat(int _id, std::string _key, std::string _description)
    : formatID(_id), formatKey(std::move(_key)), formatDescription(std::move(_description)) {
    if (_id >= nextFormatID) nextFormatID = _id + 1;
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

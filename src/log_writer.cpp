// Writer of the trace log format (LogOutput): the header block of each format before its first line, the
// checks of the values against the items, and the text of the data lines. Touches no shared state beyond the
// LogOutput written; messages go to standard error.
#include "log.h"

#include <charconv>
#include <cstring>
#include <iostream>
#include <memory>

void LogOutput::create(std::string fileName) {
    close();
    outputFile = std::fopen(fileName.c_str(), "w");
    knownFormats.clear();  // a new file declares its formats again
    reportedMissingFile = false;
}

void LogOutput::writeLine(const OutputLineFormat& format, const logValue_t* values, size_t count) {
    if (outputFile == nullptr) {
        if (!reportedMissingFile) {
            std::cerr << "*** ERROR *** Log line of format \"" << format.formatKey
                      << "\" not written: no log file is open (later lines are dropped without a message)\n";
            reportedMissingFile = true;
        }
        return;
    }
    if (!checkValues(format, values, count)) return;
    writeBuffer.clear();
    if (knownFormats.insert(format.formatID).second) {
        appendHeaderBlock(format);
        std::fwrite(writeBuffer.data(), 1, writeBuffer.size(), outputFile);
        writeBuffer.clear();
    }
    appendDataLine(format, values);
    std::fwrite(writeBuffer.data(), 1, writeBuffer.size(), outputFile);
}

// Whether the values fit the items and will read back unchanged; reports the first mismatch otherwise.
bool LogOutput::checkValues(const OutputLineFormat& format, const logValue_t* values, size_t count) {
    const char* problem = nullptr;
    const LogItem* culprit = nullptr;
    if (count != format.vectorItems.size()) {
        std::cerr << "*** ERROR *** Log line of format \"" << format.formatKey << "\" not written: " << count
                  << " values for " << format.vectorItems.size() << " items\n";
        return false;
    }
    for (size_t i = 0; i < count && problem == nullptr; ++i) {
        const LogItem* item = format.vectorItems[i].get();
        const logValue_t& value = values[i];
        culprit = item;
        switch (item->type) {
            case LogItem::INT32:
            case LogItem::INT64:
            case LogItem::BOOLEAN:
                if (value.kind != logValue_t::INTEGER) problem = "needs an integer";
                break;
            case LogItem::DOUBLE:
                if (value.kind == logValue_t::TEXT) problem = "needs a number";
                break;
            case LogItem::STRING:
                if (value.kind != logValue_t::TEXT || value.text == nullptr)
                    problem = "needs a text";
                else if (value.text[0] == '\0' || std::strpbrk(value.text, " \n") != nullptr)
                    problem = "is empty or holds a space or a line feed";
                break;
            default: break;
        }
    }
    if (problem == nullptr) return true;
    std::cerr << "*** ERROR *** Log line of format \"" << format.formatKey << "\" not written: the value of item \""
              << culprit->key << "\" " << problem << "\n";
    return false;
}

// The header block laid out line by line, texts escaped so that any key or description reads back.
void LogOutput::appendHeaderBlock(const OutputLineFormat& format) {
    writeBuffer += "#<lineFormat id=\"";
    appendInteger(format.formatID);
    writeBuffer += "\" key=\"";
    appendEscaped(format.formatKey);
    writeBuffer += "\" description=\"";
    appendEscaped(format.formatDescription);
    writeBuffer += "\">\n";
    for (const std::unique_ptr<LogItem>& item : format.vectorItems) {
        writeBuffer += "#    <item type=\"";
        writeBuffer += LogItem::toString(item->type);
        writeBuffer += "\" key=\"";
        appendEscaped(item->key);
        writeBuffer += "\">";
        appendEscaped(item->description);
        writeBuffer += "</item>\n";
    }
    writeBuffer += "#</lineFormat>\n";
}

// XML character references for the bytes that would end an attribute, open markup or break the block's
// one-element-per-line layout.
void LogOutput::appendEscaped(const std::string& text) {
    for (const char c : text) {
        switch (c) {
            case '&': writeBuffer += "&amp;"; break;
            case '<': writeBuffer += "&lt;"; break;
            case '>': writeBuffer += "&gt;"; break;
            case '"': writeBuffer += "&quot;"; break;
            case '\n': writeBuffer += "&#10;"; break;
            case '\r': writeBuffer += "&#13;"; break;
            default: writeBuffer += c; break;
        }
    }
}

void LogOutput::appendInteger(int64_t value) {
    char digits[24];
    const std::to_chars_result result = std::to_chars(digits, digits + sizeof digits, value);
    writeBuffer.append(digits, result.ptr);
}

// Identifier, then one field per item as "%d", "%ld", the text, "%f" or 1/0, then the line feed.
void LogOutput::appendDataLine(const OutputLineFormat& format, const logValue_t* values) {
    appendInteger(format.formatID);
    for (const std::unique_ptr<LogItem>& item : format.vectorItems) {
        const logValue_t& value = *values++;
        switch (item->type) {
            case LogItem::INT32:
                writeBuffer += ' ';
                appendInteger(static_cast<int32_t>(value.integer));
                break;
            case LogItem::INT64:
                writeBuffer += ' ';
                appendInteger(value.integer);
                break;
            case LogItem::STRING:
                writeBuffer += ' ';
                writeBuffer += value.text;
                break;
            case LogItem::DOUBLE: {
                // Fixed notation of the largest double: 309 digits, sign, point and six decimals.
                char text[400];
                const double real = value.kind == logValue_t::REAL ? value.real : static_cast<double>(value.integer);
                const std::to_chars_result result =
                    std::to_chars(text, text + sizeof text, real, std::chars_format::fixed, 6);
                writeBuffer += ' ';
                writeBuffer.append(text, result.ptr);
                break;
            }
            case LogItem::BOOLEAN: writeBuffer += value.integer != 0 ? " 1" : " 0"; break;
            default: break;
        }
    }
    writeBuffer += '\n';
}

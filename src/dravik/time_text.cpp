// Simulated times as text: the human unit of a time, its four-digit form, and the exact parsing of typed times.
// Plain functions; no state.
#include "dravik/time_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Largest first; a time is shown in the first unit it reaches.
const TimeUnit_t units[] = {{"s", 1000000000000000}, {"ms", 1000000000000}, {"µs", 1000000000},
                            {"ns", 1000000},         {"ps", 1000},          {"fs", 1}};
const size_t unitCount = sizeof units / sizeof units[0];

// The magnitude of a time without overflow at the smallest 64-bit value.
unsigned __int128 magnitude(simulationTime_t time) {
    return time < 0 ? static_cast<unsigned __int128>(-(time + 1)) + 1 : static_cast<unsigned __int128>(time);
}

size_t unitIndex(simulationTime_t time) {
    const unsigned __int128 size = magnitude(time);
    for (size_t i = 0; i + 1 < unitCount; i++)
        if (size >= static_cast<unsigned __int128>(units[i].femtoseconds)) return i;
    return unitCount - 1;
}

// Four significant digits of a value of at least 1 (seconds reach 9223, which keeps no decimal).
std::string fourDigits(double value) {
    const int decimals = value < 10 ? 3 : value < 100 ? 2 : value < 1000 ? 1 : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Typed unit symbols, "us" and both micro signs for the microsecond.
bool unitOfSymbol(std::string_view symbol, int& exponent) {
    struct Symbol_t {
        const char* text;
        int exponent;
    };
    static const Symbol_t symbols[] = {{"fs", 0}, {"ps", 3},        {"ns", 6},  {"us", 9},
                                       {"µs", 9}, {"\xce\xbcs", 9}, {"ms", 12}, {"s", 15}};
    if (symbol.empty()) {
        exponent = 0;
        return true;
    }
    for (const Symbol_t& s : symbols)
        if (symbol == s.text) {
            exponent = s.exponent;
            return true;
        }
    return false;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// The digits of a decimal number, leading zeros dropped, and the power of ten that scales them.
struct Decimal_t {
    std::string digits;
    long exponent = 0;
};

// Reads "[digits][.digits][e[+-]digits]" from the front of `text`; false when no digit is there.
bool readDecimal(std::string_view& text, Decimal_t& number) {
    size_t i = 0;
    bool anyDigit = false;
    for (; i < text.size() && isDigit(text[i]); i++, anyDigit = true) number.digits += text[i];
    if (i < text.size() && text[i] == '.')
        for (i++; i < text.size() && isDigit(text[i]); i++, anyDigit = true) {
            number.digits += text[i];
            number.exponent--;
        }
    if (!anyDigit) return false;
    if (i + 1 < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        const bool negative = text[j] == '-';
        if (text[j] == '+' || text[j] == '-') j++;
        if (j < text.size() && isDigit(text[j])) {
            long power = 0;
            for (; j < text.size() && isDigit(text[j]); j++) power = std::min(power * 10 + (text[j] - '0'), 100000L);
            number.exponent += negative ? -power : power;
            i = j;
        }
    }
    const size_t firstNonZero = number.digits.find_first_not_of('0');
    number.digits.erase(0, firstNonZero == std::string::npos ? number.digits.size() : firstNonZero);
    text.remove_prefix(i);
    return true;
}

// digits x 10^exponent, truncated to an integer; false beyond the largest time.
bool decimalToTime(const Decimal_t& number, simulationTime_t& time) {
    // Digits scaled below the unit are dropped; past 19 digits the value exceeds 2^63 whatever the rest.
    const long kept = static_cast<long>(number.digits.size()) + number.exponent;
    if (kept > 19) return false;
    unsigned __int128 value = 0;
    for (long i = 0; i < kept; i++)
        value = value * 10 + (i < static_cast<long>(number.digits.size()) ? number.digits[i] - '0' : 0);
    if (value > static_cast<unsigned __int128>(INT64_MAX)) return false;
    time = static_cast<simulationTime_t>(value);
    return true;
}

}  // namespace

TimeUnit_t humanUnit(simulationTime_t time) { return units[unitIndex(time)]; }

std::string humanTime(simulationTime_t time) {
    if (time == 0) return "0 fs";
    size_t index = unitIndex(time);
    double value = static_cast<double>(magnitude(time)) / static_cast<double>(units[index].femtoseconds);
    // Rounded to four digits, 999.95 reads as 1000: the next unit up shows it as 1.000.
    if (std::stod(fourDigits(value)) >= 1000 && index > 0) {
        index--;
        value = static_cast<double>(magnitude(time)) / static_cast<double>(units[index].femtoseconds);
    }
    return (time < 0 ? "-" : "") + fourDigits(value) + " " + units[index].symbol;
}

TimeEntry_t parseTimeEntry(std::string_view text) {
    std::string_view rest = trimmed(text);
    bool negative = false;
    if (!rest.empty() && (rest.front() == '-' || rest.front() == '+')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    Decimal_t number;
    if (!readDecimal(rest, number)) return {TimeEntryError_t::NO_NUMBER, 0};
    int unitExponent = 0;
    if (!unitOfSymbol(trimmed(rest), unitExponent)) return {TimeEntryError_t::UNKNOWN_UNIT, 0};
    if (negative && !number.digits.empty()) return {TimeEntryError_t::NEGATIVE, 0};
    number.exponent += unitExponent;
    simulationTime_t time = 0;
    if (!decimalToTime(number, time)) return {TimeEntryError_t::TOO_LARGE, 0};
    return {TimeEntryError_t::NONE, time};
}

const char* timeEntryMessage(TimeEntryError_t error) {
    switch (error) {
        case TimeEntryError_t::NONE: return "";
        case TimeEntryError_t::NO_NUMBER: return "not a time: type a number and a unit (fs, ps, ns, us, ms, s)";
        case TimeEntryError_t::UNKNOWN_UNIT: return "unknown unit: use fs, ps, ns, us, ms or s";
        case TimeEntryError_t::NEGATIVE: return "a time cannot be negative";
        case TimeEntryError_t::TOO_LARGE: return "beyond the largest time (9223372036854775807 fs)";
    }
    return "";
}

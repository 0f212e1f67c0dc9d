// The conversions of the fields of a log data line, as strtol and strtod read them but in place and without a
// locale: the reader's hottest code, kept inline in the one source that reads data lines (log_reader.cpp).
#ifndef DRAVIK_LOG_FIELDS_H
#define DRAVIK_LOG_FIELDS_H

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <charconv>

// Fields are cut in place: a field runs from its first byte to the next space or the end of the line, and
// each conversion reads its field where it lies and leaves the cursor at the field's end.

// The bytes other than the space that strtol and strtod skip before a number (a space ends a field).
static inline bool isBlankInField(char c) { return c >= '\t' && c <= '\r'; }

static inline bool isDigitByte(char c) { return static_cast<unsigned char>(c - '0') < 10; }

static inline const char* fieldEnd(const char* p, const char* end) {
    while (p < end && *p != ' ') ++p;
    return p;
}

// Moves the cursor to the start of the next field; false when the line holds no more field.
static inline bool skipSeparators(const char*& cursor, const char* end) {
    while (cursor < end && *cursor == ' ') ++cursor;
    return cursor < end;
}

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "digits are read eight bytes at a time, first byte lowest");

// The leading decimal digits among the eight bytes at p: their count in *count (0 to 8) and their value.
// Reads the eight bytes as one word, so that a long number's digits cost no branch each.
__attribute__((always_inline)) static inline uint64_t leadingDigits(const char* p, int* count) {
    uint64_t chunk;
    std::memcpy(&chunk, p, sizeof chunk);
    const uint64_t values = chunk - 0x3030303030303030ULL;
    // The high bit of a byte is set in `values` below '0' or from 0xBA up, in the sum from ':' to 0xB9.
    const uint64_t nonDigits = (values | (chunk + 0x4646464646464646ULL)) & 0x8080808080808080ULL;
    *count = nonDigits != 0 ? __builtin_ctzll(nonDigits) / 8 : 8;
    if (*count == 0) return 0;
    // Keep the digits as the last bytes of eight, after leading zeros, then combine them pairwise.
    uint64_t v = values << (8 * (8 - *count));
    v = v * 10 + (v >> 8);
    return ((v & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32)) +
            ((v >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32))) >>
           32;
}

// Base-10 conversion of the field at `cursor`, as strtol does it in 64 bits: leading white space, optional
// sign, digits up to the first other byte. No digits gives 0 and clears *hasDigits; values beyond 64 bits
// saturate.
__attribute__((noinline)) static int64_t convertIntegerInFull(const char*& cursor, const char* end, bool* hasDigits) {
    static const uint64_t powersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
    const char* p = cursor;
    while (p < end && isBlankInField(*p)) ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    const char* digits = p;
    uint64_t magnitude = 0;
    if (end - p >= 8) {
        int count = 0;
        magnitude = leadingDigits(p, &count);
        p += count;
        if (count == 8 && end - p >= 8) {
            const uint64_t next = leadingDigits(p, &count);
            magnitude = magnitude * powersOfTen[count] + next;
            p += count;
        }
    }
    // Up to eighteen digits cannot overflow; only longer numbers pay for the range test.
    const char* fastEnd = end - digits > 18 ? digits + 18 : end;
    for (; p < fastEnd && isDigitByte(*p); ++p) magnitude = magnitude * 10 + static_cast<unsigned>(*p - '0');
    const uint64_t limit = negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
    bool overflow = false;
    for (; p < end && isDigitByte(*p); ++p) {
        const unsigned digit = static_cast<unsigned>(*p - '0');
        if (magnitude > limit / 10 || (magnitude == limit / 10 && digit > limit % 10)) overflow = true;
        if (!overflow) magnitude = magnitude * 10 + digit;
    }
    if (hasDigits != nullptr) *hasDigits = p != digits;
    cursor = fieldEnd(p, end);
    if (overflow) magnitude = limit;
    return negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
}

// The same conversion, with the common case inline: up to fifteen digits that end the field, read eight bytes
// at a time. The bytes read may pass the end of the line: a line lies in the read block, which is padded with
// zero bytes.
__attribute__((always_inline)) static inline int64_t convertInteger(const char*& cursor, const char* end,
                                                                    bool* hasDigits = nullptr) {
    static const uint64_t powersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
    int count = 0;
    uint64_t value = leadingDigits(cursor, &count);
    if (count == 8) {
        int more = 0;
        const uint64_t low = leadingDigits(cursor + 8, &more);
        value = value * powersOfTen[more] + low;
        count += more;
    }
    const char following = cursor[count];
    if (count > 0 && count < 16 && (following == ' ' || (following == '\n' && cursor + count + 1 == end))) {
        cursor = following == ' ' ? cursor + count : end;
        if (hasDigits != nullptr) *hasDigits = true;
        return static_cast<int64_t>(value);
    }
    return convertIntegerInFull(cursor, end, hasDigits);
}

// Decimal or exponent notation of a double in the field at `cursor`, as strtod reads it: leading white
// space, optional sign, then the longest number (or "inf", "nan"); anything else gives 0.0.
// Locale-independent.
static double convertDouble(const char*& cursor, const char* end) {
    const char* p = cursor;
    while (p < end && isBlankInField(*p)) ++p;
    const char* start = p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    double value = 0.0;
    const std::from_chars_result result = (p < end && (*p == '+' || *p == '-'))
                                              ? std::from_chars_result{p, std::errc::invalid_argument}
                                              : std::from_chars(p, end, value, std::chars_format::general);
    cursor = fieldEnd(result.ptr, end);
    if (result.ec == std::errc::invalid_argument) return 0.0;
    if (result.ec == std::errc::result_out_of_range) {
        // Overflow or underflow: rare enough to let strtod choose between infinity, a subnormal and zero.
        const std::string text(start, result.ptr);
        return std::strtod(text.c_str(), nullptr);
    }
    return negative ? -value : value;
}

#endif

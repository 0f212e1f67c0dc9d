// Checked reading of XML attributes: a 32-bit integer attribute read again in 64 bits to refuse wrapped
// values. Touches no shared state other than errno.
#include "xml_attributes.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

using namespace tinyxml2;

XMLError queryInt32Attribute(const XMLElement* element, const char* name, int* value) {
    int read = 0;
    const XMLError result = element->QueryIntAttribute(name, &read);
    if (result != XML_SUCCESS) return result;
    // The library converts with a scanner that wraps out-of-range numbers; the text is read again in 64 bits
    // (saturating) to see whether it fits.
    const char* text = element->Attribute(name);
    while (isspace(static_cast<unsigned char>(*text))) ++text;
    errno = 0;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        const unsigned long long hex = strtoull(text, nullptr, 16);
        if (errno == ERANGE || hex > UINT32_MAX) return XML_WRONG_ATTRIBUTE_TYPE;
    } else {
        const long long decimal = strtoll(text, nullptr, 10);
        if (errno == ERANGE || decimal < INT32_MIN || decimal > INT32_MAX) return XML_WRONG_ATTRIBUTE_TYPE;
    }
    *value = read;
    return XML_SUCCESS;
}

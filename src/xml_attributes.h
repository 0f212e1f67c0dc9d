// Checked reading of XML attributes, shared by the scenario reader and the log reader's header blocks.
// Touches no shared state.
#ifndef DRAVIK_XML_ATTRIBUTES_H
#define DRAVIK_XML_ATTRIBUTES_H

#include <tinyxml2.h>

// The XML library's reading of a 32-bit integer attribute (decimal, or hexadecimal after "0x"), refusing what
// it would store wrapped: a number beyond the 32-bit range reads as unparsable (XML_WRONG_ATTRIBUTE_TYPE)
// instead of as -1 or as its low 32 bits.
tinyxml2::XMLError queryInt32Attribute(const tinyxml2::XMLElement* element, const char* name, int* value);

#endif

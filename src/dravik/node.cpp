// The kind of an event from its line format's key. No state.
#include "dravik/node.h"

EventKind_t eventKindOfKey(std::string_view key) {
    // The keys are one letter: compared by it.
    if (key.size() != 1) return EventKind_t::OTHER;
    switch (key[0]) {
        case 's': return EventKind_t::SEND;
        case 'r': return EventKind_t::RECEPTION;
        case 'c': return EventKind_t::COLLISION;
        case 'i': return EventKind_t::IGNORED;
        case 't': return EventKind_t::TOTAL_ONLY;
        default: return EventKind_t::OTHER;
    }
}

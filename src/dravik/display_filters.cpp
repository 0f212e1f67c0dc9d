// The show/hide filters' flags and their toggling, for the 2D and the 3D map (their keys are in the key table).
// No state: each view holds its own filter record.
#include "dravik/display_filters.h"

bool& filterFlag(DisplayFilters_t& filters, DisplayFilter_t filter) {
    switch (filter) {
        case DisplayFilter_t::TRANSMISSIONS: return filters.drawTransmissions;
        case DisplayFilter_t::RECEPTIONS: return filters.drawReceptions;
        case DisplayFilter_t::COLLISIONS: return filters.drawCollisions;
        case DisplayFilter_t::IGNORED: return filters.drawIgnored;
        case DisplayFilter_t::INACTIVE_NODES: return filters.drawInactiveNodes;
        case DisplayFilter_t::COMPLEMENTARY_FLOAT: break;
    }
    return filters.drawComplementaryFloat;
}

void toggleFilter(DisplayFilters_t& filters, DisplayFilter_t filter) {
    bool& flag = filterFlag(filters, filter);
    flag = !flag;
}

// The show/hide filters of the map views: which kinds of activity, inactive nodes and node values are drawn, and
// whether SLR zones and node values were loaded. One record per view, held by its loop; the keys that toggle them
// are in the key table.
#ifndef DRAVIK_DISPLAY_FILTERS_H
#define DRAVIK_DISPLAY_FILTERS_H

struct DisplayFilters_t {
    bool drawTransmissions = true, drawReceptions = true, drawCollisions = true, drawIgnored = true;
    bool drawInactiveNodes = true;
    bool drawComplementaryFloat = false;
    bool useSLRZones = false;            // an SLR positions file was loaded
    bool hasComplementaryFloat = false;  // a complementary node float file was loaded
};

// The six filters that keys toggle.
enum class DisplayFilter_t { TRANSMISSIONS, RECEPTIONS, COLLISIONS, IGNORED, INACTIVE_NODES, COMPLEMENTARY_FLOAT };

// The flag of a filter in the record.
bool& filterFlag(DisplayFilters_t& filters, DisplayFilter_t filter);
void toggleFilter(DisplayFilters_t& filters, DisplayFilter_t filter);

#endif

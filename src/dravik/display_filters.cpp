// The keys of the show/hide filters and their toggling, for the 2D and the 3D map. No state: each view holds
// its own filter record.
#include "dravik/display_filters.h"

namespace {

struct FilterKey_t {
    SDL_Keycode key;  // the character of the user's layout
    DisplayFilter_t filter;
};

const FilterKey_t filterKeys[] = {
    {SDLK_s, DisplayFilter_t::TRANSMISSIONS},  {SDLK_r, DisplayFilter_t::RECEPTIONS},
    {SDLK_c, DisplayFilter_t::COLLISIONS},     {SDLK_i, DisplayFilter_t::IGNORED},
    {SDLK_t, DisplayFilter_t::INACTIVE_NODES}, {SDLK_m, DisplayFilter_t::COMPLEMENTARY_FLOAT},
};

}  // namespace

bool filterOfKey(SDL_Keycode key, DisplayFilter_t& filter) {
    for (const FilterKey_t& k : filterKeys) {
        if (k.key != key) continue;
        filter = k.filter;
        return true;
    }
    return false;
}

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

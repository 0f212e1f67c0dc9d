// The 2D map's view record opened on a window, and the frame context read from it once per frame.
#include "dravik/map_view.h"

#include "dravik/map_window.h"

using namespace std;

// ============================================================================================================
// Frame context
// ============================================================================================================

MapView_t openMapView(const Window2d_t& window, int32_t nodeZoom, const DisplayFilters_t& filters) {
    // Members not set below keep their defaults, so the map opens with no pan, selection or
    // prompt.
    MapView_t view;
    view.window = window;
    // Copied because frames take their scale from the view; the layout's own zoom stays the one
    // that fits the world.
    view.zoom = window.layout.zoom;
    view.nodeZoom = nodeZoom;
    view.filters = filters;
    return view;
}

// Returns copies, so a later pan, zoom or resize shows only in a frame built afterwards.
MapFrame_t mapFrame(const MapView_t& view) {
    const WindowLayout_t& layout = view.window.layout;
    // The values are matched by position: keep them in MapFrame_t's field order, since swapping
    // neighbours of one type, such as the two offsets, still compiles.
    return MapFrame_t{view.zoom,
                      view.offsetX,
                      view.offsetY,
                      layout.offsetXCenterMap,
                      layout.offsetYCenterMap,
                      layout.offsetXCenter,
                      layout.offsetYCenter,
                      view.nodeZoom,
                      view.filters,
                      layout.windowWidth,
                      histoWidth,
                      histoHeight};
}


// Figure 14: the run overview of the 2D map. The strip's redraw with its bars kept (as every frame after the first
// draws it), against the same redraw with the bars binned again from the run summary; and a click on the strip to
// the step of that time drawn (the click's event handled by the map loop, the jump, the frame and its present),
// against the frame of the same step alone. Reads a run through initialiseVisualizer, its summary with one pass,
// and opens the viewer's window.
#include <algorithm>

#include "bench.h"
#include "bench_support.h"
#include "parameters_support.h"
#include "dravik/input_files.h"
#include "dravik/map_drawing.h"
#include "dravik/map_loop.h"
#include "dravik/map_run_view.h"

namespace {

// The summary of the log read now, given to the view as if its background pass had ended.
void readSummaryNow(MapView_t& view, const std::string& eventsPath) {
    RunOverview_t& overview = view.navigation.overview;
    overview.task = std::make_unique<SummaryTask_t>();
    LogOutput reader;
    reader.open(eventsPath);
    readRunSummary(reader, overview.task->summary, SummaryMessages_t::DROPPED);
    overview.task->taken = true;
    overview.shown = true;
}

// A left press then release at (x, y) in the event queue.
void queueClick(int x, int y) {
    for (uint32_t type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event event{};
        event.type = type;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = x;
        event.button.y = y;
        SDL_PushEvent(&event);
    }
}

// Reading one pixel back waits until the renderer executed every queued command.
void finishFrame(SDL_Renderer* renderer) {
    uint32_t pixel = 0;
    const SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
}

}  // namespace

// Child: prints "kept rebinned clickWorst frame columns".
int benchOverviewTimes(const std::vector<std::string>& args) {
    const std::string& runDir = args.at(0);
    FILE* out = keepTableOutput();
    const ScenarioParameters* sp = buildViewerParameters({"-D", runDir});
    const RunInputs_t inputs = initialiseVisualizer();
    StepModel model(inputs.eventsPath, inputs.vectGraphicNode, sp->getInitialTimeSkip(), sp->getStepDuration());
    model.first();
    MapView_t view =
        openMapView(initialiseSDL(sp->getWorldXSize(), sp->getWorldZSize()), sp->getNodeZoom(), startFilters(inputs));
    view.eventsPath = inputs.eventsPath;
    readSummaryNow(view, inputs.eventsPath);
    SDL_Renderer* renderer = view.window.renderer;
    const SDL_Rect strip = mapStrip(view);
    const StepData& step = model.step();
    auto drawStrip = [&] {
        drawOverviewStrip(renderer, view.navigation.overview, strip, step.startTime, nextStepStart(step));
    };
    const double kept = bestFrameTime(renderer, 20, drawStrip);
    const double rebinned = bestFrameTime(renderer, 10, [&] {
        view.navigation.overview.barsSummary = nullptr;
        drawStrip();
    });
    // Clicks at eight places along the strip, each to another step.
    double worst = 0;
    for (int i = 0; i < 8; i++) {
        queueClick(strip.x + strip.w * (2 * i + 1) / 16, strip.y + strip.h / 2);
        const double wall0 = wallSeconds();
        while (!processSDLEvent(view, model)) {
        }
        renderStep(view, static_cast<int>(model.stepNumber()), model.step());
        finishFrame(renderer);
        worst = std::max(worst, wallSeconds() - wall0);
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);  // the release, taken by no one
    }
    const double frame =
        bestFrameTime(renderer, 5, [&] { renderStep(view, static_cast<int>(model.stepNumber()), model.step()); });
    fprintf(out, "%.6f %.6f %.6f %.6f %d\n", kept, rebinned, worst, frame, strip.w);
    return 0;
}

int benchFigure14(const std::vector<std::string>& args) {
    const ChildRun_t run = runChild({selfPath(), "overview-times", args.at(0)}, true);
    double kept = 0, rebinned = 0, click = 0, frame = 0, columns = 0;
    if (sscanf(run.output.c_str(), "%lf %lf %lf %lf %lf", &kept, &rebinned, &click, &frame, &columns) != 5) {
        printRow(stdout, Row_t{"14", "run overview of " + args.at(0) + ": failed", "", "", "", "", ""});
        return 0;
    }
    printRow(stdout, Row_t{"14a", "overview strip redraw, " + formatFixed(columns, 0) + " columns, bars kept",
                           formatSeconds(kept), "bars binned again " + formatSeconds(rebinned),
                           formatFixed(rebinned / kept, 1) + "x faster", "<= 1 ms", kept <= 0.001 ? "yes" : "no"});
    printRow(stdout, Row_t{"14b", "click on the overview to its step drawn (worst of 8)", formatSeconds(click),
                           "the step's frame alone " + formatSeconds(frame), formatFixed(click / frame, 2) + "x",
                           "<= 50 ms", click <= 0.050 ? "yes" : "no"});
    return 0;
}

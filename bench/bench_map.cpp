// Figure 3: one 2D map frame (drawMapFrame: what renderStep draws, without its present) at several node
// counts, against the same frame with one filledCircleRGBA call per circle, both measured until the renderer
// has finished the frame. Reads a run's nodes through initialiseVisualizer and opens the viewer's window; the
// child holds the map view and the step it draws.
#include <algorithm>

#include "bench.h"
#include "bench_support.h"
#include "parameters_support.h"
#include "dravik/input_files.h"
#include "dravik/map_drawing.h"
#include "reference_drawing.h"

namespace {

// Activity of a busy step: of every eight nodes, three are inactive and five show one state each (received,
// collision, sent with an even and an odd flow, ignored); every histogram bin holds something.
void markActivity(StepData& step) {
    for (size_t i = 0; i < step.vectGraphicNode.size(); i++) {
        GraphicNode& node = step.vectGraphicNode[i];
        switch (i % 8) {
            case 3: node.hasReceived = true; break;
            case 4: node.hadCollision = true; break;
            case 5:
                node.hasTransmitted = true;
                node.lastTransmissionFlowIdseqno = 2;
                break;
            case 6:
                node.hasTransmitted = true;
                node.lastTransmissionFlowIdseqno = 3;
                break;
            case 7: node.hadIgnored = true; break;
            default: break;
        }
    }
    step.startTime = 0;
    step.stepDuration = 1000000;
    step.nbEvents = static_cast<int32_t>(step.vectGraphicNode.size());
    fillEveryHistogram(step);
}

}  // namespace

// Child: prints "nodes circles fast straightforward present fastComplementary straightforwardComplementary".
int benchMapFrames(const std::vector<std::string>& args) {
    const std::string& runDir = args.at(0);
    const int straightforwardRuns = std::stoi(args.at(1));
    FILE* out = keepTableOutput();
    const ScenarioParameters* sp =
        buildViewerParameters({"-D", runDir, "--complementaryNodeFloatInfoFileName", "neighbours.txt"});
    const RunInputs_t inputs = initialiseVisualizer();
    const DisplayFilters_t filters = startFilters(inputs);
    MapView_t view = openMapView(initialiseSDL(sp->getWorldXSize(), sp->getWorldZSize()), sp->getNodeZoom(), filters);
    SDL_Renderer* renderer = view.window.renderer;
    StepData step;
    step.vectGraphicNode = inputs.vectGraphicNode;
    markActivity(step);

    MapFrame_t frame = mapFrame(view);
    const size_t circles = straightforwardNodeCircles(step, frame).size();
    // The first frame reads the circle shapes back.
    bestFrameTime(renderer, 1, [&] { drawMapFrame(view, step, frame); });
    const double fast = bestFrameTime(renderer, 9, [&] { drawMapFrame(view, step, frame); });
    const double straightforward = straightforwardRuns > 0
                                       ? bestFrameTime(renderer, straightforwardRuns,
                                                       [&] { drawStraightforwardMapFrame(view.window, step, frame); })
                                       : 0;
    const double present = bestFrameTime(renderer, 5, [&] { SDL_RenderPresent(renderer); });

    view.filters.drawComplementaryFloat = true;  // the m key: complementary circles over the zones
    frame = mapFrame(view);
    const double fastComplementary = bestFrameTime(renderer, 9, [&] { drawMapFrame(view, step, frame); });
    const double straightforwardComplementary =
        straightforwardRuns > 0 ? bestFrameTime(renderer, straightforwardRuns,
                                                [&] { drawStraightforwardMapFrame(view.window, step, frame); })
                                : 0;
    fprintf(out, "%zu %zu %.6f %.6f %.6f %.6f %.6f\n", inputs.vectGraphicNode.size(), circles, fast, straightforward,
            present, fastComplementary, straightforwardComplementary);
    return 0;
}

int benchFigure3(const std::vector<std::string>& args) {
    const std::string self = selfPath();
    for (size_t i = 0; i < args.size(); i++) {
        // The straightforward frame of 10^6 nodes takes many seconds: it is drawn once.
        const ChildRun_t run = runChild({self, "map-frames", args[i], i + 1 < args.size() ? "3" : "1"}, true);
        double nodes = 0, circles = 0, fast = 0, straightforward = 0, present = 0, fastM = 0, straightforwardM = 0;
        if (sscanf(run.output.c_str(), "%lf %lf %lf %lf %lf %lf %lf", &nodes, &circles, &fast, &straightforward,
                   &present, &fastM, &straightforwardM) != 7) {
            printRow(stdout, Row_t{"3", "2D frame of " + args[i] + ": failed", "", "", "", "", ""});
            continue;
        }
        // 10^5 nodes within 50 ms, 10^6 nodes within 80 ms.
        const double target = nodes == 100000 ? 0.050 : nodes == 1000000 ? 0.080 : 0;  // s
        const bool targeted = target > 0;
        const std::string targetText = target == 0.050 ? "<= 50 ms" : "<= 80 ms";
        const std::string figure = "3" + std::string(1, static_cast<char>('a' + 2 * i));
        printRow(stdout, Row_t{figure,
                               "2D frame, " + formatCount(nodes) + " nodes, zones + dots (" + formatCount(circles) +
                                   " circles)",
                               formatSeconds(fast), "one call per circle " + formatSeconds(straightforward),
                               formatFixed(straightforward / fast, 0) + "x faster", targeted ? targetText : "",
                               targeted ? (fast <= target ? "yes" : "no") : ""});
        const std::string figureM = "3" + std::string(1, static_cast<char>('a' + 2 * i + 1));
        printRow(stdout, Row_t{figureM, "  same with complementary circles (m)", formatSeconds(fastM),
                               "one call per circle " + formatSeconds(straightforwardM),
                               formatFixed(straightforwardM / fastM, 0) + "x faster", targeted ? targetText : "",
                               targeted ? (fastM <= target ? "yes" : "no") : ""});
        if (i + 1 == args.size())
            printRow(stdout, Row_t{"", "  (present alone, vsync-paced under Xvfb: " + formatSeconds(present) + ")", "",
                                   "", "", "", ""});
    }
    return 0;
}

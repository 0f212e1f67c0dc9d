// Figure 5: 3D map frames (one pass of mainGLLoopMap's loop: input poll, legend, Renderer::redraw) of the first
// step of runs of several node counts, against a bare draw of the same two point layers in the same window and
// context (one glDrawArrays per layer, same shaders, camera, point sizes and blending, then the buffer swap),
// alternated frame by frame. Reads a run through initialiseVisualizer; the child holds the step model, the
// filters, the renderer and its own GL objects.
#include <algorithm>

#include "bench.h"
#include "bench_support.h"
#include "parameters_support.h"
#include "dravik/input_files.h"
#include "dravik/map3d.h"

namespace {

struct BareLayer_t {
    GLuint vao = 0, vbo = 0;
    GLsizei count = 0;
    float size = 0;  // pixels
};

BareLayer_t bareLayer(const std::vector<Point>& points, float size) {
    BareLayer_t layer;
    glGenVertexArrays(1, &layer.vao);
    glBindVertexArray(layer.vao);
    glGenBuffers(1, &layer.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, layer.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(points.size() * sizeof(Point)), points.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Point), reinterpret_cast<void*>(0));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Point), reinterpret_cast<void*>(3 * sizeof(float)));
    layer.count = static_cast<GLsizei>(points.size());
    layer.size = size;
    return layer;
}

}  // namespace

// Child: prints "staticPoints dynamicPoints viewerFrame bareFrame" (s per frame).
int benchGlFrames(const std::vector<std::string>& args) {
    FILE* out = keepTableOutput();
    const ScenarioParameters* sp = buildViewerParameters({"-D", args.at(0)});
    const RunInputs_t inputs = initialiseVisualizer();
    DisplayFilters_t filters = startFilters(inputs);
    // The first step of the run, as mainGLLoopMap starts.
    StepModel model(inputs.eventsPath, inputs.vectGraphicNode, sp->getInitialTimeSkip(), sp->getStepDuration());
    model.advanceStep(0);
    const StepData& step = model.step();
    Renderer renderer;
    renderer.createWindow("Dravik 0.9.5+");
    glRenderStaticStep(renderer, step, filters);
    glRecenterView(renderer, step.vectGraphicNode);
    GlNavigation_t navigation;
    glRenderNavigatedStep(renderer, navigation, 0, step, filters);

    // The same layers, camera and point sizes, drawn bare.
    const std::vector<Point> staticPoints = staticNodePoints(step.vectGraphicNode, filters);
    const std::vector<Point> dynamicPoints = activityPoints(step.vectGraphicNode, filters);
    float dpi = fallbackDpi;
    if (SDL_GetDisplayDPI(0, &dpi, nullptr, nullptr) != 0) dpi = fallbackDpi;
    const float fontSize = fontSizeForDpi(dpi);
    const std::pair<int, int> size = renderer.getWindowSize();
    const GlViewBox_t box = nodeViewBox(step.vectGraphicNode);
    const Matrix camera =
        cameraMatrix(Vector{-box.xoff, -box.yoff, -box.zoff},
                     Vector{0, 0, -viewDistance(box.zoff, box.width, box.height, size.first, size.second)},
                     Quaternion{1, 0, 0, 0}, size.first, size.second);
    const GLuint program = glCreateProgram();
    glAttachShader(program, createShader(GL_VERTEX_SHADER, pointVertexShader));
    glAttachShader(program, createShader(GL_FRAGMENT_SHADER, pointFragmentShader));
    glBindAttribLocation(program, 1, "inPosition");
    glBindAttribLocation(program, 2, "inColor");
    glLinkProgram(program);
    glUseProgram(program);
    glUniformMatrix4fv(glGetUniformLocation(program, "projMatrix"), 1, GL_FALSE, camera.data());
    const BareLayer_t layers[] = {bareLayer(staticPoints, staticPointSize(fontSize)),
                                  bareLayer(dynamicPoints, dynamicPointSize(fontSize))};
    SDL_Window* window = SDL_GL_GetCurrentWindow();

    // Single frames of each kind alternate, each finished before the clock stops; the least time of each kind
    // is kept, the one least disturbed by the other programs of the machine.
    const int pairs = staticPoints.size() > 500000 ? 8 : 30;
    double viewer = 1e30, bare = 1e30;
    for (int i = 0; i < pairs; i++) {
        double start = wallSeconds();
        if (glProcessSDLEvent(renderer, model, filters, navigation))
            glRenderNavigatedStep(renderer, navigation, static_cast<int>(model.stepNumber()), model.step(), filters);
        glDrawDrawingModesStates(renderer, filters);
        glDrawNavigation(renderer, navigation, model.step());
        renderer.redraw();
        glFinish();
        viewer = std::min(viewer, wallSeconds() - start);
        start = wallSeconds();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glUseProgram(program);
        for (const BareLayer_t& layer : layers) {
            glPointSize(layer.size);
            glBindVertexArray(layer.vao);
            glBindBuffer(GL_ARRAY_BUFFER, layer.vbo);
            glDrawArrays(GL_POINTS, 0, layer.count);
        }
        SDL_GL_SwapWindow(window);
        glFinish();
        bare = std::min(bare, wallSeconds() - start);
    }
    fprintf(out, "%zu %zu %.6f %.6f\n", staticPoints.size(), dynamicPoints.size(), viewer, bare);
    return 0;
}

int benchFigure5(const std::vector<std::string>& args) {
    char letter = 'a';
    for (const std::string& runDir : args) {
        const ChildRun_t run = runChild({selfPath(), "gl-frames", runDir}, true);
        double staticPoints = 0, dynamicPoints = 0, viewer = 0, bare = 0;
        if (sscanf(run.output.c_str(), "%lf %lf %lf %lf", &staticPoints, &dynamicPoints, &viewer, &bare) != 4) {
            printRow(stdout, Row_t{"5", "3D frames of " + runDir + ": failed", "", "", "", "", ""});
            continue;
        }
        const double ratio = viewer / bare;
        printRow(stdout, Row_t{std::string("5") + letter++,
                               "3D frame, " + formatCount(staticPoints) + " static + " + formatCount(dynamicPoints) +
                                   " activity points",
                               formatSeconds(viewer) + " (" + formatFixed(1 / viewer, 1) + " fps)",
                               "bare draw " + formatSeconds(bare) + " (" + formatFixed(1 / bare, 1) + " fps)",
                               formatFixed(ratio, 2), "<= 1.2", ratio <= 1.2 ? "yes" : "no"});
    }
    return 0;
}

// The --export mode: the 2D map, the 3D map or the chronogram drawn as their windows draw them, on SDL's
// offscreen driver, and read back into PNG files of the export directory. Reads the options record; owns
// the step model, the offscreen window or renderer, the image buffers and the thread that writes the files;
// writes the images, the views' console lines, the note of a range past the run and the errors.
//
// Sections:
//   - Names and steps
//   - Directory and video
//   - 2D map
//   - 3D map
//   - Chronogram
//   - Entry
#include "dravik/export_views.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "dravik/chrono_index.h"
#include "dravik/chronogram.h"
#include "dravik/map3d.h"
#include "dravik/map_drawing.h"
#include "dravik/output_file.h"
#include "dravik/packet_journey.h"
#include "dravik/png_image.h"
#include "dravik/step_pass.h"

// ============================================================================================================
// Names and steps
// ============================================================================================================

std::string stepImageName(unsigned long stepNumber) {
    char name[40];
    snprintf(name, sizeof name, "step-%06lu.png", stepNumber);
    return name;
}

std::string chronoImageName(int32_t node) { return "chrono-" + std::to_string(node) + ".png"; }

StepRange_t exportedSteps(const StepRange_t& option) {
    if (option.given) return option;
    return StepRange_t{true, false, 0, 0};
}

// ============================================================================================================
// Directory and video
// ============================================================================================================

namespace {

[[noreturn]] void failToWrite(const std::string& directory, const std::string& reason) {
    fatalError("*** ERROR *** cannot write the images in " + directory + ": " + reason);
}

// Creates the directory when missing and checks that a file can be created in it.
void prepareDirectory(const std::string& directory) {
    std::string error;
    if (!ensureDirectory(directory, error)) failToWrite(directory, error);
    OutputFile_t probe;
    if (!openOutputFile(directory + "/.dravik-export", probe, error)) failToWrite(directory, error);
    discardOutputFile(probe);
}

// SDL's video on its offscreen driver, which needs no display: chosen before SDL starts.
void startOffscreenVideo() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        fatalError(std::string("*** ERROR *** the offscreen video of --export cannot start: ") + SDL_GetError());
}

// The 2D views drawn by SDL's software renderer into the offscreen window's own surface, rather than by its
// OpenGL renderer through EGL: Mesa's driver and its compiler are then never loaded, which was most of the
// start-up of an export. The pixels are the same as the windows' OpenGL renderer gives, since every 2D drawing is
// opaque: 1-pixel points, axis-aligned lines and rectangles of opaque colours, and textures of alpha 0 or 255
// (solid text, painted circles and chronogram calls) copied unscaled. Chosen before the window's renderer.
void chooseSoftware2dRenderer() {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

[[noreturn]] void failToWriteImage(const std::string& path, const std::string& error) {
    fatalError("*** ERROR *** cannot write the image " + path + ": " + error);
}

void saveImage(const std::string& directory, const std::string& name, const RgbImage_t& image) {
    std::string error;
    const std::string path = directory + "/" + name;
    if (!savePng(path, image, error)) failToWriteImage(path, error);
}

// The image of a step handed to the thread that writes files, while the next step is drawn.
void saveImageMeanwhile(BackgroundPng_t& writing, const std::string& directory, const std::string& name,
                        RgbImage_t& image) {
    std::string failedPath, error;
    if (!startBackgroundPng(writing, directory + "/" + name, image, failedPath, error))
        failToWriteImage(failedPath, error);
}

void finishImages(BackgroundPng_t& writing) {
    std::string failedPath, error;
    if (!finishBackgroundPng(writing, failedPath, error)) failToWriteImage(failedPath, error);
}

// The 2D renderer's output, read back as the window would show it once presented, in the output's own byte order
// (the 32-bit pixels of blue, green, red and alpha), which needs no conversion.
void readRenderer(SDL_Renderer* renderer, RgbImage_t& image) {
    SDL_GetRendererOutputSize(renderer, &image.width, &image.height);
    image.layout = PixelLayout_t::BGRX;
    image.pixels.resize(static_cast<size_t>(image.width) * image.height * 4);
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_BGRA32, image.pixels.data(), image.width * 4) != 0)
        fatalError(std::string("*** ERROR *** the frame cannot be read back: ") + SDL_GetError());
}

// The 2D window of the export desktop, for the options' world.
Window2d_t openExportWindow2d(const ViewOptions_t& options) {
    return openWindow2d(
        computeWindowLayout(exportDesktop, histoWidth, histoHeight, options.worldXSize, options.worldZSize));
}

void noteRangeCut(const StepRange_t& range, const StepPassEnd_t& end) {
    if (end.rangeCut) std::cerr << rangeCutNote(range, end.lastStep) << std::endl;
}

// ============================================================================================================
// 2D map
// ============================================================================================================

// Each step as the 2D window draws it after its step line: the frame, the journey of --packet and the status panel
// over it.
void exportMap2d(const RunInputs_t& inputs, const ViewOptions_t& options) {
    StepModel model(inputs.eventsPath, inputs.vectGraphicNode, options.initialTimeSkip, options.stepDuration,
                    options.flow);
    MapView_t view = openMapView(openExportWindow2d(options), options.nodeZoom, startFilters(inputs));
    if (options.packet) view.journey = loadJourney(inputs.eventsPath, *options.packet);
    RgbImage_t image;
    BackgroundPng_t writing;
    const StepRange_t range = exportedSteps(options.stepRange);
    const StepPassEnd_t end = passSteps(model, range, "exporting steps", [&](unsigned long number) {
        printStepLine(static_cast<int>(number), model.step());
        composeMap(view, static_cast<int>(number), model.step());
        readRenderer(view.window.renderer, image);
        saveImageMeanwhile(writing, options.exportDirectory, stepImageName(number), image);
    });
    finishImages(writing);
    noteRangeCut(range, end);
}

// ============================================================================================================
// 3D map
// ============================================================================================================

// Each step as the 3D window's first frame shows it: the node points, the step's activity, the legend and the
// status line, and the lines of the journey of --packet; the frame-rate label, which a window shows from its second
// frame on, has no meaning here.
void exportMap3d(const RunInputs_t& inputs, const ViewOptions_t& options) {
    StepModel model(inputs.eventsPath, inputs.vectGraphicNode, options.initialTimeSkip, options.stepDuration,
                    options.flow);
    const DisplayFilters_t filters = startFilters(inputs);
    const std::pair<int, int> size = windowSizeForDesktop(exportDesktop.width, exportDesktop.height);
    Renderer renderer;
    renderer.createWindowOfSize("Dravik 0.9.5+", size.first, size.second, exportDpi);
    glRenderStaticStep(renderer, model.step(), filters);
    glRecenterView(renderer, model.step().vectGraphicNode);
    GlNavigation_t navigation;
    if (options.packet) navigation.journey = loadJourney(inputs.eventsPath, *options.packet);
    RgbImage_t image;
    BackgroundPng_t writing;
    const StepRange_t range = exportedSteps(options.stepRange);
    const StepPassEnd_t end = passSteps(model, range, "exporting steps", [&](unsigned long number) {
        glRenderNavigatedStep(renderer, navigation, static_cast<int>(number), model.step(), filters);
        glDrawDrawingModesStates(renderer, filters);
        glDrawNavigation(renderer, navigation, model.step());
        renderer.drawFrame();
        image.width = size.first;
        image.height = size.second;
        renderer.readFrame(image.pixels);
        saveImageMeanwhile(writing, options.exportDirectory, stepImageName(number), image);
    });
    finishImages(writing);
    noteRangeCut(range, end);
}

// ============================================================================================================
// Chronogram
// ============================================================================================================

// The window the chronogram opens on, with its console lines.
void exportChronogram(const RunInputs_t& inputs, const ViewOptions_t& options) {
    const Window2d_t window = openExportWindow2d(options);
    LogOutput events;
    events.open(inputs.eventsPath);
    // The image is all that is asked for: an index made meanwhile would not be finished by then.
    const ChronoData_t data = loadChronogramData(events, inputs.eventsPath, options, nullptr);
    ChronogramView_t view = openChronogramView(window, options);
    std::cout << "width: " << window.layout.windowWidth << std::endl;
    printChronogramLine(view);
    composeChronogram(view, data);
    RgbImage_t image;
    readRenderer(window.renderer, image);
    saveImage(options.exportDirectory, chronoImageName(options.chronoNodeId), image);
}

}  // namespace

// ============================================================================================================
// Entry
// ============================================================================================================

void exportViews(const RunInputs_t& inputs, const ViewOptions_t& options) {
    prepareDirectory(options.exportDirectory);
    startOffscreenVideo();
    // A chronogram node wins over the 3D map, which wins over the 2D map, as for the windows.
    if (options.chronoNodeId != -1 || !options.d3Mode) chooseSoftware2dRenderer();
    if (options.chronoNodeId != -1)
        exportChronogram(inputs, options);
    else if (options.d3Mode)
        exportMap3d(inputs, options);
    else
        exportMap2d(inputs, options);
    SDL_Quit();
    endProcess(0);
}

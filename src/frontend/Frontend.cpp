/*
 * Runs a game session in a desktop window. Opening builds the window first, then the renderers
 * that draw in its context, the input and, if possible, the sound; the destructor takes them down
 * with the window last. Each frame then flows from window events through the engine's step to
 * drawing and showing the picture. The window's pixel size, refreshed while events are read, is
 * shared by pointer mapping, the engine's screen and the drawing. Each frame's timings feed the
 * once-a-second report and the summary at the end.
 */
#include "frontend/Frontend.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "frontend/AudioOutput.h"
#include "frontend/Gl.h"
#include "frontend/InputMapping.h"
#include "frontend/SceneRenderer.h"
#include "frontend/UiRenderer.h"
#include "frontend/Window.h"
#include "platform/audio/AudioWorld.h"
#include "platform/core/Application.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/TouchControls.h"
#include "platform/render/GraphicsQuality.h"

namespace sortie::frontend {

namespace {
// About 4.2 ms, the shortest a frame may take in Run when vsync was asked for.
constexpr double kShortestFrame = 1.0 / 240;
// Seconds from SDL's high-resolution counter. Its starting point is arbitrary, so only differences
// between two calls mean anything.
double Now() { return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency()); }
}  // namespace

// Leaves the window and everything built on it null for Open to fill in. When Open fails, the
// destructor runs on such a half-built object, which is why it checks its pointers.
Frontend::Frontend(Engine& engine, Options options) : engine_(engine), options_(std::move(options)) {}

std::unique_ptr<Frontend> Frontend::Open(Engine& engine, const Options& options, std::string& error) {
    // The constructor is private, so std::make_unique cannot reach it.
    std::unique_ptr<Frontend> f(new Frontend(engine, options));
    WindowOptions w;
    w.width = options.width;
    w.height = options.height;
    w.vsync = options.vsync;
    w.fullScreen = options.fullScreen;
    f->window_ = Window::Open(w, error);
    if (!f->window_) return nullptr;
    f->scene_ = std::make_unique<SceneRenderer>(options.quality);
    // The settings menu shows and changes this; the window follows it (FollowQualitySetting).
    GraphicsQualitySetting::Set(static_cast<GraphicsQuality>(options.quality));
    // Starting from the same value as the setting keeps the first frame from switching quality.
    f->followedQuality_ = options.quality;
    f->scene_->MeasurePasses(options.printFrameRate);
    // The renderer reports a failed start through its error text, and without a scene there is no
    // point in going on. A font problem below only earns a warning.
    if (!f->scene_->error().empty()) {
        error = f->scene_->error();
        return nullptr;
    }
    f->ui_ = std::make_unique<UiRenderer>(engine.content().root());
    if (!f->ui_->fontProblem().empty()) LogWarning(f->ui_->fontProblem());

    // The player's controls: their file, or the defaults written to it on the first run.
    if (options.useDefaultControls) {
        f->controls_.settings = DefaultControls();
    } else {
        const std::string path = options.controlsPath.empty() ? DefaultControlsPath() : options.controlsPath;
        if (path.empty()) {
            f->controls_.settings = DefaultControls();
            f->controls_.problems.push_back("no config folder (HOME is not set); the default controls are used");
        } else {
            f->controls_ = LoadControls(path);
            if (f->controls_.wroteDefaults) Log("Wrote the default controls to " + path);
        }
        // Both the file's problems and the missing folder end up here. The list also stays in
        // `controls_`, where callers can read it.
        for (const std::string& p : f->controls_.problems) LogWarning(p);
    }
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);  // no pads is fine
    f->input_ = std::make_unique<InputMapping>(f->controls_.settings);
    f->input_->mouseIsFinger = options.touchLayout;
    if (options.touchLayout) engine.Service<TouchControls>().ShowLayout(true);
    f->input_->ApplyBindings(engine);
    f->input_->OpenConnectedPads();

    if (options.audio) {
        std::string why;
        if (std::unique_ptr<AudioOutput> out = AudioOutput::Open(engine.content().root(), why)) {
            // Taken before the move below, which hands the output to the session's AudioWorld and
            // leaves `out` null.
            f->audio_ = out.get();
            engine.Service<AudioWorld>().SetBackend(std::move(out));
        } else {
            Log("No sound (" + why + "); the game plays on silently");
        }
    }
    Application::SetURLOpener(OpenWithSystemOpener);
    // Set here as well as in each frame, so code that asks before the first frame already sees the
    // window's real size.
    Screen::SetSize(f->window_->pixelWidth(), f->window_->pixelHeight());
    return f;
}

Frontend::~Frontend() {
    // The session may outlive the window: give it back its silent backend
    // before the sound device closes, and stop sending addresses out.
    if (audio_)
        if (AudioWorld* world = engine_.FindService<AudioWorld>()) world->SetBackend(nullptr);
    Application::SetURLOpener(nullptr);
    if (window_) SDL_SetRelativeMouseMode(SDL_FALSE);
    // Reset by hand because the input opened the pads and has to go before the controller
    // subsystem quits below.
    input_.reset();
    ui_.reset();  // both need the window's context
    scene_.reset();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    window_.reset();
}

// ------------------------------------------------------------------ frames

bool Frontend::ReadEvents() {
    // Pairs the window's size in window units with its size in pixels. The two differ on
    // high-density displays, for example 1280 x 720 against 2560 x 1440, and mouse events come in
    // window units.
    auto space = [this] {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_->sdl(), &w, &h);
        return PointerSpace{w, h, window_->pixelWidth(), window_->pixelHeight()};
    };
    PointerSpace now = space();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // The rest of the queue is still handled. The flag is never cleared, so each later frame
        // ends at once too.
        if (e.type == SDL_QUIT) closed_ = true;
        if (e.type == SDL_WINDOWEVENT &&
            (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)) {
            window_->RefreshSize();
            now = space();
        }
        // Every event comes through here, resizes included, and `now` has already been renewed for
        // those. Toggling full screen changes the size as well, so it is renewed again for the
        // events that follow.
        if (input_->Handle(e, engine_, now) == InputMapping::Command::ToggleFullScreen) {
            window_->ToggleFullScreen();
            now = space();
        }
    }
    return !closed_;
}

// A quality chosen in the settings menu takes effect on the next picture
// (a change of the choice, so a quality the program sets on the renderer
// itself stays); shaders that fail to build keep the old quality and say why.
void Frontend::FollowQualitySetting() {
    // The cast relies on both enums giving the same qualities the same numbers, as does the one in
    // Open.
    const auto wanted = static_cast<RenderQuality>(GraphicsQualitySetting::Current());
    if (wanted == followedQuality_) return;
    // Recorded before the attempt, so a quality that fails to build is tried and warned about
    // once, not on every frame.
    followedQuality_ = wanted;
    if (wanted == scene_->quality()) return;
    if (!scene_->SetQuality(wanted))
        LogWarning("the " + std::string(QualityName(wanted)) + " quality cannot be drawn: " + scene_->error());
}

// The order matters: events first, then capture, the engine's step, drawing and the swap. A closed
// window returns before the engine steps.
bool Frontend::RunFrame(double dt) {
    if (!ReadEvents()) return false;
    // Read after the events, which may have resized the window.
    const int width = window_->pixelWidth(), height = window_->pixelHeight();
    Screen::SetSize(width, height);

    int mx = 0, my = 0, ww = 0, wh = 0;
    SDL_GetMouseState(&mx, &my);
    SDL_GetWindowSize(window_->sdl(), &ww, &wh);
    const Vec2 cursor = PointerSpace{ww, wh, width, height}.FromWindow(static_cast<float>(mx), static_cast<float>(my));
    const bool capture = input_->UpdateCapture(engine_, cursor);
    // Compared with SDL's own state, so the mode is switched only when it really differs.
    if (capture != (SDL_GetRelativeMouseMode() == SDL_TRUE)) SDL_SetRelativeMouseMode(capture ? SDL_TRUE : SDL_FALSE);
    ShowCaptureInTitle();

    if (options_.beforeStep) options_.beforeStep(dt, capture);
    const double start = Now();
    engine_.Step(dt);
    const double stepped = Now();
    // Inside the span timed as drawing, so a switch of quality shows up there and not in the game
    // logic.
    FollowQualitySetting();
    Draw(dt);
    // Measuring: wait for the picture to be finished, so the drawing time is
    // the renderer's work and not hidden in the swap.
    if (options_.printFrameRate || keepPictures_) glFinish();
    const double drawn = Now();
    // Copied before the swap, after which OpenGL leaves the back buffer's contents undefined. The
    // copy and any screenshot count as present time.
    if (keepPictures_) lastPicture_ = window_->ReadPixels();
    // Clearing the path makes one request give one picture. A failure is kept for Run, which turns
    // it into exit code 1.
    if (!shootTo_.empty()) {
        std::string error;
        if (!window_->SavePng(shootTo_, error)) screenshotError_ = error;
        shootTo_.clear();
    }
    window_->Present();
    const double shown = Now();

    // With the step ending at 4 ms, drawing at 10 and the swap at 16, this gives logic 4, drawing
    // 6, present 6 and total 16. Reading events lies outside all of them.
    last_ = {stepped - start, drawn - stepped, shown - drawn, shown - start};
    if (options_.printFrameRate) ReportFrameRate(shown);
    // The game may have asked to quit during this very step.
    return !closed_ && !Application::IsQuitRequested();
}

void Frontend::Draw(double dt) {
    const int width = window_->pixelWidth(), height = window_->pixelHeight();
    scene_->Draw(engine_, width, height);
    // On the frames the scene's passes are measured, the UI is timed as a pass of its own.
    const bool measuring = scene_->lastPassTimes().measured;
    double start = 0;
    if (measuring) {
        // Waits for the scene's remaining work, so it is not charged to the UI; the second wait
        // below makes sure the UI's own work is in the figure.
        glFinish();
        start = Now();
    }
    ui_->Draw(engine_, width, height, dt, SDL_GetNumTouchDevices() > 0);
    if (measuring) {
        glFinish();
        uiPassMs_ = 1000 * (Now() - start);
    }
}

int Frontend::Run() {
    // A set number of frames is a recording (a screenshot, a measurement):
    // it steps at a steady 60 a second so it comes out the same every time.
    const bool steady = options_.frames >= 0;
    const double frameTime = 1.0 / 60.0;
    double before = Now();
    for (long frame = 0;; ++frame) {
        const double now = Now();
        // The first frame has no earlier one to measure from. Later steps are capped, so after a
        // stall of three seconds the game moves on by a quarter of one.
        const double dt = steady || frame == 0 ? frameTime : std::clamp(now - before, 0.0, 0.25);
        before = now;
        // With a limit of 3 the frames are 0, 1 and 2, and 2 is the last. A limit of 0 still draws
        // one frame.
        const bool last = options_.frames >= 0 && frame + 1 >= options_.frames;
        // Asked for before the frame runs, because RunFrame takes the picture just ahead of its
        // swap.
        if (last && !options_.screenshotPath.empty()) shootTo_ = options_.screenshotPath;
        const bool going = RunFrame(dt);
        // Some drivers (a virtual display) take the vsync request and never
        // wait: keep from drawing far faster than any screen shows.
        if (!steady && options_.vsync) {
            // A frame of 1.2 ms leaves about 2.97 ms spare and waits 2, since SDL_Delay takes
            // whole milliseconds. Less than one is not worth a call.
            const double spare = kShortestFrame - (Now() - now);
            if (spare > 0.001) SDL_Delay(static_cast<Uint32>(spare * 1000));
        }
        // Checked before the loop can end, or a failed screenshot of the last frame would still
        // return 0.
        if (!screenshotError_.empty()) {
            std::fprintf(stderr, "sortie: %s\n", screenshotError_.c_str());
            return 1;
        }
        if (!going || last) break;
        if (options_.seconds >= 0 && engine_.clock().time >= options_.seconds) break;
    }
    if (options_.printFrameRate) {
        const FrameTimes::Summary run = frameTimes_.WholeRun();
        std::printf("whole run: %zu frames, p50 %.1f ms, p99 %.1f ms, worst %.1f ms\n", run.frames, 1000 * run.p50,
                    1000 * run.p99, 1000 * run.worst);
        std::fflush(stdout);
    }
    return 0;
}

// Adds the frame just shown to the running sums, and prints and resets them once at least a second
// has passed. `now` is the time the picture was shown.
void Frontend::ReportFrameRate(double now) {
    // The start value of -1 marks that nothing has been counted yet. The frame skipped here is
    // missing from the whole-run summary as well.
    if (countingSince_ < 0) {  // the first frame builds meshes and fonts: not counted
        countingSince_ = now;
        return;
    }
    sum_.logic += last_.logic;
    sum_.drawing += last_.drawing;
    sum_.present += last_.present;
    sum_.total += last_.total;
    const SceneRenderer::PassTimes& pass = scene_->lastPassTimes();
    passSum_.frames += pass.measured ? 1 : 0;
    passSum_.shadow += pass.shadow;
    passSum_.opaque += pass.opaque;
    passSum_.sky += pass.sky;
    passSum_.seeThrough += pass.seeThrough;
    passSum_.particles += pass.particles;
    passSum_.scaleUp += pass.scaleUp;
    // `uiPassMs_` keeps its value between measured frames, so without this test an old figure
    // would be added again and again.
    passSum_.ui += pass.measured ? uiPassMs_ : 0;
    frameTimes_.Add(last_.total);
    ++framesCounted_;
    // The span usually runs a little over a second, so the rate divides by its real length: 61
    // frames in 1.016 s print as 60.0 fps.
    if (now - countingSince_ < 1.0) return;
    const double n = framesCounted_;
    // Keeps the percentages from dividing by zero.
    const double total = std::max(sum_.total, 1e-9);
    const FrameTimes::Summary second = frameTimes_.TakeSecond();
    std::printf("%.1f fps at %dx%d: %.1f ms a frame, game logic %.1f ms (%.0f%%), drawing %.1f ms (%.0f%%), "
                "showing %.1f ms (%.0f%%); frames p50 %.1f ms, p99 %.1f ms, worst %.1f ms\n",
                n / (now - countingSince_), window_->pixelWidth(), window_->pixelHeight(), 1000 * sum_.total / n,
                1000 * sum_.logic / n, 100 * sum_.logic / total, 1000 * sum_.drawing / n, 100 * sum_.drawing / total,
                1000 * sum_.present / n, 100 * sum_.present / total, 1000 * second.p50, 1000 * second.p99,
                1000 * second.worst);
    // The pass times are averaged over the measured frames only, which can be fewer than
    // `framesCounted_`; the floor of 1 covers a second with none.
    const double m = std::max(passSum_.frames, 1);
    std::printf("  passes (%s quality, %d frames measured): shadow %.2f ms, opaque %.2f ms, sky %.2f ms, "
                "see-through %.2f ms, particles %.2f ms, scale-up %.2f ms, ui %.2f ms\n",
                QualityName(scene_->quality()), passSum_.frames, passSum_.shadow / m, passSum_.opaque / m,
                passSum_.sky / m, passSum_.seeThrough / m, passSum_.particles / m, passSum_.scaleUp / m,
                passSum_.ui / m);
    std::fflush(stdout);
    passSum_ = {};
    sum_ = {};
    framesCounted_ = 0;
    // The next span starts at this frame's end, so no time falls between two reports.
    countingSince_ = now;
}

void Frontend::ShowCaptureInTitle() {
    // 0 when the game decides the capture itself, 1 when the mouse is captured, 2 when it is free;
    // the number picks the title below. `titleState_` starts at -1, so the first call always sets
    // one, and later calls touch the window only on a change.
    const int state = InputMapping::GameDecidesCapture() ? 0 : input_->captured() ? 1 : 2;
    if (state == titleState_) return;
    titleState_ = state;
    const char* titles[] = {"Sortie", "Sortie - Esc frees the mouse",
                            "Sortie - hold the left button or press Esc to look around"};
    window_->SetTitle(titles[state]);
}

}  // namespace sortie::frontend

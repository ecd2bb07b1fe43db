#pragma once
// The game in a desktop window: each frame reads the devices, runs one
// engine frame, draws the scene and the UI, and shows the picture. Sound
// goes to SDL_mixer when a sound device opens (headless machines play on
// silently), outside addresses open with the desktop's opener, and the
// player's controls come from their controls file.
//
//   Frontend::Options options;
//   auto window = Frontend::Open(engine, options, error);
//   if (window) return window->Run();
//
// Tests drive it frame by frame with RunFrame(dt) and their own clock.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frontend/FrameTimes.h"
#include "frontend/SceneRendererQuality.h"
#include "frontend/ControlSettings.h"

namespace sortie {
class Engine;
}

namespace sortie::frontend {

class AudioOutput;
class InputMapping;
class SceneRenderer;
class UiRenderer;
class Window;

class Frontend {
public:
    struct Options {
        int width = 1280;
        int height = 720;
        bool vsync = true;
        bool fullScreen = false;
        // Frames to run before quitting (-1: until the window is closed);
        // with `screenshotPath` the last frame's picture is written there.
        long frames = -1;
        double seconds = -1;  // game seconds to run before quitting (-1: no limit)
        std::string screenshotPath;
        bool printFrameRate = false;  // a line a second: frame rate, logic and drawing time, time per pass
        RenderQuality quality = RenderQuality::High;
        bool audio = true;
        // Where the player's controls are kept; empty: the user's config folder.
        std::string controlsPath;
        // Use these controls and touch no file (tests).
        bool useDefaultControls = false;
        // Called with each frame's real time step and whether the mouse is
        // captured, just before the engine runs the frame, the frame's input
        // all fed (a recording).
        std::function<void(double dt, bool mouseCaptured)> beforeStep;
        // Play like a phone: the phone's controls show and the mouse is a finger.
        bool touchLayout = false;
    };

    // Opens the window on the running session, or returns null with `error`
    // saying why (the caller then plays headless).
    static std::unique_ptr<Frontend> Open(Engine& engine, const Options& options, std::string& error);
    ~Frontend();
    Frontend(const Frontend&) = delete;
    Frontend& operator=(const Frontend&) = delete;

    // Runs until the window is closed, the game quits, or the frame or time
    // limit of the options is reached. Returns the program's exit code.
    int Run();
    // One frame of `dt` real seconds. False once the window was closed or
    // the game asked to quit.
    bool RunFrame(double dt);

    Window& window() { return *window_; }
    InputMapping& input() { return *input_; }
    SceneRenderer& scene() { return *scene_; }
    UiRenderer& ui() { return *ui_; }
    AudioOutput* audio() const { return audio_; }  // null without a sound device
    const ControlsLoad& controls() const { return controls_; }
    // The picture of the frame drawn last, top row first, RGBA (tests).
    const std::vector<uint8_t>& LastPicture() const { return lastPicture_; }
    // Keep a copy of each frame's picture for LastPicture (tests).
    void KeepPictures(bool on) { keepPictures_ = on; }

    struct Timing {
        double logic = 0;    // seconds in the engine's frame
        double drawing = 0;  // seconds drawing the scene and the UI, finished
        double present = 0;  // seconds showing the picture (waiting for the display)
        double total = 0;
    };
    const Timing& lastTiming() const { return last_; }

private:
    Frontend(Engine& engine, Options options);
    bool ReadEvents();
    void Draw(double dt);
    void ReportFrameRate(double now);
    void ShowCaptureInTitle();
    void FollowQualitySetting();

    Engine& engine_;
    Options options_;
    ControlsLoad controls_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<SceneRenderer> scene_;
    std::unique_ptr<UiRenderer> ui_;
    std::unique_ptr<InputMapping> input_;
    AudioOutput* audio_ = nullptr;  // owned by the session's AudioWorld
    bool closed_ = false;
    bool keepPictures_ = false;
    RenderQuality followedQuality_ = RenderQuality::High;  // the settings menu's choice, as last followed
    std::vector<uint8_t> lastPicture_;
    int titleState_ = -1;
    std::string shootTo_;         // write this frame's picture here
    std::string screenshotError_;
    Timing last_;
    Timing sum_;
    struct PassSums {
        int frames = 0;
        double shadow = 0, opaque = 0, sky = 0, seeThrough = 0, particles = 0, scaleUp = 0, ui = 0;
    } passSum_;
    double uiPassMs_ = 0;  // the UI's drawing on the last measured frame
    FrameTimes frameTimes_;
    int framesCounted_ = 0;
    double countingSince_ = -1;
};

}  // namespace sortie::frontend

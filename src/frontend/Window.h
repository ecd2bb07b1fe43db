#pragma once
// The desktop window and its OpenGL 3.3 core context. The window is
// resizable; F11 (through the front end) switches it to a borderless full
// screen on its display and back. Sizes are in drawable pixels, which is
// what the game's Screen and the UI work in.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;

namespace sortie::frontend {

struct WindowOptions {
    int width = 1280;
    int height = 720;
    bool vsync = true;
    bool fullScreen = false;
    std::string title = "Sortie";
};

// True when the environment names an X11 or Wayland display to open a window on.
bool DisplayAvailable();

class Window {
public:
    // Opens the window, or returns null with `error` saying why (no video
    // device, no OpenGL 3.3). Starts SDL's video part; the window's
    // destruction stops it.
    static std::unique_ptr<Window> Open(const WindowOptions& options, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* sdl() const { return window_; }
    // The size of the picture in pixels (larger than the window's size in
    // points on a high-density display).
    int pixelWidth() const { return pixelWidth_; }
    int pixelHeight() const { return pixelHeight_; }
    // Window points to pixels (mouse and touch positions come in points).
    float pixelsPerPoint() const;
    // Reads the size again after the window changed.
    void RefreshSize();

    bool fullScreen() const { return fullScreen_; }
    void SetFullScreen(bool on);
    void ToggleFullScreen() { SetFullScreen(!fullScreen_); }
    // On by default. Some drivers refuse; the answer is what took effect.
    bool SetVSync(bool on);
    bool vsync() const { return vsync_; }
    void SetTitle(const std::string& title);

    // The picture drawn so far this frame, top row first, RGBA.
    std::vector<uint8_t> ReadPixels() const;
    // Writes the picture drawn so far this frame as a PNG file. Call before Present.
    bool SavePng(const std::string& path, std::string& error) const;
    void Present();

private:
    Window() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    int pixelWidth_ = 0, pixelHeight_ = 0;
    bool fullScreen_ = false;
    int windowedWidth_ = 0, windowedHeight_ = 0;  // to go back to from full screen
    bool vsync_ = false;
};

}  // namespace sortie::frontend

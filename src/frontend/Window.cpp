/*
 * Opens an SDL window with an OpenGL 3.3 core context, switches its mode and reads its picture
 * back. Open brings up the video system, the window and the context in that order, and the
 * destructor takes them down in reverse. The drawable size is cached: pixelsPerPoint, ReadPixels
 * and SavePng use the copy, so RefreshSize has to follow a resize from outside. Within a frame the
 * order is draw, read back if wanted, then Present.
 */
#include "frontend/Window.h"

#include <SDL.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdlib>

#include "frontend/Gl.h"

namespace sortie::frontend {

bool DisplayAvailable() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

namespace {
// SDL reads these attributes when it creates the window and the context, so they have to be set
// before both.
void AskForCoreContext() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
}
}  // namespace

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot start the video system: ") + SDL_GetError();
        return nullptr;
    }
    // From here each early return destroys `w`, whose destructor copes with a missing window or
    // context and balances the SDL start above.
    std::unique_ptr<Window> w(new Window());
    AskForCoreContext();
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  options.width, options.height, flags);
    if (!w->window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) {
        error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(w->window_, w->context_);
    w->fullScreen_ = options.fullScreen;
    // Kept even when opening in full screen, so that leaving it has a size to return to.
    w->windowedWidth_ = options.width;
    w->windowedHeight_ = options.height;
    w->SetVSync(options.vsync);
    w->RefreshSize();
    return w;
}

Window::~Window() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// A drawable 2560 pixels wide in a window 1280 points wide gives 2. A width of zero gives 1
// instead of a division by zero.
float Window::pixelsPerPoint() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return w > 0 ? static_cast<float>(pixelWidth_) / static_cast<float>(w) : 1.0f;
}

void Window::RefreshSize() { SDL_GL_GetDrawableSize(window_, &pixelWidth_, &pixelHeight_); }

void Window::SetFullScreen(bool on) {
    if (on == fullScreen_) return;
    // The size must be taken before the switch; afterwards SDL would report the full-screen one.
    if (on) SDL_GetWindowSize(window_, &windowedWidth_, &windowedHeight_);
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullScreen_ = on;
    // Without a window manager nobody else puts the old size back.
    if (!on && !fullScreen_ && windowedWidth_ > 0) SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
    RefreshSize();
}

// `||` tries plain sync only when adaptive sync is refused. When turning sync off fails, `vsync_`
// stays true, so the result is false.
bool Window::SetVSync(bool on) {
    // Adaptive sync first where the driver has it, so a late frame tears
    // instead of waiting a whole refresh.
    if (on) vsync_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    else vsync_ = SDL_GL_SetSwapInterval(0) != 0;
    return vsync_ == on;
}

void Window::SetTitle(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

std::vector<uint8_t> Window::ReadPixels() const {
    const int w = pixelWidth_, h = pixelHeight_;
    std::vector<uint8_t> bottomUp(static_cast<size_t>(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The back buffer holds the unpresented frame; after a swap its contents are undefined.
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    // OpenGL reads from the bottom row; pictures are stored from the top.
    std::vector<uint8_t> topDown(bottomUp.size());
    const size_t row = static_cast<size_t>(w) * 4;
    // With h = 720, output row 0 comes from row 719 and output row 719 from row 0.
    for (int y = 0; y < h; ++y)
        std::copy_n(bottomUp.data() + static_cast<size_t>(h - 1 - y) * row, row, topDown.data() + y * row);
    for (size_t i = 3; i < topDown.size(); i += 4) topDown[i] = 255;  // the window has no see-through parts
    return topDown;
}

bool Window::SavePng(const std::string& path, std::string& error) const {
    const std::vector<uint8_t> pixels = ReadPixels();
    if (!stbi_write_png(path.c_str(), pixelWidth_, pixelHeight_, 4, pixels.data(), pixelWidth_ * 4)) {
        error = "cannot write the screenshot \"" + path + "\"";
        return false;
    }
    return true;
}

void Window::Present() { SDL_GL_SwapWindow(window_); }

}  // namespace sortie::frontend

#pragma once
// Scratch folders, a session on the test scenes, and the desktop window
// for the tests that need a display (they skip without one; `make test`
// runs them under Xvfb).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "frontend/Frontend.h"
#include "frontend/Window.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "support/TempDir.h"

namespace sortie::frontend_test {

using sortie::testing::ReadBytes;
using sortie::testing::TempDir;
using sortie::testing::WriteBytes;

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (had_) ::setenv(name_.c_str(), old_.c_str(), 1);
        else ::unsetenv(name_.c_str());
    }

private:
    std::string name_, old_;
    bool had_ = false;
};

inline EngineConfig ContentConfig() {
    EngineConfig c;
    c.contentRoot = SORTIE_CONTENT_DIR;
    return c;
}

// Pins every library loaded so far (the OpenGL driver among them) until the
// process ends, so the leak checker can tell whose allocations it finds.
void KeepLoadedLibrariesLoaded();

struct Rgb {
    int r, g, b;
};

// A session on the window's test scene, shown in a 1280 x 720 window with
// the default controls and no sound. Frames step with the test's clock.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!frontend::DisplayAvailable()) GTEST_SKIP() << "no display to open a window on (make test runs Xvfb)";
        ASSERT_TRUE(engine.LoadSceneNow("FrontendTest"));
        Open(1280, 720);
    }
    void Open(int width, int height) {
        window.reset();
        frontend::Frontend::Options o;
        o.width = width;
        o.height = height;
        o.vsync = false;
        o.audio = false;
        o.useDefaultControls = true;
        std::string error;
        window = frontend::Frontend::Open(engine, o, error);
        ASSERT_TRUE(window) << error;
        KeepLoadedLibrariesLoaded();
        window->KeepPictures(true);
    }
    void TearDown() override {
        window.reset();
        Screen::SetSize(1280, 720);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(window->RunFrame(0.02));
    }
    // The last frame's colour at a point given from the top-left, as a screen shows it.
    Rgb PixelAt(int x, int y) const {
        const std::vector<uint8_t>& p = window->LastPicture();
        const size_t i = (static_cast<size_t>(y) * Screen::width() + x) * 4;
        return {p[i], p[i + 1], p[i + 2]};
    }

    Engine engine{ContentConfig()};
    std::unique_ptr<frontend::Frontend> window;
};

inline bool Near(Rgb a, Rgb b, int tolerance = 3) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

inline std::ostream& operator<<(std::ostream& o, Rgb c) { return o << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")"; }

}  // namespace sortie::frontend_test

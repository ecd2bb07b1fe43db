#pragma once
// The application and its screen: quitting, opening outside addresses, the
// package identifier, and the screen's size and orientation.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sortie {

enum class ScreenOrientation { Portrait, Landscape };

class Screen {
public:
    static int width();
    static int height();
    static ScreenOrientation orientation();
    // Set by the front end (or a test) when the window or device changes;
    // components whose screen rectangle changed size are told by the UI.
    static void SetSize(int width, int height);
    // Counts size changes, so the UI can tell that layouts need recomputing.
    static uint64_t Version();
};

class Application {
public:
    static void Quit();
    static bool IsQuitRequested();

    // Opens an outside address (a store page, the privacy policy) with the
    // system's opener. Only schemes on the allow-list are opened, and the
    // address is passed as one argument, never through a shell. Headless
    // runs only log the address. Returns false when the address is refused.
    static bool OpenURL(std::string_view url);
    static void SetAllowedSchemes(std::vector<std::string> schemes);  // default: http, https
    static bool IsAllowedURL(std::string_view url);
    // Where opened addresses go: headless (log only) by default; the
    // windowed front end installs the system opener.
    static void SetURLOpener(std::function<bool(const std::string&)> opener);
    static const std::vector<std::string>& OpenedURLs();  // for tests

    static std::string identifier();
    static void SetIdentifier(std::string id);
    static std::string version();

    // Resets the application state for a new session.
    static void ResetForSession();
};

// Starts the desktop's opener ("xdg-open URL") with an argument vector.
bool OpenWithSystemOpener(const std::string& url);

}  // namespace sortie

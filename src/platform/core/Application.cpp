/*
 * Holds the state of the application and the screen in one process-wide AppState and starts the
 * desktop's opener for outside addresses. The static methods share that state without locking, so
 * they belong on one thread. OpenURL checks an address, notes it and passes it to the installed
 * opener. OpenWithSystemOpener repeats the check because it can also be called directly, then
 * spawns a process that is collected at a later open.
 */
#include "platform/core/Application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>

#include "platform/core/Log.h"

extern char** environ;

namespace sortie {

namespace {
struct AppState {
    int width = 1280;
    int height = 720;
    uint64_t screenVersion = 0;
    bool quit = false;
    std::vector<std::string> schemes{"http", "https"};
    std::function<bool(const std::string&)> opener;
    std::vector<std::string> opened;
    std::string identifier = "com.sortie.game";
};
AppState& State() {
    static AppState s;
    return s;
}
}  // namespace

int Screen::width() { return State().width; }
int Screen::height() { return State().height; }
ScreenOrientation Screen::orientation() {
    // A square screen counts as landscape.
    return State().width >= State().height ? ScreenOrientation::Landscape : ScreenOrientation::Portrait;
}
void Screen::SetSize(int w, int h) {
    // Sizes are raised to at least 1, and an unchanged size returns early, so Version() moves only
    // on a real change.
    w = std::max(1, w);
    h = std::max(1, h);
    if (w == State().width && h == State().height) return;
    State().width = w;
    State().height = h;
    ++State().screenVersion;
}
uint64_t Screen::Version() { return State().screenVersion; }

void Application::Quit() {
    State().quit = true;
    Log("Application quit requested");
}
bool Application::IsQuitRequested() { return State().quit; }

void Application::SetAllowedSchemes(std::vector<std::string> schemes) { State().schemes = std::move(schemes); }

bool Application::IsAllowedURL(std::string_view url) {
    auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    std::string scheme(url.substr(0, colon));
    // Schemes compare in lower case, so "HTTP" matches "http"; entries of the allow-list must be
    // lower case themselves.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    if (std::find(State().schemes.begin(), State().schemes.end(), scheme) == State().schemes.end()) return false;
    // No control characters or spaces: the address is data for the opener, nothing else.
    for (unsigned char c : url)
        if (c < 0x21 || c == 0x7f) return false;
    // Something must follow the colon: "http:" has size 5 and its colon at 4, and 5 > 5 fails.
    return url.size() > colon + 1;
}

bool Application::OpenURL(std::string_view url) {
    std::string u(url);
    if (!IsAllowedURL(u)) {
        LogWarning("Refused to open address \"" + u + "\": only http and https addresses are opened");
        return false;
    }
    // Noted before the opener runs, so the list also holds addresses whose opener then fails.
    State().opened.push_back(u);
    if (State().opener) return State().opener(u);
    Log("Open address: " + u);
    return true;
}

void Application::SetURLOpener(std::function<bool(const std::string&)> opener) { State().opener = std::move(opener); }
const std::vector<std::string>& Application::OpenedURLs() { return State().opened; }

std::string Application::identifier() { return State().identifier; }
void Application::SetIdentifier(std::string id) { State().identifier = std::move(id); }
std::string Application::version() { return "0.1"; }

// The scheme list, opener and identifier are kept, and screenVersion counts on instead of
// restarting, so a reader comparing versions still sees a change of size.
void Application::ResetForSession() {
    AppState& s = State();
    s.quit = false;
    s.opened.clear();
    // A new session starts on the default screen, like a freshly started program.
    if (s.width != 1280 || s.height != 720) ++s.screenVersion;
    s.width = 1280;
    s.height = 720;
}

namespace {
// Openers run on their own; the finished ones are collected at the next
// open so they do not linger as zombies.
std::vector<pid_t>& RunningOpeners() {
    static std::vector<pid_t> pids;
    return pids;
}
void ReapFinishedOpeners() {
    // With WNOHANG, waitpid gives 0 while the child runs; its pid once it has finished, or -1 on
    // an error, drops the entry.
    std::erase_if(RunningOpeners(), [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}
}  // namespace

// True means the opener process was started, not that it showed the address.
bool OpenWithSystemOpener(const std::string& url) {
    if (!Application::IsAllowedURL(url)) return false;
    ReapFinishedOpeners();
    pid_t pid = 0;
    std::string prog = "xdg-open";
    char* argv[] = {prog.data(), const_cast<char*>(url.c_str()), nullptr};
    int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (rc != 0) {
        LogWarning("Could not start the system opener for \"" + url + "\"");
        return false;
    }
    RunningOpeners().push_back(pid);
    return true;
}

}  // namespace sortie

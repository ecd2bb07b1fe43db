// The leak checker and the desktop's libraries. The X11, D-Bus and OpenGL
// driver libraries keep some allocations until the process ends, and the
// driver is unloaded before the check runs, which hides where they came
// from. Keeping every loaded library loaded lets the check name them, and
// the list below leaves them out, so the game's own leaks still show.
//
// Pinning what is loaded once a window is open was not enough: the driver
// loads more of itself later (and again for the next window), and when such
// a part is unloaded before the exit its globals go with it, so blocks it
// still holds look unreferenced: a "leak" from "<unknown module>" that no
// list can name, seen in about one run in eight. So this test program never
// unloads a library: its dlclose (which the window and driver libraries call
// in place of the C library's) keeps the library, its blocks stay reachable
// and any leak that is reported stays named.
#include <dlfcn.h>
#include <link.h>

#include "FrontendTestSupport.h"

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n"
           "leak:libX11.so\n"
           "leak:libxcb.so\n"
           "leak:libGLX_mesa.so\n"
           "leak:libGLX.so\n"
           "leak:libGLdispatch.so\n"
           "leak:_dri.so\n"
           "leak:libLLVM\n"
           "leak:libgallium\n"
           "leak:libglapi.so\n";
}

extern "C" int dlclose(void*) noexcept { return 0; }

namespace sortie::frontend_test {

void KeepLoadedLibrariesLoaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && info->dlpi_name[0])
                if (void* h = dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(h);
            return 0;
        },
        nullptr);
}

}  // namespace sortie::frontend_test

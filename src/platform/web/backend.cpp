#include "platform/web/backend.hpp"

#include <sys/stat.h>

#include "platform/web/canvas_display.hpp"
#include "platform/web/stb_fonts.hpp"

namespace ombrast::platform::web {

Backend open_backend(const DisplayOptions& options, std::string&) {
    // Emscripten's C library starts with a umask of 0777, under which every
    // file the game saves would get no permission bits at all and could not be
    // read back (the highscore table after a reload); 022 is the desktop's usual.
    ::umask(022);
    Backend backend;
    if (options.headless) {
        backend.display = std::make_unique<NoDisplay>();
    } else {
        backend.display = std::make_unique<CanvasDisplay>();
    }
    backend.fonts = std::make_unique<StbRasteriser>();
    return backend;
}

}  // namespace ombrast::platform::web

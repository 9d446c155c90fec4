// Which SDL renderer shows the frame. The frame is composed by our own code, so
// the renderer only copies one texture a frame: a real GPU does that for free,
// but OpenGL emulated on the processor (Mesa's llvmpipe, softpipe, swrast, as
// under Xvfb or on a machine without a GPU driver) costs several times what
// SDL's own software renderer does, so that one is taken there instead.

#include <cstring>

#include "platform/sdl/window_display.hpp"

namespace ombrast::platform::sdl {
namespace {

constexpr unsigned gl_renderer = 0x1F01;  // GL_RENDERER
using GetString = const unsigned char* (*)(unsigned);

bool emulated_gl(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr) return false;
    if (std::strncmp(info.name, "opengl", 6) != 0) return false;  // "opengl" and "opengles2"
    auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (get_string == nullptr) return false;
    const auto* name = reinterpret_cast<const char*>(get_string(gl_renderer));
    if (name == nullptr) return false;
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
        if (std::strstr(name, software) != nullptr) return true;
    }
    return false;
}

}  // namespace

SDL_Renderer* create_presenting_renderer(SDL_Window* window) {
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (renderer != nullptr && !emulated_gl(renderer)) return renderer;
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    // The window surface itself, not a texture of an emulated GL behind it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, 0);
    return renderer;
}

}  // namespace ombrast::platform::sdl

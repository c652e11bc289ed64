// The display connection's descriptor, kept apart: the X11 header's names
// would clash with the layer's.
#include <SDL.h>
#include <SDL_syswm.h>

namespace winlayer {

int displayConnection(void* sdlWindow) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (sdlWindow == nullptr || !SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdlWindow), &info)) return -1;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11 && info.info.x11.display != nullptr) return ConnectionNumber(info.info.x11.display);
#endif
    return -1;
}

}  // namespace winlayer

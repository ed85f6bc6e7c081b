#pragma once
// A key as the window system reports it, put into SDL's event queue: found by the label on the
// key, held or let go.

#include <SDL.h>

namespace cl::test {

inline void pushKey(SDL_Keycode label, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = label;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(label);
    SDL_PushEvent(&e);
}

}  // namespace cl::test

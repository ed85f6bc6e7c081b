#pragma once
// The desktop window: SDL2 with an OpenGL 3.3 core context (the ES 3.0 subset is what the
// renderer uses), feeding the engine's input snapshot from SDL's events.

#include <memory>
#include <string>

#include "platform/core/Input.h"

#include <glm/vec2.hpp>

namespace cl {

class Engine;

struct WindowOptions {
    std::string title = "Coachline";
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool hidden = false;  // for screenshots and tests: render without showing a window
    bool vsync = true;
};

class Window {
public:
    // Opens the window and its GL context; throws std::runtime_error with SDL's reason if not.
    explicit Window(const WindowOptions& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // True when a display can be reached at all (so `play` can say so before trying).
    static bool displayAvailable();

    // Takes every pending event into the engine's input; window close and quit ask the engine
    // to quit. F11 toggles fullscreen; Escape is the device's back key (Key::Escape).
    void pumpEvents(Engine& engine);
    void swap();
    void setFullscreen(bool on);
    bool fullscreen() const { return fullscreen_; }

    // Size of the drawable in pixels (may differ from the window size on high-DPI screens).
    glm::ivec2 drawableSize() const;
    void* sdlWindow() const { return window_; }
    void* glContext() const { return context_; }

    // Events the UI layer wants too (ImGui); called for every SDL event before the engine sees it.
    using EventTap = bool (*)(const void* sdlEvent, void* user);  // true: consumed
    void setEventTap(EventTap tap, void* user) {
        tap_ = tap;
        tapUser_ = user;
    }

private:
    void* window_ = nullptr;   // SDL_Window*
    void* context_ = nullptr;  // SDL_GLContext
    bool fullscreen_ = false;
    EventTap tap_ = nullptr;
    void* tapUser_ = nullptr;
    // The game pad the game listens to: the last one plugged in (SDL_GameController*, its
    // joystick instance id).
    void* pad_ = nullptr;
    int padId_ = -1;
    void padEvent(const void* sdlEvent, Input& in);
};

}  // namespace cl

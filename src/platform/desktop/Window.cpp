/*
 * Opens an SDL window with an OpenGL context and turns SDL's events into the engine's input state.
 * Once a frame, pumpEvents drains the queue: a tap may consume an event first, then keys, mouse
 * and touches are translated on the spot while game pad events go on to padEvent. Pointer
 * positions are turned from SDL's top-left origin into pixels from the bottom-left corner. Touches
 * are the one input built up across frames here: the last list is aged, changed by the new events
 * and put back whole. The constructor must succeed before the other members can use the window,
 * except for the static display check.
 */
#include "platform/desktop/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace cl {
namespace {

// Maps by scancode, the key's physical place, so the result doesn't change with the keyboard
// layout. Letters, digits and function keys are mapped by their distance from the first of their
// run, which needs Key to list them in the same unbroken order as SDL: C is two past A, so it
// becomes Key::A + 2. Reordering Key would silently remap them.
Key keyFromScancode(SDL_Scancode sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::A) + (sc - SDL_SCANCODE_A));
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int>(Key::Num1) + (sc - SDL_SCANCODE_1));
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (sc - SDL_SCANCODE_F1));
    switch (sc) {
        // SDL puts 0 after 9, not before 1, so it can't join the digit range above.
        case SDL_SCANCODE_0: return Key::Num0;
        case SDL_SCANCODE_SPACE: return Key::Space;
        case SDL_SCANCODE_RETURN: return Key::Enter;
        case SDL_SCANCODE_ESCAPE: return Key::Escape;
        case SDL_SCANCODE_AC_BACK: return Key::Escape;  // a phone's back key
        case SDL_SCANCODE_TAB: return Key::Tab;
        case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
        case SDL_SCANCODE_DELETE: return Key::Delete;
        case SDL_SCANCODE_LEFT: return Key::Left;
        case SDL_SCANCODE_RIGHT: return Key::Right;
        case SDL_SCANCODE_UP: return Key::Up;
        case SDL_SCANCODE_DOWN: return Key::Down;
        case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
        case SDL_SCANCODE_RSHIFT: return Key::RightShift;
        case SDL_SCANCODE_LCTRL: return Key::LeftCtrl;
        case SDL_SCANCODE_RCTRL: return Key::RightCtrl;
        case SDL_SCANCODE_LALT: return Key::LeftAlt;
        case SDL_SCANCODE_RALT: return Key::RightAlt;
        default: return Key::Unknown;
    }
}

// Buttons without a match become Unknown, and padEvent passes that on to Input, whereas pumpEvents
// drops unknown keys.
PadButton padButtonFromSdl(Uint8 b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A: return PadButton::A;
        case SDL_CONTROLLER_BUTTON_B: return PadButton::B;
        case SDL_CONTROLLER_BUTTON_X: return PadButton::X;
        case SDL_CONTROLLER_BUTTON_Y: return PadButton::Y;
        case SDL_CONTROLLER_BUTTON_BACK: return PadButton::Back;
        case SDL_CONTROLLER_BUTTON_GUIDE: return PadButton::Guide;
        case SDL_CONTROLLER_BUTTON_START: return PadButton::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return PadButton::LeftStick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return PadButton::RightStick;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return PadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return PadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::DpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::DpadRight;
        default: return PadButton::Unknown;
    }
}

}  // namespace

// Handles the pad events that pumpEvents passes on. One pad is listened to at a time: padId_ holds
// its instance id, and events carrying another id are ignored.
void Window::padEvent(const void* ev, Input& in) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(ev);
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            // e.cdevice.which is a device index here; the newest pad takes over.
            SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);
            // A pad that can't be opened leaves the current one in use.
            if (!c) {
                log::warn(str("game pad: cannot open it: ", SDL_GetError()));
                break;
            }
            // The old pad is closed only after the new one has opened. SDL counts the opens of a
            // device, so even if both are the same pad it stays open.
            if (pad_) SDL_GameControllerClose(static_cast<SDL_GameController*>(pad_));
            pad_ = c;
            // Later events name a pad by its instance id, not by the device index used to open it,
            // so the id is what has to be kept.
            padId_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
            const char* name = SDL_GameControllerName(c);
            log::info(str("game pad: ", name ? name : "(no name)", " plugged in"));
            in.setPadConnected(false);  // a new pad starts with nothing held
            in.setPadConnected(true);
            break;
        }
        case SDL_CONTROLLERDEVICEREMOVED:
            // Here the event carries an instance id, unlike the added event. Removing a pad that
            // was already replaced must not disconnect the current one.
            if (e.cdevice.which != padId_) break;
            SDL_GameControllerClose(static_cast<SDL_GameController*>(pad_));
            pad_ = nullptr;
            padId_ = -1;
            log::info("game pad: unplugged");
            in.setPadConnected(false);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (e.cbutton.which == padId_)
                in.setPadButton(padButtonFromSdl(e.cbutton.button), e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERAXISMOTION: {
            if (e.caxis.which != padId_) break;
            // Scales SDL's 16-bit range so that 32767 becomes 1.0 and 16384 about 0.5. No dead
            // zone is applied here.
            float v = static_cast<float>(e.caxis.value) / 32767.0f;
            switch (e.caxis.axis) {
                case SDL_CONTROLLER_AXIS_LEFTX: in.setPadAxis(PadAxis::LeftX, v); break;
                case SDL_CONTROLLER_AXIS_LEFTY: in.setPadAxis(PadAxis::LeftY, -v); break;  // +Y up
                case SDL_CONTROLLER_AXIS_RIGHTX: in.setPadAxis(PadAxis::RightX, v); break;
                case SDL_CONTROLLER_AXIS_RIGHTY: in.setPadAxis(PadAxis::RightY, -v); break;
                // A trigger rests at 0 and goes up to 1, so values below zero are cut off.
                case SDL_CONTROLLER_AXIS_TRIGGERLEFT: in.setPadAxis(PadAxis::TriggerLeft, std::max(0.0f, v)); break;
                case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: in.setPadAxis(PadAxis::TriggerRight, std::max(0.0f, v)); break;
                default: break;
            }
            break;
        }
        default: break;
    }
}

// Looks only at the environment and connects to nothing: either an X11 or a Wayland display is
// enough, and a variable that is set but empty counts as missing.
bool Window::displayAvailable() {
    const char* d = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (d && *d) || (w && *w);
}

// A destructor doesn't run for an object whose constructor threw, so each failure below has to
// undo the steps before it.
Window::Window(const WindowOptions& options) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0)
        throw std::runtime_error(std::string("cannot start the video system: ") + SDL_GetError());
    // The GL attributes must be set before the window is created, since SDL picks the window's
    // pixel format from them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches arrive as touches, not as a mouse
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
    // The desktop kind of fullscreen keeps the screen's own resolution, so the drawable may not
    // have the size asked for in the options.
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* w = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     options.width, options.height, flags);
    if (!w) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
        throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
    }
    SDL_GLContext ctx = SDL_GL_CreateContext(w);
    if (!ctx) {
        // The reason is copied before the cleanup, as those calls may replace SDL's error text.
        std::string why = SDL_GetError();
        SDL_DestroyWindow(w);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
        throw std::runtime_error("cannot create an OpenGL 3.3 context: " + why);
    }
    window_ = w;
    context_ = ctx;
    fullscreen_ = options.fullscreen;
    // This and the glGetString calls below need a current context; creating the context has made
    // it current.
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    log::info(str("window: ", options.width, "x", options.height, ", OpenGL ",
                  reinterpret_cast<const char*>(glGetString(GL_VERSION)), " (",
                  reinterpret_cast<const char*>(glGetString(GL_RENDERER)), ")"));
    // Pads already plugged in arrive as SDL_CONTROLLERDEVICEADDED events like later ones.
}

// Goes in reverse order of dependence: the pad and the context are released while SDL and the
// window still exist, and the subsystems are left last.
Window::~Window() {
    if (pad_) SDL_GameControllerClose(static_cast<SDL_GameController*>(pad_));
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
}

glm::ivec2 Window::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &w, &h);
    return {w, h};
}

// Also reached from F11 in pumpEvents, which flips the value of fullscreen_ kept here.
void Window::setFullscreen(bool on) {
    SDL_SetWindowFullscreen(static_cast<SDL_Window*>(window_), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    fullscreen_ = on;
}

void Window::swap() { SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_)); }

// Input is updated in the order in which SDL queued the events. The window sizes are read once at
// the start, so all positions in one call use the same scale.
void Window::pumpEvents(Engine& engine) {
    Input& in = engine.input();
    glm::ivec2 size = drawableSize();
    int winW = 0, winH = 0;
    SDL_GetWindowSize(static_cast<SDL_Window*>(window_), &winW, &winH);
    // SDL gives mouse positions in window units, which differ from pixels on high-DPI screens.
    // With a 1280 wide window and a 2560x1440 drawable the scale is 2, so a click at (100, 50)
    // becomes (200, 1340). A width of zero falls back to 1 to avoid the division.
    float scale = winW > 0 ? static_cast<float>(size.x) / static_cast<float>(winW) : 1.0f;
    // Pixels from the bottom-left corner, as the engine's input counts them.
    auto toPixels = [&](int x, int y) {
        return glm::vec2(static_cast<float>(x) * scale, static_cast<float>(size.y) - static_cast<float>(y) * scale);
    };
    // Works on a copy of last frame's touches, because SDL sends nothing for a finger that is held
    // still and it would otherwise vanish.
    std::vector<Touch> touches = in.touches();
    for (auto& t : touches) {
        t.deltaPosition = glm::vec2(0.0f);
        if (t.phase == TouchPhase::Began || t.phase == TouchPhase::Moved) t.phase = TouchPhase::Stationary;
    }
    // An ended touch stays in the list for one frame, so that the game can see it end, and is
    // dropped at the next pump.
    std::erase_if(touches, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });

    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // A consumed event goes no further, not even a quit or a key release.
        if (tap_ && tap_(&e, tapUser_)) continue;
        switch (e.type) {
            case SDL_QUIT: engine.requestQuit(); break;
            case SDL_WINDOWEVENT:
                // Releases that happen while another window has the focus never arrive here, so
                // anything held would stay down without this.
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) in.releaseAll();
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                // Auto-repeat of a held key is not a new press.
                if (e.key.repeat) break;
                // F11 still reaches the game as a key after the toggle.
                if (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_F11) setFullscreen(!fullscreen_);
                Key k = keyFromScancode(e.key.keysym.scancode);
                if (k != Key::Unknown) in.setKey(k, e.type == SDL_KEYDOWN);
                break;
            }
            case SDL_MOUSEMOTION: in.setMousePosition(toPixels(e.motion.x, e.motion.y)); break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                // The position is set before the button, so a press is seen where it happened even
                // if no motion event came first.
                in.setMousePosition(toPixels(e.button.x, e.button.y));
                // Buttons other than right and middle, side buttons included, count as left.
                MouseButton b = e.button.button == SDL_BUTTON_RIGHT    ? MouseButton::Right
                                : e.button.button == SDL_BUTTON_MIDDLE ? MouseButton::Middle
                                                                       : MouseButton::Left;
                in.setMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
                break;
            }
            case SDL_MOUSEWHEEL: in.addScroll(static_cast<float>(e.wheel.y)); break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // SDL gives finger positions as fractions of the window with y downwards, so they
                // are scaled by the drawable itself and y is flipped: 0.25 on a 1440 high drawable
                // becomes 1080.
                glm::vec2 p(e.tfinger.x * static_cast<float>(size.x), (1.0f - e.tfinger.y) * static_cast<float>(size.y));
                int id = static_cast<int>(e.tfinger.fingerId);
                auto it = std::find_if(touches.begin(), touches.end(), [&](const Touch& t) { return t.fingerId == id; });
                // A move or release of a finger that isn't in the list also makes an entry. It
                // starts at the event's own position, so its delta is zero.
                if (e.type == SDL_FINGERDOWN || it == touches.end()) {
                    touches.push_back(Touch{id, p, glm::vec2(0.0f), 0.0f, TouchPhase::Began});
                    it = touches.end() - 1;
                }
                if (e.type == SDL_FINGERMOTION) {
                    // Deltas add up over one pump: moves from 100 to 110 and then to 125 give 25.
                    // The old position is needed here, so it is replaced only afterwards.
                    it->deltaPosition += p - it->position;
                    it->phase = TouchPhase::Moved;
                } else if (e.type == SDL_FINGERUP) {
                    it->phase = TouchPhase::Ended;
                }
                it->position = p;
                it->deltaTime = 0.0f;
                break;
            }
            case SDL_CONTROLLERDEVICEADDED:
            case SDL_CONTROLLERDEVICEREMOVED:
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
            case SDL_CONTROLLERAXISMOTION: padEvent(&e, in); break;
            default: break;
        }
    }
    float dt = engine.time().unscaledDeltaTime;
    // deltaTime grows while a finger rests and goes back to zero on its next event. It uses the
    // unscaled frame time, so it doesn't follow the game's time scale.
    for (auto& t : touches)
        if (t.phase == TouchPhase::Stationary) t.deltaTime += dt;
    in.setTouches(std::move(touches));
}

}  // namespace cl

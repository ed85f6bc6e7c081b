#pragma once
// Input as a per-frame snapshot. The front end (or a test script) feeds raw state at any time;
// at the start of each frame the engine turns it into what behaviours read during that frame.

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

namespace cl {

enum class Key : std::uint16_t {
    Unknown = 0,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    Space, Enter, Escape, Tab, Backspace, Delete,
    Left, Right, Up, Down,
    LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Count
};

// Names as scripts and key bindings spell them: "A", "Num1", "Space", "Escape", "Left", "F12".
std::string_view keyName(Key key);
std::optional<Key> parseKey(std::string_view name);

// A game pad's buttons and axes, named as the usual two-handed pad lays them out (A at the
// bottom of the four face buttons). Triggers read 0..1, sticks -1..1 with +Y up.
enum class PadButton : std::uint8_t {
    Unknown = 0,
    A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
    DpadUp, DpadDown, DpadLeft, DpadRight,
    Count
};
enum class PadAxis : std::uint8_t { LeftX = 0, LeftY, RightX, RightY, TriggerLeft, TriggerRight, Count };

// Names as bindings spell them: "A", "Start", "LeftShoulder", "DpadUp".
std::string_view padButtonName(PadButton button);
std::optional<PadButton> parsePadButton(std::string_view name);

// Everything of the pad at one moment: what a front end feeds and what a recording keeps.
struct PadState {
    bool connected = false;
    std::bitset<static_cast<std::size_t>(PadButton::Count)> buttons;
    std::array<float, static_cast<std::size_t>(PadAxis::Count)> axes{};
    bool operator==(const PadState&) const = default;
};

enum class MouseButton : std::uint8_t { Left = 0, Right = 1, Middle = 2 };

enum class TouchPhase : std::uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    bool operator==(const Touch&) const = default;
    int fingerId = 0;
    glm::vec2 position{0.0f};       // pixels from the bottom-left corner
    glm::vec2 deltaPosition{0.0f};  // movement since the last frame
    float deltaTime = 0.0f;         // seconds since this touch last changed
    TouchPhase phase = TouchPhase::Began;
};

class Input {
    static constexpr std::size_t kKeys = static_cast<std::size_t>(Key::Count);

public:
    // Everything fed so far that the next frame will take in, and what the last frame took
    // (for the mouse's movement): what a replay records and sets back.
    struct Raw {
        std::bitset<kKeys> held, downEvents, upEvents;
        std::array<bool, 3> mouseHeld{}, mouseDownEvents{}, mouseUpEvents{};
        glm::vec2 mousePosition{0.0f};
        float scroll = 0.0f;
        std::vector<Touch> touches;
        bool overWidget = false;
        glm::vec2 lastMousePosition{0.0f};
        bool firstFrame = true;
        // The pad as fed, with the presses, releases and unplugging the next frame will see.
        PadState pad;
        decltype(PadState::buttons) padDownEvents, padUpEvents;
        bool padLost = false;
        bool operator==(const Raw&) const = default;
    };
    Raw raw() const;
    void setRaw(const Raw& raw);

    // --- what behaviours read during a frame ---
    bool key(Key k) const { return held_.test(index(k)); }
    bool keyDown(Key k) const { return down_.test(index(k)); }  // went down this frame
    bool keyUp(Key k) const { return up_.test(index(k)); }      // went up this frame
    bool anyKeyDown() const { return down_.any(); }

    bool mouseButton(MouseButton b) const { return mouseHeld_[idx(b)]; }
    bool mouseButtonDown(MouseButton b) const { return mouseDown_[idx(b)]; }
    bool mouseButtonUp(MouseButton b) const { return mouseUp_[idx(b)]; }
    glm::vec2 mousePosition() const { return mousePos_; }
    glm::vec2 mouseDelta() const { return mouseDelta_; }
    float mouseScroll() const { return scroll_; }

    int touchCount() const { return static_cast<int>(touches_.size()); }
    const std::vector<Touch>& touches() const { return touches_; }
    // The i-th touch of this frame; an index out of range gives a resting touch, not a crash.
    Touch touch(int i) const;

    bool pointerOverWidget() const { return overWidget_; }

    // The game pad (one: the last one plugged in).
    bool padConnected() const { return pad_.connected; }
    bool padButton(PadButton b) const { return pad_.buttons.test(padIndex(b)); }
    bool padButtonDown(PadButton b) const { return padDown_.test(padIndex(b)); }
    bool padButtonUp(PadButton b) const { return padUp_.test(padIndex(b)); }
    bool anyPadButtonDown() const { return padDown_.any(); }
    float padAxis(PadAxis a) const { return pad_.connected ? pad_.axes[static_cast<std::size_t>(a) % kPadAxes] : 0.0f; }
    // The pad went away this frame (unplugged, or its battery gave out).
    bool padLost() const { return padLost_; }
    const PadState& pad() const { return pad_; }

    // --- feeding: takes effect at the next frame ---
    void setKey(Key k, bool down);
    void setMouseButton(MouseButton b, bool down);
    void setMousePosition(glm::vec2 pixels) { rawMousePos_ = pixels; }
    void addScroll(float amount) { rawScroll_ += amount; }
    void setTouches(std::vector<Touch> touches) { rawTouches_ = std::move(touches); }
    void setPointerOverWidget(bool over) { rawOverWidget_ = over; }
    void releaseAll();  // focus lost: every key and button goes up, the pad's too (it stays connected)
    void setPadConnected(bool connected);  // unplugging lets every pad button go
    void setPadButton(PadButton b, bool down);
    void setPadAxis(PadAxis a, float value);
    // The whole pad at once (a replay): buttons that changed go down or up as if pressed.
    void setPad(const PadState& state);

    // Called by the engine at the start of every frame.
    void beginFrame();

private:
    static std::size_t index(Key k) {
        auto i = static_cast<std::size_t>(k);
        return i < kKeys ? i : 0;
    }
    static constexpr std::size_t kPadButtons = static_cast<std::size_t>(PadButton::Count);
    static constexpr std::size_t kPadAxes = static_cast<std::size_t>(PadAxis::Count);
    static std::size_t padIndex(PadButton b) {
        auto i = static_cast<std::size_t>(b);
        return i < kPadButtons ? i : 0;
    }
    static std::size_t idx(MouseButton b) { return static_cast<std::size_t>(b) % 3; }

    std::bitset<kKeys> held_, down_, up_;
    std::bitset<kKeys> rawHeld_, rawDownEvents_, rawUpEvents_;
    std::array<bool, 3> mouseHeld_{}, mouseDown_{}, mouseUp_{};
    std::array<bool, 3> rawMouseHeld_{}, rawMouseDownEvents_{}, rawMouseUpEvents_{};
    glm::vec2 mousePos_{0.0f}, mouseDelta_{0.0f}, rawMousePos_{0.0f};
    float scroll_ = 0.0f, rawScroll_ = 0.0f;
    std::vector<Touch> touches_, rawTouches_;
    bool overWidget_ = false, rawOverWidget_ = false;
    PadState pad_, rawPad_;
    std::bitset<kPadButtons> padDown_, padUp_, rawPadDown_, rawPadUp_;
    bool padLost_ = false, rawPadLost_ = false;
    bool firstFrame_ = true;
};

}  // namespace cl

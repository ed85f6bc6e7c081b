#pragma once
// The widget service: lays out every canvas for the screen size, lists what to draw in order,
// and routes the pointer and typed text to widgets. The front end feeds it pointer events and
// draws its draw list; headless runs press buttons by their scene path through the same hit test
// a finger would use, so a covered, hidden or non-interactable button does not react.
//
// The canvases and the widgets below them are kept as a tree, made again only when the scene's
// structure changes, so a frame never searches the scene.
//
// Draw order is the depth-first order of shown widgets (a parent before its children, earlier
// siblings first), canvases by sortOrder; later items are on top and take the pointer first.
// Pointer positions are pixels from the bottom-left corner of the screen, y up.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/content/Asset.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Input.h"
#include "platform/core/Object.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Effects.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/VectorGraphic.h"
#include "platform/ui/Widgets.h"

namespace cl {

class Engine;

enum class DrawKind { Image, Text, Shapes, Transition };

// One thing to draw, in screen pixels, with everything the renderer needs.
struct DrawItem {
    DrawKind kind = DrawKind::Image;
    SceneObject object;
    UiRect rect;
    bool clipped = false;  // draw only inside `clip` (scroll views)
    UiRect clip;
    Color color;           // the graphic's colour times its button's state tint
    float scale = 1.0f;    // screen pixels per reference pixel
    // Image
    Sprite sprite;
    ImageType imageType = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    float fillAmount = 1.0f;
    bool preserveAspect = false;
    bool modal = false;    // a modal panel's dim layer (Panel::modal)
    // Text
    std::string text;
    FontAsset font;
    float fontSizePx = 0.0f;
    TextAlign alignment = TextAlign::MiddleCenter;
    bool wrap = true;
    // Shapes, in the box of VectorGraphic; `pressed`: its widget is held down now
    std::vector<Shape> shapes;
    bool pressed = false;
    // Shine over this item: band centre 0..1 across the rect, or -1 for none.
    float shine = -1.0f;
    Color shineColor;
    float shineWidth = 0.0f;
    float shineAngle = 0.0f;

    // The part of an image that a horizontal or vertical fill shows (the whole rect otherwise).
    UiRect filledRect() const;
};

enum class PressOutcome {
    Pressed,
    NotFound,         // no object at that path
    NotAWidget,       // the object has no widget of the kind asked for
    Hidden,           // the object or a parent is hidden, or the widget is disabled
    NotOnCanvas,      // not below any shown canvas, so never laid out
    OutOfView,        // its centre is off the screen or clipped away by a scroll view
    NoHitArea,        // nothing of it catches the pointer at its centre (no raycast graphic)
    Covered,          // something drawn on top of it takes the press
    NotInteractable,
};
std::string_view pressOutcomeName(PressOutcome o);

struct PressResult {
    PressOutcome outcome = PressOutcome::NotFound;
    std::string path;     // the widget asked for
    SceneObject blocker;  // Covered: the object that took the press
    std::string message;  // a line saying what happened
    explicit operator bool() const { return outcome == PressOutcome::Pressed; }
};

// What the outside world did to the widgets between frames, for a replay recorder: the front
// end's pointer and typing, scripted taps (a press, at the centre it found) and typing, the
// screen size. Calls made from inside a frame (the game's own) are not told.
enum class UiOp : std::uint8_t { Tap, Down, Move, Up, Scroll, Text, Backspace, Submit, ScreenSize, TypeText };
struct UiEvent {
    UiOp op = UiOp::Tap;
    glm::vec2 point{0.0f};  // the pointer, or the screen size
    float amount = 0.0f;    // scroll steps
    std::string_view path{};  // TypeText
    std::string_view text{};  // Text, TypeText
};

class UiSystem {
public:
    explicit UiSystem(Engine& engine);

    void setScreenSize(glm::vec2 pixels);
    glm::vec2 screenSize() const { return screen_; }

    // The player's size for everything on screen: every canvas's own scale is multiplied by it.
    // Kept within kMinUiScale..kMaxUiScale; a value that is not a number leaves it as it is.
    static constexpr float kMinUiScale = 0.75f, kMaxUiScale = 1.5f;
    void setUiScale(float scale);
    float uiScale() const { return uiScale_; }

    // Inside a frame the layout is made once, and again when the scene changes (an object made,
    // shown, hidden or destroyed, a component added, removed, enabled or disabled), the screen
    // size changes or the pointer acts; a value written straight into a widget's fields (a
    // RectTransform's position) shows at the next frame's layout, or at once after
    // refreshLayout(). Between frames every query lays out afresh, so a change made a moment
    // ago by a script or a test is always seen.
    void refreshLayout();
    const std::vector<DrawItem>& drawList();
    // What the last drawList() gave, not made again: for what the front end draws over it.
    const std::vector<DrawItem>& lastDrawList() const { return draw_; }
    // The laid-out rectangle of an object on a canvas, in pixels; none when not laid out.
    std::optional<UiRect> rectOf(SceneObject object);
    // The topmost object whose graphic catches the pointer at p; none over empty screen.
    SceneObject hitTest(glm::vec2 p);
    // Transitions playing now, in the order they were started.
    std::vector<ScreenTransition*> activeTransitions();

    // --- scripted input ---
    // Presses the button or toggle at `path` by a tap at its centre.
    PressResult press(std::string_view path);
    PressResult press(SceneObject widget);
    // Focuses the input field at `path` (a tap at its centre), replaces its text with `text`
    // as typed, and ends the edit (onEndEdit runs).
    PressResult typeText(std::string_view path, const std::string& text);
    // Whether a tap at the centre of this button or toggle would press it now.
    bool canPress(SceneObject widget) { return static_cast<bool>(reach(widget, {}, false)); }

    // A finger down and up at p, as a press at a widget's centre makes it (replays).
    void tap(glm::vec2 p);
    void setInputTap(std::function<void(const UiEvent&)> tap) { inputTap_ = std::move(tap); }

    // --- the front end's pointer and keyboard ---
    void pointerDown(glm::vec2 p);
    void pointerMove(glm::vec2 p);
    void pointerUp(glm::vec2 p);
    void scroll(glm::vec2 p, float steps);  // wheel steps, positive away from the player
    void textInput(const std::string& typed);  // into the focused field
    void backspace();
    void submit();  // Enter: ends the edit of a single-line field
    InputField* focusedField() const { return focused_.get(); }
    bool pointerIsDown() const { return down_; }

    // --- the game pad's focus (UiPadFocus.cpp) ---
    // The button the pad has chosen, while it can still be pressed; none otherwise.
    SceneObject padFocus();
    // Moves the focus to the nearest pressable button that way (x right, y up); with no focus
    // yet, to the one nearest the middle of the screen. Returns whether something has it now.
    bool movePadFocus(glm::vec2 direction);
    // Presses the button that has the focus, as a tap would; false when none has it.
    bool pressPadFocus();
    void clearPadFocus() { padFocus_ = {}; }
    // Whether the pad's A of this frame went to the focus (so it is not also an OK key).
    bool padPressTaken() const;
    // The pad's d-pad and A, each frame (installed as an input hook).
    void padStep(const Input& in);

    // For ScreenTransition::play.
    void addTransition(ScreenTransition* t);
    // Drops pointer, drag and focus state (a new scene).
    void reset();

private:
    // The components of one object that the layout cares about, found once per change of the
    // scene's shape.
    struct Parts {
        RectTransform* rect = nullptr;
        Slider* slider = nullptr;
        GridLayout* grid = nullptr;
        ListLayout* list = nullptr;
        ScrollView* scroll = nullptr;
        ShineEffect* shine = nullptr;
        LayoutRoom* room = nullptr;
        Selectable* selectable = nullptr;  // the first of them
        InputField* field = nullptr;
        std::vector<Selectable*> selectables;  // in component order
        std::vector<Graphic*> graphics;        // images, labels and drawn shapes, in component order
        std::vector<DrawKind> kinds;           // per graphic: Image, Text (a label) or Shapes
    };
    // Every object below a canvas, whether shown or not: what the layout walks.
    struct TreeNode {
        SceneObject object;
        int parent = -1;  // none for a canvas
        std::vector<int> children;
        Parts parts;
    };
    // Where the layout put a tree node, when it did.
    struct Node {
        bool laidOut = false;
        UiRect rect;
        bool clipped = false;
        UiRect clip;
        float scale = 1.0f;
    };
    struct HitEntry {
        SceneObject object;
        UiRect rect;
        bool clipped = false;
        UiRect clip;
    };

    // UiSystem.cpp: what is cached, and when it is made again.
    void watch(Component& c, bool added);
    void ensureLayout();
    void ensureTree();
    void buildTree();
    int addToTree(SceneObject o, int parent);
    const Node* nodeOf(SceneObject o) const;
    int treeIndexOf(SceneObject o) const;
    void changed() { layoutAt_ = {}; }
    // UiLayout.cpp: rectangles and the hit list.
    void layout();
    void visit(int t, const UiRect& parentRect, const UiRect* placed, bool clipped, UiRect clip, float scale);
    void placeChildren(int t, const UiRect& rect, float scale, std::vector<std::pair<int, UiRect>>& out) const;
    std::optional<glm::vec2> preferredSize(int t, const UiRect& rect, float scale) const;
    std::vector<int> laidOutChildren(int t) const;
    void addHits(int t, const Node& n);
    bool coversScreen(const UiRect& r) const;
    // Of the screen a window too big for it is fitted to: the height leaves room for a banner
    // at the bottom edge.
    static constexpr float kWindowFitWidth = 0.96f, kWindowFitHeight = 0.84f;
    // UiDraw.cpp: the draw list from the layout.
    void buildDrawList();
    void emitGraphics(int t, const Node& n);
    Color tintFor(Selectable* s) const;
    // UiInput.cpp: hit tests, presses, the pointer.
    SceneObject hitInternal(glm::vec2 p) const;
    Selectable* selectableFor(SceneObject hit) const;
    PressResult reach(SceneObject widget, std::string_view path, bool wantField);
    void tapCentre(SceneObject widget);
    void updateOver(glm::vec2 p);
    void sliderTo(Slider& s, glm::vec2 p);
    void downAt(glm::vec2 p);  // pointerDown on the current layout
    // Tells the input tap of an outside call, once: calls it makes itself are not told again.
    struct Noting {
        UiSystem& ui;
        Noting(UiSystem& u, const UiEvent& e, bool evenInFrame = false);
        ~Noting() { --ui.notingDepth_; }
    };
    std::function<void(const UiEvent&)> inputTap_;
    int notingDepth_ = 0;

    friend UiSystem& installUi(Engine& engine);

    Engine& engine_;
    glm::vec2 screen_{1280.0f, 720.0f};
    float uiScale_ = 1.0f;
    float canvasScale_ = 1.0f;  // while laying out: the canvas's own scale, without uiScale_

    // The canvases of the scene, told by the engine as they come and go.
    std::vector<Ref<Canvas>> canvases_;
    // The tree below the outermost canvases, in canvas order; made again when the scene's
    // structure changes.
    std::vector<TreeNode> tree_;
    std::vector<int> canvasRoots_;  // tree indices, in scene order
    std::unordered_map<std::uint32_t, int> treeIndex_;  // object slot → tree_
    std::uint64_t treeVersion_ = 0;
    // When the layout was made: inside a frame it holds until the scene changes, the screen size
    // changes or the pointer does something (a click may change anything).
    struct Stamp {
        std::uint64_t changes = 0;
        std::uint64_t frame = ~std::uint64_t{0};
        bool operator==(const Stamp&) const = default;
    };
    Stamp layoutAt_;
    std::vector<Node> nodes_;       // per tree node
    std::vector<int> layoutOrder_;  // tree nodes laid out, in draw order
    std::vector<HitEntry> hits_;
    std::unordered_map<std::uint32_t, ScrollView*> contentOf_;  // content slot → its scroll view
    std::unordered_map<std::uint32_t, UiRect> viewportRects_;   // scroll view slot → viewport rect
    std::unordered_map<std::uint32_t, ScrollView*> viewportOf_; // viewport slot → its scroll view
    std::vector<DrawItem> draw_;
    bool drawValid_ = false;
    std::vector<Ref<ScreenTransition>> transitions_;

    // Pointer state.
    bool down_ = false;
    glm::vec2 downAt_{0.0f}, lastAt_{0.0f};
    Ref<Selectable> pressTarget_;
    Ref<Slider> dragSlider_;
    Ref<ScrollView> dragScroll_;
    bool scrolling_ = false;
    Ref<InputField> focused_;
    SceneObject hovered_;
    SceneObject padFocus_;
    std::uint64_t padPressFrame_ = ~std::uint64_t{0};
    std::vector<SceneObject> pressableButtons();
};

// Puts a UiSystem into the engine's services; it forgets pointer state at every scene change.
UiSystem& installUi(Engine& engine);

// Every widget type with its designer-set fields and bindable operations.
void registerUiTypes(TypeRegistry& registry);

}  // namespace cl

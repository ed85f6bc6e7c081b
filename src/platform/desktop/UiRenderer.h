#pragma once
// Draws the UI system's draw list with Dear ImGui's draw lists and fonts: panels, images
// (sprites from content/sprites, fill amounts), labels, shines and screen transitions, plus the
// house-ad overlays. Our widgets stay scene objects; ImGui only draws them.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace cl {

class Engine;
class UiDrawData;
struct DrawItem;
class UiSystem;

class UiRenderer {
public:
    // Needs the window's GL context current. Sprites are PNG files in spriteDir by name.
    UiRenderer(void* sdlWindow, void* glContext, std::filesystem::path spriteDir);
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // Draws the draw list of `ui` on a screen of width × height pixels.
    void render(UiSystem& ui, int width, int height);
    // Extra things to draw in the same pass (ad overlays, diagnostics): called between the
    // widgets and the transitions, with ImGui's foreground draw list ready.
    void setExtra(std::function<void(int, int)> extra) { extra_ = std::move(extra); }
    // Draws more items over the widgets, as the widgets' own are drawn; only from inside the
    // extra step, on a screen `height` pixels high.
    void drawOver(const std::vector<DrawItem>& items, int height);

    // The GL texture of a sprite drawn drawnW × drawnH pixels (0 when it has no picture: drawn as
    // its colour). Pictures are kept halved as often as still covers what is drawn, and let go
    // once not drawn for kKeepFrames frames.
    unsigned texture(const std::string& sprite, float drawnW, float drawnH);
    // The pixel size a sprite's picture is held at now (none: not loaded).
    std::optional<std::pair<int, int>> spriteLoadedSize(const std::string& sprite) const;
    static constexpr long kKeepFrames = 120;

    // Whether the labels' font draws this character itself, and what it draws for one it lacks.
    bool hasGlyph(char32_t c) const;
    char32_t fallbackGlyph() const;

private:
    void drawItem(void* drawList, const DrawItem& it, float height);
    void releaseUnusedSprites();

    struct SpriteTexture {
        unsigned tex = 0;
        int width = 0, height = 0;  // the file's picture; 0: there is none
        int halvings = 0;           // of the copy on the GPU
        long lastDrawn = 0, fitSince = 0;  // frames: last drawn, last drawn at the copy's size
    };
    std::filesystem::path spriteDir_;
    std::unordered_map<std::string, SpriteTexture> textures_;
    long frame_ = 0;
    std::function<void(int, int)> extra_;
    void* fonts_[4] = {};  // ImFont* at growing sizes
    unsigned fontTexture_ = 0;
    std::unique_ptr<UiDrawData> draw_;
};

}  // namespace cl

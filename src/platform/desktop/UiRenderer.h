#pragma once
// Draws the UI system's draw list with Dear ImGui's draw lists and fonts: panels, images
// (sprites from content/sprites, fill amounts), labels, shines and screen transitions, plus the
// house-ad overlays. Our widgets stay scene objects; ImGui only draws them.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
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

    // The GL texture of a sprite (0 when it has no picture: drawn as its colour).
    unsigned texture(const std::string& sprite);

    // Whether the labels' font draws this character itself, and what it draws for one it lacks.
    bool hasGlyph(char32_t c) const;
    char32_t fallbackGlyph() const;

private:
    void drawItem(void* drawList, const DrawItem& it, float height);

    std::filesystem::path spriteDir_;
    std::unordered_map<std::string, unsigned> textures_;
    std::function<void(int, int)> extra_;
    void* fonts_[4] = {};  // ImFont* at growing sizes
    unsigned fontTexture_ = 0;
    std::unique_ptr<UiDrawData> draw_;
};

}  // namespace cl

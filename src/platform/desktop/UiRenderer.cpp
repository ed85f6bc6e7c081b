#include "platform/desktop/UiRenderer.h"

#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <stb_image.h>

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/desktop/UiDrawData.h"
#include "platform/ui/UiSystem.h"

namespace cl {
namespace {

constexpr float kPi = 3.14159265f;
constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr float kAtlasFontPx = 36.0f;

ImU32 toImColor(const Color& c, float alphaScale = 1.0f) {
    auto b = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return IM_COL32(b(c.r), b(c.g), b(c.b), b(c.a * alphaScale));
}

Color times(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// A vector graphic's shapes in its rectangle (top-left corner a, bottom-right b): the shapes' box
// is the centred square of the shorter side, y up.
void drawShapes(ImDrawList* dl, const DrawItem& it, ImVec2 a, ImVec2 b) {
    ImVec2 c((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
    float half = std::min(b.x - a.x, b.y - a.y) * 0.5f;
    if (!(half > 0.0f)) return;
    if (it.pressed) {
        // Held: lit from behind and ringed, so the finger's target is plain.
        dl->AddRectFilled(a, b, IM_COL32(255, 255, 255, 70), 6.0f * it.scale);
        dl->AddRect(a, b, IM_COL32(255, 230, 120, 230), 6.0f * it.scale, 0, std::max(2.0f, 3.0f * it.scale));
    }
    auto px = [&](glm::vec2 p) { return ImVec2(c.x + p.x * half, c.y - p.y * half); };
    std::vector<ImVec2> pts;
    for (const Shape& s : it.shapes) {
        ImU32 col = toImColor(times(s.color, it.color));
        pts.clear();
        for (glm::vec2 p : s.points) pts.push_back(px(p));
        float thick = std::max(1.0f, s.thickness * half);
        switch (s.kind) {
            case Shape::Kind::Polyline:
                if (pts.size() >= 2)
                    dl->AddPolyline(pts.data(), static_cast<int>(pts.size()), col, s.closed ? ImDrawFlags_Closed : 0,
                                    thick);
                break;
            case Shape::Kind::Polygon:
                if (pts.size() >= 3) dl->AddConvexPolyFilled(pts.data(), static_cast<int>(pts.size()), col);
                break;
            case Shape::Kind::Circle:
                if (!pts.empty()) dl->AddCircleFilled(pts[0], s.radius * half, col, 32);
                break;
            case Shape::Kind::Ring:
                if (!pts.empty()) dl->AddCircle(pts[0], s.radius * half, col, 48, thick);
                break;
        }
    }
}

}  // namespace

UiRenderer::UiRenderer(void*, void*, std::filesystem::path spriteDir) : spriteDir_(std::move(spriteDir)) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing of ImGui's own is saved
    io.LogFilename = nullptr;
    // One face rendered once at a middling size and scaled when drawn: sizes up to about twice
    // this stay crisp, and the atlas stays small (a single 1024-wide page for these ranges).
    ImFontConfig cfg;
    cfg.OversampleH = 1;
    cfg.OversampleV = 1;
    cfg.PixelSnapH = true;
    // Latin with accents, Greek and Cyrillic (player names), arrows and shapes (controls,
    // ratings), and the replacement character: ImGui draws any character the atlas lacks, and
    // any broken UTF-8, as U+FFFD once the font has it, instead of a plain "?".
    static const ImWchar ranges[] = {0x0020, 0x024F, 0x0370, 0x03FF, 0x0400, 0x04FF, 0x2013, 0x2026,
                                     0x2190, 0x21FF, 0x2500, 0x25FF, 0x2600, 0x26FF, 0xFFFD, 0xFFFD, 0};
    cfg.GlyphRanges = ranges;
    ImFont* regular = nullptr;
    if (std::filesystem::exists(kFontFile)) regular = io.Fonts->AddFontFromFileTTF(kFontFile, kAtlasFontPx, &cfg);
    if (!regular) {
        log::warn(str("UI font ", kFontFile, " not found; using the built-in font"));
        regular = io.Fonts->AddFontDefault();
    }
    fonts_[0] = regular;
    fonts_[1] = regular;  // every label draws in the regular face
    ImGui_ImplOpenGL3_Init("#version 330 core");
    // The device objects all at once: made by the first frame instead, they would build the
    // atlas again (its pixels are cleared below) and upload a second texture over the first.
    ImGui_ImplOpenGL3_CreateDeviceObjects();
    // The atlas is white with coverage: one channel on the GPU, read back as (1, 1, 1, coverage),
    // instead of the backend's four (a quarter of the memory, the same pixels).
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    unsigned char* alpha = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsAlpha8(&alpha, &w, &h);
    GLint lastTexture = 0, lastAlign = 4;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &lastTexture);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &lastAlign);
    glGenTextures(1, &fontTexture_);
    glBindTexture(GL_TEXTURE_2D, fontTexture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLint swizzle[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, alpha);
    glPixelStorei(GL_UNPACK_ALIGNMENT, lastAlign);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(lastTexture));
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(fontTexture_)));
    log::debug(str("UI font atlas ", w, "x", h));
    // On the GPU now; the atlas's pixels in memory are not needed after that.
    io.Fonts->ClearTexData();
    draw_ = std::make_unique<UiDrawData>();
}

bool UiRenderer::hasGlyph(char32_t c) const {
    auto* font = static_cast<ImFont*>(fonts_[0]);
    return font && c <= IM_UNICODE_CODEPOINT_MAX && font->FindGlyphNoFallback(static_cast<ImWchar>(c)) != nullptr;
}

char32_t UiRenderer::fallbackGlyph() const {
    auto* font = static_cast<ImFont*>(fonts_[0]);
    return font ? static_cast<char32_t>(font->FallbackChar) : 0;
}

UiRenderer::~UiRenderer() {
    draw_.reset();
    for (auto& [name, tex] : textures_)
        if (tex) glDeleteTextures(1, &tex);
    if (fontTexture_) glDeleteTextures(1, &fontTexture_);
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext();
}

unsigned UiRenderer::texture(const std::string& sprite) {
    if (sprite.empty()) return 0;
    auto it = textures_.find(sprite);
    if (it != textures_.end()) return it->second;
    unsigned tex = 0;
    // Sprite names come from content; only plain names reach the file system.
    bool plain = sprite.find('/') == std::string::npos && sprite.find('\\') == std::string::npos && sprite != ".." &&
                 sprite != ".";
    std::filesystem::path file = spriteDir_ / (sprite + ".png");
    int w = 0, h = 0, n = 0;
    unsigned char* px = plain ? stbi_load(file.string().c_str(), &w, &h, &n, 4) : nullptr;
    if (px) {
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
        stbi_image_free(px);
    }
    textures_[sprite] = tex;
    return tex;
}

void UiRenderer::drawItem(void* drawList, const DrawItem& it, float H) {
    auto* dl = static_cast<ImDrawList*>(drawList);
    auto corner = [&](const UiRect& r) {
        UiRect f = r.flipped(H);
        return std::pair(ImVec2(f.x, f.y), ImVec2(f.x + f.w, f.y + f.h));
    };
    ImFont* font = static_cast<ImFont*>(fonts_[0]);
    if (it.clipped) {
        auto [a, b] = corner(it.clip);
        dl->PushClipRect(a, b, true);
    }
    if (it.kind == DrawKind::Image) {
        UiRect shown = it.imageType == ImageType::Filled ? it.filledRect() : it.rect;
        auto [a, b] = corner(shown);
        unsigned tex = texture(it.sprite.name);
        ImU32 col = toImColor(it.color);
        if (it.imageType == ImageType::Filled && it.fillMethod == FillMethod::Radial360 && it.fillAmount < 1.0f) {
            // A pie from the top, clockwise.
            ImVec2 c((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
            float r = std::min(b.x - a.x, b.y - a.y) * 0.5f;
            float start = -kPi * 0.5f;
            dl->PathLineTo(c);
            dl->PathArcTo(c, r, start, start + 2.0f * kPi * std::clamp(it.fillAmount, 0.0f, 1.0f), 48);
            dl->PathFillConvex(col);
        } else if (tex) {
            // The picture's visible part follows the fill (uv cut to match).
            auto [fa, fb] = corner(it.rect);
            float u0 = (a.x - fa.x) / std::max(1.0f, fb.x - fa.x), u1 = (b.x - fa.x) / std::max(1.0f, fb.x - fa.x);
            float v0 = (a.y - fa.y) / std::max(1.0f, fb.y - fa.y), v1 = (b.y - fa.y) / std::max(1.0f, fb.y - fa.y);
            dl->AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(tex)), a, b, ImVec2(u0, v0),
                         ImVec2(u1, v1), col);
        } else {
            float rounding = std::min(b.x - a.x, b.y - a.y) > 24.0f ? 6.0f * it.scale : 0.0f;
            dl->AddRectFilled(a, b, col, rounding);
        }
        if (it.shine >= 0.0f) {
            // A slanted band of light across the widget.
            auto [ra, rb] = corner(it.rect);
            dl->PushClipRect(ra, rb, true);
            float w = rb.x - ra.x, h = rb.y - ra.y;
            float cx = ra.x + w * it.shine, half = std::max(2.0f, w * it.shineWidth * 0.5f);
            float slant = std::tan(it.shineAngle * kPi / 180.0f) * h * 0.5f;
            dl->AddQuadFilled(ImVec2(cx - half + slant, ra.y), ImVec2(cx + half + slant, ra.y),
                              ImVec2(cx + half - slant, rb.y), ImVec2(cx - half - slant, rb.y),
                              toImColor(it.shineColor));
            dl->PopClipRect();
        }
    } else if (it.kind == DrawKind::Shapes) {
        auto [a, b] = corner(it.rect);
        drawShapes(dl, it, a, b);
    } else if (it.kind == DrawKind::Text && !it.text.empty()) {
        auto [a, b] = corner(it.rect);
        float size = std::max(4.0f, it.fontSizePx);
        float wrap = it.wrap ? (b.x - a.x) : 0.0f;
        ImVec2 ts = font->CalcTextSizeA(size, FLT_MAX, wrap, it.text.c_str());
        int al = static_cast<int>(it.alignment);
        float x = al % 3 == 0 ? a.x : (al % 3 == 1 ? (a.x + b.x - ts.x) * 0.5f : b.x - ts.x);
        float y = al / 3 == 0 ? a.y : (al / 3 == 1 ? (a.y + b.y - ts.y) * 0.5f : b.y - ts.y);
        dl->PushClipRect(a, b, true);
        dl->AddText(font, size, ImVec2(x, y), toImColor(it.color), it.text.c_str(), nullptr, wrap);
        dl->PopClipRect();
    }
    if (it.clipped) dl->PopClipRect();
}

void UiRenderer::drawOver(const std::vector<DrawItem>& items, int height) {
    for (const DrawItem& it : items)
        if (it.kind != DrawKind::Transition) drawItem(ImGui::GetForegroundDrawList(), it, static_cast<float>(height));
}

void UiRenderer::render(UiSystem& ui, int width, int height) {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    io.DeltaTime = 1.0f / 60.0f;
    ui.setScreenSize({static_cast<float>(width), static_cast<float>(height)});
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    const float H = static_cast<float>(height);
    auto corner = [&](const UiRect& r) {
        UiRect f = r.flipped(H);
        return std::pair(ImVec2(f.x, f.y), ImVec2(f.x + f.w, f.y + f.h));
    };

    const std::vector<DrawItem>& items = ui.drawList();
    std::vector<const DrawItem*> transitions;
    for (const DrawItem& it : items) {
        if (it.kind == DrawKind::Transition) {
            transitions.push_back(&it);
            continue;
        }
        drawItem(dl, it, H);
    }
    // The game pad's focus: a bright frame round the chosen button, over everything on its canvas.
    if (SceneObject focus = ui.padFocus(); focus.alive()) {
        if (std::optional<UiRect> r = ui.rectOf(focus)) {
            auto [a, b] = corner(*r);
            float k = std::max(1.0f, H / 720.0f);
            dl->AddRect(ImVec2(a.x - 5 * k, a.y - 5 * k), ImVec2(b.x + 5 * k, b.y + 5 * k), IM_COL32(255, 214, 0, 255),
                        8.0f * k, 0, 4.0f * k);
            dl->AddRect(ImVec2(a.x - 8 * k, a.y - 8 * k), ImVec2(b.x + 8 * k, b.y + 8 * k), IM_COL32(20, 20, 20, 200),
                        10.0f * k, 0, 2.0f * k);
        }
    }
    if (extra_) extra_(width, height);
    for (const DrawItem* t : transitions) {
        auto [a, b] = corner(t->rect);
        dl->AddRectFilled(a, b, toImColor(t->color));
    }
    ImGui::Render();
    glDisable(GL_DEPTH_TEST);
    draw_->draw(*ImGui::GetDrawData(), width, height);
}

}  // namespace cl

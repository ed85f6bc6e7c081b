#include "platform/desktop/UiRenderer.h"

#include <epoxy/gl.h>
#include <imgui.h>
#include <stb_image.h>

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <cmath>
#include <vector>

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
            // Circles take as many sides as keep them within ImGui's error of a true circle (a
            // fraction of a pixel): a small dot needs a dozen, not the 32 or 48 of a large one.
            case Shape::Kind::Circle:
                if (!pts.empty()) dl->AddCircleFilled(pts[0], s.radius * half, col, 0);
                break;
            case Shape::Kind::Ring:
                if (!pts.empty()) dl->AddCircle(pts[0], s.radius * half, col, 0, thick);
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
    // this stay crisp, and the atlas stays small (one 1024-wide page, as high as its glyphs
    // need rather than the next power of two: 0.5 MB).
    ImFontConfig cfg;
    cfg.OversampleH = 1;
    cfg.OversampleV = 1;
    cfg.PixelSnapH = true;
    // Latin with accents, Greek and Cyrillic (player names); the arrows, shapes, stars and sign
    // the controls and ratings use; and the replacement character: ImGui draws any character
    // the atlas lacks, and any broken UTF-8, as U+FFFD once the font has it, not a plain "?".
    static const ImWchar ranges[] = {0x0020, 0x024F, 0x0370, 0x03FF, 0x0400, 0x04FF, 0x2013, 0x2026, 0x2190, 0x2199,
                                     0x21BB, 0x21BB, 0x21E6, 0x21E9, 0x2212, 0x2212, 0x25A0, 0x25FF, 0x2605, 0x2606,
                                     0x26A0, 0x26A0, 0xFFFD, 0xFFFD, 0};
    cfg.GlyphRanges = ranges;
    io.Fonts->Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
    io.Fonts->TexDesiredWidth = 1024;
    ImFont* regular = nullptr;
    if (std::filesystem::exists(kFontFile)) regular = io.Fonts->AddFontFromFileTTF(kFontFile, kAtlasFontPx, &cfg);
    if (!regular) {
        log::warn(str("UI font ", kFontFile, " not found; using the built-in font"));
        regular = io.Fonts->AddFontDefault();
    }
    fonts_[0] = regular;
    fonts_[1] = regular;  // every label draws in the regular face
    // UiDrawData draws ImGui's lists itself, with draw calls that start at a list's vertex offset.
    io.BackendRendererName = "coachline";
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    // The atlas is white with coverage: one channel on the GPU, read back as (1, 1, 1, coverage).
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
    // On the GPU now; the atlas's pixels in memory are not needed after that, nor the font file
    // it was rendered from (the glyphs' places stay with the font).
    io.Fonts->ClearTexData();
    io.Fonts->ClearInputData();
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
    for (auto& [name, sprite] : textures_)
        if (sprite.tex) glDeleteTextures(1, &sprite.tex);
    if (fontTexture_) glDeleteTextures(1, &fontTexture_);
    ImGui::DestroyContext();
}

namespace {

// How many times a picture w × h can be halved and still have a pixel for each one it is drawn on.
int halvingsFor(int w, int h, float drawnW, float drawnH) {
    const float needW = std::max(1.0f, std::ceil(drawnW)), needH = std::max(1.0f, std::ceil(drawnH));
    int k = 0;
    while (k < 8 && static_cast<float>(w >> (k + 1)) >= needW && static_cast<float>(h >> (k + 1)) >= needH) ++k;
    return k;
}

// The picture halved k times: each pixel the mean of its block, its colour weighted by alpha so
// that clear pixels do not darken the edges.
std::vector<unsigned char> halved(const unsigned char* px, int w, int h, int k, int& outW, int& outH) {
    outW = std::max(1, w >> k);
    outH = std::max(1, h >> k);
    auto index = [](int width, int x, int y) {
        return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    };
    std::vector<unsigned char> out(static_cast<std::size_t>(outW) * static_cast<std::size_t>(outH) * 4);
    for (int oy = 0; oy < outH; ++oy) {
        const int y0 = oy << k, y1 = oy == outH - 1 ? h : (oy + 1) << k;
        for (int ox = 0; ox < outW; ++ox) {
            const int x0 = ox << k, x1 = ox == outW - 1 ? w : (ox + 1) << k;
            double rgb[3] = {0, 0, 0}, plain[3] = {0, 0, 0}, alpha = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    const unsigned char* p = px + index(w, x, y);
                    for (int c = 0; c < 3; ++c) {
                        rgb[c] += p[c] * static_cast<double>(p[3]);
                        plain[c] += p[c];
                    }
                    alpha += p[3];
                }
            const double n = static_cast<double>((y1 - y0) * (x1 - x0));
            unsigned char* o = out.data() + index(outW, ox, oy);
            for (int c = 0; c < 3; ++c) o[c] = static_cast<unsigned char>(std::lround(alpha > 0 ? rgb[c] / alpha : plain[c] / n));
            o[3] = static_cast<unsigned char>(std::lround(alpha / n));
        }
    }
    return out;
}

}  // namespace

unsigned UiRenderer::texture(const std::string& sprite, float drawnW, float drawnH) {
    if (sprite.empty()) return 0;
    auto [it, fresh] = textures_.try_emplace(sprite);
    SpriteTexture& s = it->second;
    // The file is named only when it is read: a picture already held costs a lookup a frame.
    auto file = [&] { return (spriteDir_ / (sprite + ".png")).string(); };
    if (fresh) {
        // Sprite names come from content; only plain names reach the file system.
        const bool plain = sprite.find('/') == std::string::npos && sprite.find('\\') == std::string::npos &&
                           sprite != ".." && sprite != ".";
        int n = 0;
        if (!plain || !stbi_info(file().c_str(), &s.width, &s.height, &n) || s.width <= 0 || s.height <= 0)
            s.width = s.height = 0;  // no picture: drawn as its colour, and not looked for again
    }
    if (s.width == 0) return 0;
    s.lastDrawn = frame_;
    const int need = halvingsFor(s.width, s.height, drawnW, drawnH);
    if (s.tex && s.halvings == need) s.fitSince = frame_;
    // A copy at least as large as drawn is kept; one far larger only until it has been drawn
    // that small for a while (an ad's picture, full screen, then in a banner).
    if (s.tex && (s.halvings == need || (s.halvings < need && frame_ - s.fitSince <= kKeepFrames))) return s.tex;
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(file().c_str(), &w, &h, &n, 4);
    if (!px) {
        if (!s.tex) s.width = s.height = 0;  // unreadable: not tried again every frame
        return s.tex;
    }
    int outW = w, outH = h;
    std::vector<unsigned char> small;
    const int k = halvingsFor(w, h, drawnW, drawnH);
    if (k > 0) small = halved(px, w, h, k, outW, outH);
    if (!s.tex) glGenTextures(1, &s.tex);
    glBindTexture(GL_TEXTURE_2D, s.tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, outW, outH, 0, GL_RGBA, GL_UNSIGNED_BYTE, k > 0 ? small.data() : px);
    stbi_image_free(px);
    log::debug(str("sprite ", sprite, " loaded at ", outW, "x", outH));
    s.width = w;
    s.height = h;
    s.halvings = k;
    s.fitSince = frame_;
    return s.tex;
}

void UiRenderer::releaseUnusedSprites() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.tex && frame_ - it->second.lastDrawn > kKeepFrames) {
            glDeleteTextures(1, &it->second.tex);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

std::optional<std::pair<int, int>> UiRenderer::spriteLoadedSize(const std::string& sprite) const {
    auto it = textures_.find(sprite);
    if (it == textures_.end() || !it->second.tex) return std::nullopt;
    return std::pair(std::max(1, it->second.width >> it->second.halvings), std::max(1, it->second.height >> it->second.halvings));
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
        auto [fa, fb] = corner(it.rect);
        unsigned tex = texture(it.sprite.name, fb.x - fa.x, fb.y - fa.y);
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
    releaseUnusedSprites();
    ++frame_;
}

}  // namespace cl

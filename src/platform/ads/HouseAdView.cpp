/*
 * Turns the state of the house ad client into a flat list of draw items plus the rectangle of the
 * close button. Banner slots go first, each laid out as a strip or a box; then, if an overlay is
 * up, it covers the screen as a slideshow or a still ad, with the countdown and the X last. The
 * layout helpers keep no state: every position comes from the target rectangle, a scale factor and
 * the time played, so each call builds the frame afresh. They draw through one painter that
 * appends to the list, so the order of calls is the order of stacking.
 */
#include "platform/ads/HouseAdView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace cl {

namespace {

constexpr float kPictureAspect = 16.0f / 9.0f;  // the pictures are shots of the game's screen
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kInk{0.08f, 0.08f, 0.09f, 1};
constexpr Color kMark{1.0f, 0.86f, 0.25f, 1};
constexpr Color kShade{0, 0, 0, 0.55f};
constexpr const char* kBrand = "COACHLINE";

Color faded(Color c, float alpha) { return {c.r, c.g, c.b, c.a * alpha}; }

// Appends to a list it does not own, so that list must outlive it. Rectangles are given by their
// lower-left corner with y up.
class Painter {
public:
    explicit Painter(std::vector<DrawItem>& items) : items_(items) {}

    void fill(UiRect r, Color c, float scale = 1.0f) {
        DrawItem& d = add(DrawKind::Image, r);
        d.color = c;
        d.scale = scale;
    }

    // The picture covers the box (cut to it), grown by zoom about its centre and moved by pan
    // (fractions of the box).
    void picture(UiRect box, const std::string& sprite, Color background, float zoom = 1.0f, glm::vec2 pan = {},
                 float alpha = 1.0f) {
        if (sprite.empty()) {
            fill(box, faded(background, alpha));
            return;
        }
        // The wider of the box's width and the width its height asks for, so neither side falls
        // short. A 300 × 125 box gives max(300, 222.2) = 300 wide and 168.75 high, and the clip
        // cuts the extra 43.75. A zoom below 1 could leave the box's edges bare.
        float w = std::max(box.w, box.h * kPictureAspect) * zoom, h = w / kPictureAspect;
        glm::vec2 c = box.center() + pan * glm::vec2(box.w, box.h);
        DrawItem& d = add(DrawKind::Image, {c.x - w * 0.5f, c.y - h * 0.5f, w, h});
        d.sprite.name = sprite;
        d.color = faded(kWhite, alpha);
        d.clipped = true;
        d.clip = box;
    }

    void text(UiRect r, std::string s, float size, Color c, TextAlign align = TextAlign::MiddleLeft, bool wrap = false) {
        DrawItem& d = add(DrawKind::Text, r);
        d.text = std::move(s);
        d.fontSizePx = size;
        d.color = c;
        d.alignment = align;
        d.wrap = wrap;
    }

    void button(UiRect r, const std::string& label, Color accent, float size, float scale) {
        fill(r, accent, scale);
        text(r, label, size, kInk, TextAlign::MiddleCenter);
    }

    // The small "Ad" tag, its top-left corner at (x, top).
    void mark(float x, float top, float k) {
        // y grows upwards, so the tag hangs down from its top by its own height.
        UiRect r{x, top - 16 * k, 26 * k, 16 * k};
        fill(r, kMark, k);
        text(r, "Ad", 12 * k, kInk, TextAlign::MiddleCenter);
    }

    void circle(UiRect r, Color c) {
        DrawItem& d = add(DrawKind::Shapes, r);
        d.color = kWhite;
        Shape s;
        s.kind = Shape::Kind::Circle;
        s.points = {{0, 0}};
        s.radius = 1.0f;
        s.color = c;
        d.shapes.push_back(std::move(s));
    }

private:
    // The reference holds until the next add, which may move the vector's storage; finish one item
    // before starting another.
    DrawItem& add(DrawKind kind, UiRect r) {
        DrawItem& d = items_.emplace_back();
        d.kind = kind;
        d.rect = r;
        return d;
    }
    std::vector<DrawItem>& items_;
};

// 320 × 50 and its like: picture, headline, button in a row.
void strip(Painter& p, UiRect r, const HouseAdDesign& d) {
    // Everything scales with the height. At 320 × 50, s is 1: the picture takes 88.9, the button
    // spans 236 to 312, and the headline gets the 134 or so between them.
    float s = r.h / 50.0f;
    p.fill(r, d.background);
    // The 0.3 cap keeps a short strip from being mostly picture: at 250 × 50 it is 75 wide instead
    // of 88.9, and its sides are cropped.
    UiRect pic{r.x, r.y, std::min(r.h * kPictureAspect, r.w * 0.3f), r.h};
    p.picture(pic, d.picture, d.background);
    UiRect btn{r.right() - 84 * s, r.y + 10 * s, 76 * s, 30 * s};
    p.button(btn, d.button, d.accent, 12 * s, s);
    float x0 = pic.right() + 7 * s;
    p.text({x0, r.y + 2 * s, btn.x - 6 * s - x0, r.h - 4 * s}, d.headline, 13 * s, kWhite, TextAlign::MiddleLeft, true);
    p.mark(r.x + 2 * s, r.top() - 2 * s, 0.85f * s);
}

// 300 × 250 and its like: the picture above, the game's name, the headline, a wide button.
void box(Painter& p, UiRect r, const HouseAdDesign& d) {
    // The tighter of the two ratios, so the fixed sizes fit both ways.
    float s = std::min(r.w / 300.0f, r.h / 250.0f);
    p.fill(r, d.background, s);
    UiRect pic{r.x, r.y + r.h * 0.5f, r.w, r.h * 0.5f};
    p.picture(pic, d.picture, d.background);
    float m = 10 * s;
    p.text({r.x + m, pic.y - 24 * s, r.w - 2 * m, 20 * s}, kBrand, 13 * s, d.accent);
    // The headline gets the height left between button and name: at 300 × 250 it runs from 48 to
    // 99, above the button's top at 42 and below the name at 101.
    p.text({r.x + m, r.y + 48 * s, r.w - 2 * m, pic.y - 26 * s - (r.y + 48 * s)}, d.headline, 16 * s, kWhite,
           TextAlign::MiddleLeft, true);
    p.button({r.x + m, r.y + m, r.w - 2 * m, 32 * s}, d.button, d.accent, 15 * s, s);
    p.mark(r.x + 4 * s, r.top() - 4 * s, s);
}

// The X at the top right, and how long is left beside it.
UiRect closeButton(Painter& p, glm::vec2 screen, float k, const std::string& left) {
    UiRect x{screen.x - 70 * k, screen.y - 70 * k, 50 * k, 50 * k};
    p.circle(x, {1, 1, 1, 0.9f});
    p.text(x, "X", 26 * k, kInk, TextAlign::MiddleCenter);
    // About as wide as its words: DejaVu Sans runs near 0.6 of its size a character.
    float wide = (static_cast<float>(left.size()) * 0.6f * 18.0f + 28.0f) * k;
    // The size counts bytes, so the two-byte middle dot makes the pill a little wider than needed.
    // It grows leftwards, its right end staying 12 units from the X.
    UiRect pill{x.x - 12 * k - wide, x.y + 9 * k, wide, 32 * k};
    p.fill(pill, kShade, k);
    p.text({pill.x + 12 * k, pill.y, pill.w - 24 * k, pill.h}, left, 18 * k, kWhite, TextAlign::MiddleRight);
    return x;
}

// t is the share of the ad's time gone, 0 to 1. Text sizes follow k, while the panel's rows sit at
// fractions of the screen's height.
void interstitial(Painter& p, glm::vec2 screen, float k, const HouseAdDesign& d, float t) {
    p.fill({0, 0, screen.x, screen.y}, d.background);
    // The picture drifts closer over the ad's time, so it does not sit still.
    UiRect pic{0, 0, screen.x * 0.62f, screen.y};
    // At t = 1 the zoom overhangs each side by at least 3% of the box's width and the pan uses 1%,
    // so no edge is bared.
    p.picture(pic, d.picture, d.background, 1.0f + 0.06f * t, {0.01f * t, 0.0f});
    float x0 = pic.right() + 40 * k, w = screen.x - x0 - 40 * k, H = screen.y;
    p.text({x0, H * 0.72f, w, 56 * k}, kBrand, 44 * k, d.accent);
    p.text({x0, H * 0.50f, w, H * 0.21f}, d.headline, 34 * k, kWhite, TextAlign::UpperLeft, true);
    p.fill({x0, H * 0.47f, 64 * k, 4 * k}, d.accent);
    p.text({x0, H * 0.28f, w, H * 0.17f}, d.line, 22 * k, {0.85f, 0.87f, 0.9f, 1}, TextAlign::UpperLeft, true);
    p.button({x0, H * 0.11f, w, 76 * k}, d.button, d.accent, 32 * k, k);
    p.mark(24 * k, H - 24 * k, 1.4f * k);
}

void video(Painter& p, glm::vec2 screen, float k, const HouseAdVideo& v, double elapsed, double total) {
    UiRect all{0, 0, screen.x, screen.y};
    p.fill(all, v.background);
    // At least 1 even with no slides, so the division and n - 1 below stay valid.
    std::size_t n = std::max<std::size_t>(1, v.slides.size());
    double per = total > 0 ? total / static_cast<double>(n) : 1.0;
    // Negative time is raised to 0 before the unsigned cast, and the end is held on the last
    // slide: with 15 s and 3 slides, 7 s gives slide 1 at t = 0.4, while 15 s would give 3 and is
    // cut to 2.
    auto i = std::min(n - 1, static_cast<std::size_t>(std::max(0.0, elapsed) / per));
    float t = static_cast<float>(std::clamp((elapsed - static_cast<double>(i) * per) / per, 0.0, 1.0));
    auto slide = [&](std::size_t at, float u, float alpha) {
        if (v.slides.empty()) return;
        // Slides pan one way, then the other, zooming in slowly.
        float dir = at % 2 == 0 ? 1.0f : -1.0f;
        // Zoom and pan belong together: 1.06 overhangs each side by 3% of the width, just what the
        // pan of 0.03 uses at u = 0. A larger pan would show the background at the edge.
        p.picture(all, v.slides[at].picture, v.background, 1.06f + 0.08f * u, {dir * (0.03f - 0.06f * u), 0.0f},
                  alpha);
    };
    slide(i, t, 1.0f);
    // The last half second of a slide fades into the next.
    double fade = std::min(0.5, per * 0.25);
    double intoNext = (static_cast<double>(i) + 1) * per - elapsed;
    // The next slide is drawn at u = 0, the pose it starts its own turn with, so nothing jumps at
    // the change. With 5 s slides, 0.25 s before the end gives alpha 0.5. The last slide has
    // nothing to fade into.
    if (i + 1 < n && intoNext < fade) slide(i + 1, 0.0f, static_cast<float>(1.0 - intoNext / fade));
    std::string caption = v.slides.empty() ? v.headline : v.slides[std::min(i, v.slides.size() - 1)].caption;
    UiRect band{0, 0, screen.x, 140 * k};
    p.fill(band, kShade);
    p.text({40 * k, 30 * k, screen.x * 0.55f, 90 * k}, caption.empty() ? v.headline : caption, 32 * k, kWhite,
           TextAlign::MiddleLeft, true);
    p.button({screen.x - 360 * k, 34 * k, 320 * k, 72 * k}, v.button, v.accent, 30 * k, k);
    // The video's progress along the bottom edge.
    float done = total > 0 ? static_cast<float>(std::clamp(elapsed / total, 0.0, 1.0)) : 1.0f;
    // Drawn after the caption band, whose bottom edge it overlaps.
    p.fill({0, 0, screen.x, 8 * k}, {0.3f, 0.3f, 0.3f, 1});
    p.fill({0, 0, screen.x * done, 8 * k}, v.accent);
    // The extra 70 makes room for the mark, which ends at 54, before the text at 64. The cap at
    // half the screen holds a long headline back from the countdown on the right.
    float wide = (static_cast<float>(v.headline.size()) * 0.6f * 20.0f + 70.0f) * k;
    UiRect top{0, screen.y - 64 * k, std::min(wide, screen.x * 0.5f), 44 * k};
    p.fill({top.x + 16 * k, top.y, top.w, top.h}, kShade, k);
    p.mark(28 * k, top.top() - 14 * k, k);
    p.text({64 * k, top.y, top.w - 50 * k, top.h}, v.headline, 20 * k, kWhite);
}

}  // namespace

HouseAdFrame houseAdFrame(const HouseAdClient& ads, const HouseAdDesigns& designs, glm::vec2 screen,
                          std::span<const Color> dialogShades) {
    HouseAdFrame out;
    Painter p(out.items);
    for (int slot = 0; slot < kBannerSlots; ++slot) {
        if (!ads.bannerShown(slot)) continue;
        BannerRect b = bannerRect(ads.banner(slot), screen);
        UiRect r{b.x, b.y, b.w, b.h};
        // Written as a negated test so that NaN sizes are skipped too.
        if (!(r.w > 0 && r.h > 0)) continue;
        const HouseAdDesign& d = designs.banner(ads.bannerTurn(slot));
        // 320 × 50 compares 125 with 320 and is a strip; 300 × 250 compares 625 with 300 and is a
        // box.
        if (r.h * 2.5f < r.w) strip(p, r, d);
        else box(p, r, d);
        if (ads.banner(slot).dimmedByDialogs)
            for (const Color& shade : dialogShades) p.fill(r, shade);
    }
    AdOverlay o = ads.overlay();
    if (o == AdOverlay::None || !(screen.x > 0 && screen.y > 0)) return out;
    // 1 at 1280 × 720; 2400 × 1080 gives min(1.875, 1.5) = 1.5, so wide screens gain space, not
    // larger text.
    float k = std::min(screen.x / 1280.0f, screen.y / 720.0f);
    double total = ads.overlaySeconds(), left = std::max(0.0, ads.overlaySecondsLeft());
    bool rewarded = o == AdOverlay::Rewarded || o == AdOverlay::RewardedInterstitial;
    // Rounded up, so 4.2 s left reads 5 and 0 appears only once the time is out.
    char countdown[64];
    // A video pays at its end: say when, and that the X gives it up.
    std::snprintf(countdown, sizeof countdown, rewarded ? "Reward in %.0f s  \xc2\xb7  X gives none" : "Closes in %.0f s",
                  std::ceil(left));
    if (rewarded) video(p, screen, k, designs.video, total - left, total);
    else interstitial(p, screen, k, designs.interstitial(ads.overlayTurn()), total > 0 ? static_cast<float>(1.0 - left / total) : 1.0f);
    // Last, so that the X and countdown lie over the ad. On the early return above, close keeps
    // its default.
    out.close = closeButton(p, screen, k, countdown);
    return out;
}

}  // namespace cl

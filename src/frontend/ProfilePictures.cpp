/*
 * Draws avatars, flags and reward icons from plain vector shapes instead of image files. Each
 * build method picks a table row or a picture number and appends shapes to the caller's list, back
 * to front, so the order of the push_back calls decides what covers what. Coordinates are centred
 * on the origin with y pointing up. Numbers outside the known range yield a grey placeholder, and
 * registerProfilePictureTypes makes the three types and their fields known to the type registry.
 */
#include "frontend/ProfilePictures.h"

namespace cl {

namespace {

// Splits 0xRRGGBB into channels from 0 to 1 with full opacity: 0x3C7BD6 gives 60, 123 and 214,
// each divided by 255, or about 0.24, 0.48 and 0.84.
Color hex(unsigned rgb) {
    return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, 1.0f};
}

Shape poly(std::vector<glm::vec2> pts, unsigned rgb) {
    Shape s;
    s.kind = Shape::Kind::Polygon;
    s.points = std::move(pts);
    s.color = hex(rgb);
    return s;
}

// Takes two opposite corners, left-bottom then right-top in the calls here, and lists the four
// corners in turn around the edge.
Shape box(float x0, float y0, float x1, float y1, unsigned rgb) { return poly({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, rgb); }

Shape disc(glm::vec2 c, float r, unsigned rgb) {
    Shape s;
    s.kind = Shape::Kind::Circle;
    s.points = {c};
    s.radius = r;
    s.color = hex(rgb);
    return s;
}

// Starts from a disc for the centre, radius and colour, then changes the kind and adds the
// thickness.
Shape ring(glm::vec2 c, float r, float thick, unsigned rgb) {
    Shape s = disc(c, r, rgb);
    s.kind = Shape::Kind::Ring;
    s.thickness = thick;
    return s;
}

// An open path unless closed is set; the flag outline sets it so that its last point joins the
// first.
Shape line(std::vector<glm::vec2> pts, float thick, unsigned rgb, bool closed = false) {
    Shape s;
    s.kind = Shape::Kind::Polyline;
    s.points = std::move(pts);
    s.thickness = thick;
    s.color = hex(rgb);
    s.closed = closed;
    return s;
}

// --- avatars -----------------------------------------------------------------------------------------

enum class Hair { Short, Long, Bun, Beard, Curly, Cap };

// Colours are 0xRRGGBB. The hair colour also paints the cap and the beard.
struct AvatarLook {
    unsigned background, skin, hair, shirt;
    Hair style;
    bool glasses;
};

// The row number is the avatar number, so reordering rows changes which face a stored choice
// shows. The array takes its size from kCount: too many rows do not compile, while missing ones
// would be filled with zeros and come out black.
constexpr AvatarLook kAvatars[AvatarPicture::kCount] = {
    {0x3C7BD6, 0xF1C27D, 0x4A2E1A, 0xF2B705, Hair::Short, false},
    {0x2E9E5B, 0xE0AC69, 0x1B1B1B, 0xC0392B, Hair::Long, false},
    {0xC0392B, 0x8D5524, 0x111111, 0x2FA84F, Hair::Curly, false},
    {0x8E44AD, 0xFFDBAC, 0xD9A441, 0x1F3A60, Hair::Bun, true},
    {0xD08A1E, 0xC68642, 0x3B2314, 0x37474F, Hair::Beard, false},
    {0x16A085, 0xF1C27D, 0x7F4A22, 0xE67E22, Hair::Cap, false},
    {0x34495E, 0x5C3A21, 0x0D0D0D, 0xF7F4EC, Hair::Short, true},
    {0xE84393, 0xFFE0BD, 0xB03A2E, 0x3C7BD6, Hair::Long, false},
};

void avatarShapes(const AvatarLook& a, std::vector<Shape>& out) {
    out.push_back(disc({0, 0}, 0.98f, a.background));
    // Long hair goes in before the shirt, neck and face. It is 0.46 wide on each side against the
    // face's 0.4, so a strip stays visible beside the cheeks.
    if (a.style == Hair::Long) out.push_back(box(-0.46f, -0.35f, 0.46f, 0.3f, a.hair));
    // Shoulders and neck, then the head over them.
    out.push_back(poly({{-0.72f, -0.72f}, {0.72f, -0.72f}, {0.5f, -0.36f}, {-0.5f, -0.36f}}, a.shirt));
    out.push_back(box(-0.12f, -0.42f, 0.12f, -0.2f, a.skin));
    // Hair goes under the face disc added after this switch. The large disc reaches y = 0.64 and
    // the face only 0.5, which leaves a fringe of 0.14 at the crown.
    switch (a.style) {
        case Hair::Short:
        case Hair::Long:
        case Hair::Beard: out.push_back(disc({0, 0.2f}, 0.44f, a.hair)); break;
        case Hair::Bun:
            // The knot spans y = 0.49 to 0.83, so its upper part stands clear of the hair disc
            // below it.
            out.push_back(disc({0, 0.66f}, 0.17f, a.hair));
            out.push_back(disc({0, 0.2f}, 0.44f, a.hair));
            break;
        case Hair::Curly:
            // The centres lie at most 0.24 apart and each curl is 0.4 across, so neighbours
            // overlap into one bumpy edge.
            for (float x : {-0.32f, -0.12f, 0.12f, 0.32f}) out.push_back(disc({x, 0.42f}, 0.2f, a.hair));
            break;
        // The cap has to cover the forehead, so it is drawn after the face instead of here.
        case Hair::Cap: break;
    }
    out.push_back(disc({0, 0.1f}, 0.4f, a.skin));
    if (a.style == Hair::Cap) {
        out.push_back(poly({{-0.42f, 0.22f}, {0.42f, 0.22f}, {0.3f, 0.52f}, {-0.3f, 0.52f}}, a.hair));
        out.push_back(box(0.1f, 0.18f, 0.62f, 0.26f, a.hair));  // the peak
    }
    // Laid over the lower face but before the mouth, which would otherwise disappear under it.
    if (a.style == Hair::Beard)
        out.push_back(poly({{-0.36f, -0.02f}, {0.36f, -0.02f}, {0.2f, -0.3f}, {-0.2f, -0.3f}}, a.hair));
    for (float x : {-0.14f, 0.14f}) out.push_back(disc({x, 0.14f}, 0.05f, 0x1B1B1B));
    if (a.glasses)
        for (float x : {-0.15f, 0.15f}) out.push_back(ring({x, 0.14f}, 0.11f, 0.035f, 0x1B1B1B));
    // The middle point lies lower than the ends, which makes a smile. With a beard the mouth is
    // nearly white, since it sits on the hair colour instead of the skin.
    out.push_back(line({{-0.14f, -0.04f}, {0.0f, -0.12f}, {0.14f, -0.04f}}, 0.04f,
                       a.style == Hair::Beard ? 0xF7F4EC : 0x7A2E2E));
}

// --- flags -------------------------------------------------------------------------------------------------

enum class Layout { Across, Down, TwoBands, Cross, Disc, Hoist };

// What a, b and c paint depends on the layout. Across takes them from top to bottom and Down from
// left to right; Cross, Disc and TwoBands read only a and b.
struct FlagLook {
    Layout layout;
    unsigned a, b, c;
};

// Rows are indexed by flag number, with the same rule on order and size as kAvatars.
constexpr FlagLook kFlags[FlagPicture::kCount] = {
    {Layout::Across, 0x1B1B1B, 0xDD0000, 0xFFCE00},  {Layout::Down, 0x0055A4, 0xFFFFFF, 0xEF4135},
    {Layout::Down, 0x009246, 0xFFFFFF, 0xCE2B37},    {Layout::Across, 0xFFFFFF, 0x0039A6, 0xD52B1E},
    {Layout::Cross, 0xC8102E, 0xFFFFFF, 0xC8102E},   {Layout::Cross, 0x006AA7, 0xFECC00, 0x006AA7},
    {Layout::Disc, 0xFFFFFF, 0xBC002D, 0},           {Layout::Disc, 0x006A4E, 0xF42A41, 0},
    {Layout::TwoBands, 0xFFFFFF, 0xDC143C, 0},       {Layout::TwoBands, 0x0057B7, 0xFFD700, 0},
    {Layout::Across, 0xAE1C28, 0xFFFFFF, 0x21468B},  {Layout::Hoist, 0x11457E, 0xFFFFFF, 0xD7141A},
    {Layout::Down, 0x1B1B1B, 0xFDDA24, 0xEF3340},    {Layout::Across, 0xFF9933, 0xFFFFFF, 0x138808},
};

void flagShapes(const FlagLook& f, std::vector<Shape>& out) {
    // Half sizes: the flag is 3 wide and 2 high. Three bands therefore meet at y = 1/3 and -1/3,
    // and three columns at x = -0.5 and 0.5.
    constexpr float W = 1.5f, H = 1.0f;
    switch (f.layout) {
        case Layout::Across:
            out.push_back(box(-W, H / 3, W, H, f.a));
            out.push_back(box(-W, -H / 3, W, H / 3, f.b));
            out.push_back(box(-W, -H, W, -H / 3, f.c));
            break;
        case Layout::Down:
            out.push_back(box(-W, -H, -W / 3, H, f.a));
            out.push_back(box(-W / 3, -H, W / 3, H, f.b));
            out.push_back(box(W / 3, -H, W, H, f.c));
            break;
        case Layout::TwoBands:
            out.push_back(box(-W, 0, W, H, f.a));
            out.push_back(box(-W, -H, W, 0, f.b));
            break;
        case Layout::Cross:
            out.push_back(box(-W, -H, W, H, f.a));
            out.push_back(box(-W, -0.2f, W, 0.2f, f.b));
            // The upright is centred at x = -0.5, left of the middle, and is 0.4 wide like the
            // horizontal arm.
            out.push_back(box(-0.7f, -H, -0.3f, H, f.b));
            break;
        case Layout::Disc:
            out.push_back(box(-W, -H, W, H, f.a));
            // The disc is centred on a white field and moved 0.15 to the left on a field of
            // another colour.
            out.push_back(disc({f.a == 0xFFFFFF ? 0.0f : -0.15f, 0}, 0.6f, f.b));
            break;
        case Layout::Hoist:
            out.push_back(box(-W, 0, W, H, f.b));
            out.push_back(box(-W, -H, W, 0, f.c));
            // Drawn over both bands, with its base along the left edge and its tip at the centre
            // of the flag.
            out.push_back(poly({{-W, H}, {-W, -H}, {0, 0}}, f.a));
            break;
    }
    // The outline comes last so that the bands do not cover it; it also marks the edge of a white
    // field.
    out.push_back(line({{-W, -H}, {W, -H}, {W, H}, {-W, H}}, 0.04f, 0x2B2B2B, true));
}

// --- rewards -------------------------------------------------------------------------------------------------

void coin(std::vector<Shape>& out, glm::vec2 c, float r) {
    out.push_back(disc(c, r, 0xF5B700));
    out.push_back(ring(c, r * 0.72f, r * 0.14f, 0xC98A00));
    out.push_back(disc(c, r * 0.22f, 0xFFE066));
}

void rewardShapes(int picture, std::vector<Shape>& out) {
    switch (picture) {
        case 0: coin(out, {0, 0}, 0.8f); break;
        case 1:
            for (int i = 0; i < 4; ++i) {
                // Bars are centred at -0.6, -0.38, -0.16 and 0.06. Each is 0.2 high on a step of
                // 0.22, so a gap of 0.02 separates them, and the two golds alternate.
                float y = -0.6f + i * 0.22f;
                out.push_back(box(-0.55f, y - 0.1f, 0.55f, y + 0.1f, i % 2 ? 0xF5B700 : 0xD99A00));
            }
            // Its lower edge is at y = 0.07, below the pile's top at 0.16, so the coin overlaps
            // the top bar.
            coin(out, {0.45f, 0.45f}, 0.38f);
            break;
        case 2:  // a purse of coins
            out.push_back(disc({0, -0.2f}, 0.62f, 0x8B5A2B));
            out.push_back(poly({{-0.25f, 0.35f}, {0.25f, 0.35f}, {0.4f, 0.75f}, {-0.4f, 0.75f}}, 0x8B5A2B));
            out.push_back(box(-0.3f, 0.3f, 0.3f, 0.42f, 0xF5B700));
            coin(out, {0, -0.25f}, 0.28f);
            break;
        case 3:  // a chest
            out.push_back(box(-0.8f, -0.6f, 0.8f, 0.15f, 0x8B5A2B));
            out.push_back(poly({{-0.8f, 0.15f}, {0.8f, 0.15f}, {0.65f, 0.55f}, {-0.65f, 0.55f}}, 0xA0522D));
            // The band hides the seam between body and lid at y = 0.15; the lock plate and keyhole
            // then go over it.
            out.push_back(box(-0.8f, 0.1f, 0.8f, 0.2f, 0xF5B700));
            out.push_back(box(-0.12f, -0.15f, 0.12f, 0.25f, 0xF5B700));
            out.push_back(disc({0, 0.02f}, 0.05f, 0x1B1B1B));
            break;
        case 4:  // a gem
            out.push_back(poly({{-0.7f, 0.25f}, {-0.4f, 0.6f}, {0.4f, 0.6f}, {0.7f, 0.25f}, {0.0f, -0.75f}}, 0x2EC4F0));
            out.push_back(line({{-0.7f, 0.25f}, {0.7f, 0.25f}}, 0.05f, 0xE0F7FF));
            out.push_back(line({{-0.2f, 0.6f}, {-0.3f, 0.25f}, {0.0f, -0.75f}, {0.3f, 0.25f}, {0.2f, 0.6f}}, 0.04f,
                               0x1A8FB5));
            break;
        case 5:  // a trophy
            // The handles precede the cup, which covers their inner parts and leaves the outer
            // curves showing.
            out.push_back(ring({-0.5f, 0.35f}, 0.22f, 0.08f, 0xE0A800));
            out.push_back(ring({0.5f, 0.35f}, 0.22f, 0.08f, 0xE0A800));
            out.push_back(poly({{-0.55f, 0.7f}, {0.55f, 0.7f}, {0.3f, -0.05f}, {-0.3f, -0.05f}}, 0xF5B700));
            out.push_back(box(-0.09f, -0.45f, 0.09f, -0.05f, 0xD99A00));
            out.push_back(box(-0.45f, -0.7f, 0.45f, -0.45f, 0x6D4C41));
            break;
        default:
            out.push_back(ring({0, 0}, 0.7f, 0.1f, 0x9E9E9E));
            break;
    }
}

}  // namespace

void AvatarPicture::build(std::vector<Shape>& out) const {
    // The range test guards the table access; -1 or kCount gives the grey disc.
    if (avatar >= 0 && avatar < kCount) avatarShapes(kAvatars[avatar], out);
    else out.push_back(disc({0, 0}, 0.9f, 0x9E9E9E));
}

void FlagPicture::build(std::vector<Shape>& out) const {
    if (flag >= 0 && flag < kCount) flagShapes(kFlags[flag], out);
    else out.push_back(box(-1.5f, -1.0f, 1.5f, 1.0f, 0x9E9E9E));
}

void RewardPicture::build(std::vector<Shape>& out) const { rewardShapes(picture, out); }

// Registers each type by name with its own number field and the two fields it shares through
// Graphic. The quoted names are separate from the C++ identifiers, so renaming a member does not
// change them.
void registerProfilePictureTypes(TypeRegistry& r) {
    // The tag is a null pointer that only carries the type T and is never dereferenced. The casts
    // turn pointers to Graphic's members into pointers to members of T, matching the type being
    // registered.
    auto common = [](auto& b, auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        b.field("color", static_cast<Color T::*>(&Graphic::color))
            .field("raycastTarget", static_cast<bool T::*>(&Graphic::raycastTarget));
    };
    auto a = r.add<AvatarPicture>("AvatarPicture");
    common(a, static_cast<AvatarPicture*>(nullptr));
    a.field("avatar", &AvatarPicture::avatar);
    auto f = r.add<FlagPicture>("FlagPicture");
    common(f, static_cast<FlagPicture*>(nullptr));
    f.field("flag", &FlagPicture::flag);
    auto p = r.add<RewardPicture>("RewardPicture");
    common(p, static_cast<RewardPicture*>(nullptr));
    p.field("picture", &RewardPicture::picture).op("SetPicture", &RewardPicture::SetPicture);
}

}  // namespace cl

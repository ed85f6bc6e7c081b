// What the house ads show: designs read from content, taken in turn, laid out as draw items.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ads/Ads.h"
#include "platform/ads/HouseAdDesigns.h"
#include "platform/ads/HouseAdView.h"
#include "platform/core/Engine.h"
#include "platform/core/HeadlessDriver.h"
#include "support/TempDir.h"

namespace cl {
namespace {

namespace fs = std::filesystem;

// The PNG signature followed by filler. The good file passes with it, so the picture check does
// not need image data that decodes.
constexpr const char* kPng = "\x89PNG\r\n\x1a\n....";

// A content folder with this designs file and a picture "hills".
struct Content {
    test::TempDir dir;
    // Lays out the two folders the reader looks in and writes the given text as the designs file,
    // whether or not it is valid JSON.
    explicit Content(const std::string& designs) {
        fs::create_directories(dir / "ads");
        fs::create_directories(dir / "sprites");
        test::writeFile(dir / "ads/house-ads.json", designs);
        test::writeFile(dir / "sprites/hills.png", kPng);
        // Exists but lacks the signature, so that a wrong format can be told from a missing file.
        test::writeFile(dir / "sprites/not-a-picture.png", "hello");
    }
};

// Optional fields are left out on purpose: banner b has no picture and i1 no button. Colours come
// in both accepted forms, a hex string and a list of three numbers.
constexpr const char* kGood = R"({
  "banners": [
    {"name": "a", "picture": "hills", "headline": "Mud and hills", "button": "PLAY NOW", "accent": "#ffc21a"},
    {"name": "b", "headline": "Reverse into the bay", "button": "TRY IT", "background": [0.1, 0.2, 0.3]}
  ],
  "interstitials": [
    {"name": "i0", "picture": "hills", "headline": "Off-road routes", "line": "Beat the clock", "button": "GET IT"},
    {"name": "i1", "headline": "Drive the city bus"}
  ],
  "video": {"headline": "Coachline", "button": "PLAY", "slides": [
    {"picture": "hills", "caption": "Drive off-road"}, {"caption": "Park it"}, {"caption": "Town"}]}
})";

TEST(HouseAdDesigns, AGoodFileGivesItsDesignsTakenInTurn) {
    Content c(kGood);
    std::vector<ContentProblem> problems;
    HouseAdDesigns d = readHouseAdDesigns(c.dir.path(), problems, c.dir / "sprites");
    // The message is evaluated only when the assertion fails, so front() is not called on an empty
    // list.
    ASSERT_TRUE(problems.empty()) << problems.front().text();
    ASSERT_EQ(d.banners.size(), 2u);
    EXPECT_EQ(d.banners[0].picture, "hills");
    // Three numbers leave the alpha out, and it is then taken as 1.
    EXPECT_EQ(d.banners[1].background, (Color{0.1f, 0.2f, 0.3f, 1.0f}));
    EXPECT_EQ(d.banners[1].button, "TRY IT");
    EXPECT_EQ(d.interstitials[1].button, "PLAY NOW") << "the default button";
    EXPECT_EQ(d.video.slides.size(), 3u);
    // In turn, round and round; a turn never reads outside the list.
    EXPECT_EQ(d.banner(0).name, "a");
    // The turn wraps round the list length: with two banners 2 gives index 0 and -1 gives index 1,
    // and interstitial 5 gives index 1. A plain % would leave -1 negative and read before the
    // list.
    EXPECT_EQ(d.banner(1).name, "b");
    EXPECT_EQ(d.banner(2).name, "a");
    EXPECT_EQ(d.banner(-1).name, "b");
    EXPECT_EQ(d.interstitial(5).name, "i1");

    // No file at all is no problem: the built-in design.
    test::TempDir empty;
    // Uses the same problems list, still empty from above, so one entry for the absent file would
    // fail the check.
    HouseAdDesigns none = readHouseAdDesigns(empty.path(), problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(none.banner(3).name, "built-in");
}

TEST(HouseAdDesigns, ABadFileNamesWhereAndFallsBackToTheBuiltInDesign) {
    struct Case {
        std::string file;
        std::string problem;  // FILE:POINTER: message, as check-content prints it
    };
    // A fault in the document as a whole has an empty pointer, which is why the first two
    // expectations show two colons in a row. Deeper faults name the list, the index and, where one
    // is at fault, the field.
    const Case cases[] = {
        {"{", "ads/house-ads.json:: not JSON"},
        {"[]", "ads/house-ads.json:: expected an object"},
        {R"({"banners": {}})", "ads/house-ads.json:/banners: expected a list"},
        {R"({"banners": [3]})", "ads/house-ads.json:/banners/0: expected an object"},
        {R"({"banners": [{"picture": "hills"}]})", "ads/house-ads.json:/banners/0: needs \"headline\""},
        {R"({"interstitials": [{"headline": "x", "accent": "red"}]})",
         "ads/house-ads.json:/interstitials/0/accent: expected a colour"},
        {R"({"banners": [{"headline": 5}]})", "ads/house-ads.json:/banners/0/headline: expected"},
        {R"({"banners": [{"headline": "x", "picture": "../../etc/x"}]})",
         "ads/house-ads.json:/banners/0/picture: '../../etc/x' is not a sprite name"},
        {R"({"video": {"headline": "x", "slides": [{"picture": "missing"}]}})",
         "ads/house-ads.json:/video/slides/0/picture: no picture sprites/missing.png"},
        {R"({"banners": [{"headline": "x", "picture": "not-a-picture"}]})",
         "ads/house-ads.json:/banners/0/picture: sprites/not-a-picture.png is not a PNG picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Content content(c.file);
        std::vector<ContentProblem> problems;
        checkHouseAdDesigns(content.dir.path(), problems);
        // Checked before the read below, which is handed the same list and may add to it.
        ASSERT_EQ(problems.size(), 1u);
        // Compares the beginning only, so the wording after the expected prefix may vary.
        EXPECT_EQ(problems[0].text().rfind(c.problem, 0), 0u) << problems[0].text();
        HouseAdDesigns d = readHouseAdDesigns(content.dir.path(), problems, content.dir / "sprites");
        // No file here has both lists, so one of these two falls back because its list is absent
        // and the other because of the fault, if it is there at all.
        EXPECT_EQ(d.banner(0).name, "built-in");
        EXPECT_EQ(d.interstitial(0).name, "built-in");
    }
}

struct Rig {
    Engine engine;
    HeadlessDriver driver{engine};
    HouseAdClient* ads = nullptr;
    HouseAdDesigns designs;
    // The content folder is local to this constructor, so the designs must own whatever the frames
    // need later; a frame refers to a picture by its name.
    Rig() {
        ads = installAds(engine).house();
        Content c(kGood);
        std::vector<ContentProblem> problems;
        designs = readHouseAdDesigns(c.dir.path(), problems);
    }
    HouseAdFrame frame(glm::vec2 screen = {1280, 720}) const { return houseAdFrame(*ads, designs, screen); }
};

bool hasText(const HouseAdFrame& f, const std::string& text) {
    return std::any_of(f.items.begin(), f.items.end(),
                       [&](const DrawItem& d) { return d.kind == DrawKind::Text && d.text == text; });
}

std::vector<std::string> pictures(const HouseAdFrame& f) {
    std::vector<std::string> out;
    // Image items without a sprite name are skipped, so the result lists just the named pictures,
    // in drawing order.
    for (const DrawItem& d : f.items)
        if (d.kind == DrawKind::Image && !d.sprite.name.empty()) out.push_back(d.sprite.name);
    return out;
}

bool inside(const UiRect& r, const UiRect& box) {
    // Allows for rounding where a rectangle ends exactly on the edge of its box.
    constexpr float e = 0.01f;
    return r.x >= box.x - e && r.y >= box.y - e && r.right() <= box.right() + e && r.top() <= box.top() + e;
}

TEST(HouseAdView, ABannerIsAPictureAHeadlineAButtonAndTheAdMarkInsideItsSlot) {
    // Slot 0 is a strip along the bottom, slot 1 a box at the top left; at two screen sizes.
    for (glm::vec2 screen : {glm::vec2(1280, 720), glm::vec2(2560, 1080)}) {
        for (int slot : {0, 1}) {
            SCOPED_TRACE(slot);
            // A new rig for each slot starts the turns again, so both slots are expected to show
            // design a.
            Rig r;
            r.ads->showBanner(slot);
            HouseAdFrame f = r.frame(screen);
            // The comparison is with the whole list, so a second named picture would fail as well
            // as a missing one.
            EXPECT_EQ(pictures(f), std::vector<std::string>{"hills"});
            EXPECT_TRUE(hasText(f, "Mud and hills"));
            EXPECT_TRUE(hasText(f, "PLAY NOW"));
            EXPECT_TRUE(hasText(f, "Ad"));
            EXPECT_EQ(f.close.w, 0.0f) << "no full-screen ad, no close button";
            BannerRect b = bannerRect(r.ads->banner(slot), screen);
            UiRect slotRect{b.x, b.y, b.w, b.h};
            for (const DrawItem& d : f.items) {
                // A picture may be larger than its place, but is cut to it.
                EXPECT_TRUE(inside(d.clipped ? d.clip : d.rect, slotRect)) << d.text << d.sprite.name;
            }
        }
    }
}

TEST(HouseAdView, DesignsTakeTurnsAndABannerStillUpKeepsItsOwn) {
    Rig r;
    r.ads->showBanner(0);
    EXPECT_TRUE(hasText(r.frame(), "Mud and hills"));
    // A turn is used when a banner comes up, not at each request; otherwise repeated calls would
    // change the ad under the player's eyes.
    r.ads->showBanner(0);  // asked again while up: the same ad
    EXPECT_TRUE(hasText(r.frame(), "Mud and hills"));
    // Hiding ends the banner's claim to its design, so the next show moves on to b.
    r.ads->hideAllBanners();
    r.ads->showBanner(0);
    EXPECT_TRUE(hasText(r.frame(), "Reverse into the bay"));
    EXPECT_TRUE(hasText(r.frame(), "TRY IT"));

    // Full-screen ads take the interstitial designs in turn too.
    r.driver.runFor(1.1);  // loaded
    r.ads->showInterstitial();
    HouseAdFrame first = r.frame();
    EXPECT_TRUE(hasText(first, "Off-road routes") && hasText(first, "Beat the clock") && hasText(first, "GET IT"));
    EXPECT_TRUE(hasText(first, "Closes in 5 s"));
    EXPECT_GT(first.close.w, 0.0f);
    r.ads->close();
    // Nothing is loaded at this point, so the call only begins loading and uses up no turn: the ad
    // shown 1.1 s later is i1, the one right after i0.
    r.ads->showInterstitial();  // starts loading the next
    r.driver.runFor(1.1);
    r.ads->showInterstitial();
    EXPECT_TRUE(hasText(r.frame(), "Drive the city bus"));
}

TEST(HouseAdView, TheRewardedVideoIsASlideshowCountingDownToTheReward) {
    Rig r;
    r.driver.runFor(1.1);
    // The callback is empty because the payment is checked through the rewardsPaid counter.
    r.ads->showRewarded([] {});
    ASSERT_EQ(r.ads->overlay(), AdOverlay::Rewarded);
    // 15 s over three slides: five seconds each, the progress bar (the shorter of the two
    // bars along the bottom edge) growing.
    auto progress = [](const HouseAdFrame& f) {
        float shortest = 1e9f;
        for (const DrawItem& d : f.items)
            if (d.kind == DrawKind::Image && d.rect.y == 0 && d.rect.h < 20) shortest = std::min(shortest, d.rect.w);
        return shortest;
    };
    HouseAdFrame start = r.frame();
    EXPECT_TRUE(hasText(start, "Drive off-road"));
    EXPECT_TRUE(hasText(start, "Reward in 15 s  \xc2\xb7  X gives none"));
    // Slide 1 covers seconds 5 to 10, so 7.5 falls in its middle. The remaining 7.5 s are shown as
    // 8: the countdown rounds up.
    r.driver.runFor(7.5);
    HouseAdFrame middle = r.frame();
    EXPECT_TRUE(hasText(middle, "Park it"));
    EXPECT_TRUE(hasText(middle, "Reward in 8 s  \xc2\xb7  X gives none"));
    EXPECT_GT(progress(middle), progress(start));
    // Now 12.5 s in, inside the last slide, which runs from 10 to 15 s.
    r.driver.runFor(5.0);
    EXPECT_TRUE(hasText(r.frame(), "Town"));
    // At 15.5 s the video has run out. It closes by itself and pays once, with no call to close().
    r.driver.runFor(3.0);
    EXPECT_EQ(r.ads->overlay(), AdOverlay::None);
    EXPECT_EQ(r.ads->counters().rewardsPaid, 1);
    // With no overlay and no banner up, a frame holds no draw items at all.
    EXPECT_TRUE(r.frame().items.empty());
}

}  // namespace
}  // namespace cl

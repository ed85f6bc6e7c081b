// The game's own screens at four window sizes (16:9 large and small, 4:3, 21:9): no banner covers
// the level bar, the timer, the HUD or any control while driving, nor the pause panel's buttons,
// and the results cards fit on the screen clear of the banners shown with them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ads/Ads.h"
#include "platform/ui/Controls.h"
#include "platform/ui/UiSystem.h"
#include "support/ContentLevel.h"

namespace cl::test {
namespace {

const glm::vec2 kSizes[] = {{1280, 720}, {640, 360}, {1024, 768}, {2560, 1080}};

std::string show(const UiRect& r) {
    return "(" + std::to_string(int(r.x)) + ", " + std::to_string(int(r.y)) + ", " + std::to_string(int(r.w)) + " x " +
           std::to_string(int(r.h)) + ")";
}

bool overlaps(const UiRect& a, const UiRect& b) {
    UiRect i = a.intersect(b);
    return i.w > 0.5f && i.h > 0.5f;
}

struct Screen {
    ContentLevel& game;
    glm::vec2 size;

    UiSystem& ui() { return game.engine.service<UiSystem>(); }
    std::vector<UiRect> banners() {
        std::vector<UiRect> out;
        HouseAdClient& house = *game.engine.service<AdSystem>().house();
        for (int slot = 0; slot < kBannerSlots; ++slot)
            if (house.bannerShown(slot)) {
                BannerRect b = bannerRect(house.banner(slot), size);
                out.push_back({b.x, b.y, b.w, b.h});
            }
        return out;
    }
    // Every shown button under `root`, by path.
    std::vector<std::string> buttons(const std::string& root) {
        std::vector<std::string> out;
        std::function<void(SceneObject)> walk = [&](SceneObject o) {
            if (!o.shownSelf()) return;
            if (o.getComponent<Button>()) out.push_back(o.path());
            for (SceneObject c : o.children()) walk(c);
        };
        walk(game.find(root));
        return out;
    }
    // The object is laid out inside the screen and no shown banner covers any of it.
    void clear(const std::string& path) {
        SCOPED_TRACE(path);
        std::optional<UiRect> r = ui().rectOf(game.find(path));
        ASSERT_TRUE(r.has_value()) << "not laid out";
        bool inside = r->x > -0.5f && r->y > -0.5f && r->right() < size.x + 0.5f && r->top() < size.y + 0.5f;
        EXPECT_TRUE(inside) << show(*r) << " leaves the screen";
        for (const UiRect& b : banners()) EXPECT_FALSE(overlaps(*r, b)) << show(*r) << " under the banner " << show(b);
    }
};

TEST(ScreenLayout, NoBannerCoversTheLevelBarTheHudOrAControlWhileDriving) {
    for (glm::vec2 size : kSizes) {
        SCOPED_TRACE(std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)));
        ContentLevel game(ModeSelected::OffroadWorld, 0);
        ASSERT_TRUE(game.started);
        Screen s{game, size};
        s.ui().setScreenSize(size);
        game.store().WriteInt("Demo", 0);  // the first engine start shows the driving help
        ASSERT_TRUE(s.ui().press("/Canvas/StartEngineBtn"));
        game.driver.step(2);
        ASSERT_FALSE(s.banners().empty());  // the level's banner is up
        // The help leaves the level bar and the HUD to be read, and its OK button is clear.
        ASSERT_TRUE(game.find("/Canvas/DemoPanel").shownInHierarchy());
        s.clear("/Canvas/DemoPanel/OK");
        UiRect help = *s.ui().rectOf(game.find("/Canvas/DemoPanel"));
        for (const char* part : {"/Canvas/TopBar", "/Canvas/Hud/Dashboard", "/Canvas/Hud/NextStop", "/Canvas/Hud/MiniMap"})
            EXPECT_FALSE(overlaps(help, *s.ui().rectOf(game.find(part)))) << "the driving help covers " << part;
        ASSERT_TRUE(s.ui().press("/Canvas/DemoPanel/OK"));
        game.driver.step(1);
        const std::vector<std::string> parts = {
            "/Canvas/TopBar", "/Canvas/TopBar/Time", "/Canvas/Hud/Dashboard", "/Canvas/Hud/NextStop",
            "/Canvas/Hud/MiniMap", "/Canvas/AllControlls/Throttle", "/Canvas/AllControlls/Brake",
            "/Canvas/AllControlls/Buttons/Left", "/Canvas/AllControlls/Buttons/Right"};
        std::vector<std::string> all = parts;
        for (const std::string& b : s.buttons("/Canvas/AllControlls")) all.push_back(b);
        ASSERT_GE(all.size(), parts.size() + 5);  // horn, camera, pause, scheme, reset
        for (const std::string& p : all) s.clear(p);
        // Nor do the parts of the screen sit on one another (the timer lies inside its bar).
        for (std::size_t i = 0; i < all.size(); ++i)
            for (std::size_t j = i + 1; j < all.size(); ++j) {
                if (all[j].rfind(all[i] + "/", 0) == 0) continue;
                UiRect a = *s.ui().rectOf(game.find(all[i])), b = *s.ui().rectOf(game.find(all[j]));
                EXPECT_FALSE(overlaps(a, b)) << all[i] << " " << show(a) << " on " << all[j] << " " << show(b);
            }

        // Paused: the pause panel's banners come up after 2 s; its buttons stay clear.
        ASSERT_TRUE(s.ui().press("/Canvas/AllControlls/Pause"));
        game.driver.runFor(2.5);
        ASSERT_GE(s.banners().size(), 2u);
        for (const std::string& b : s.buttons("/Canvas/pauseDialog")) s.clear(b);
    }
}

TEST(ScreenLayout, TheResultsCardsFitClearOfTheirBanners) {
    const struct {
        const char* outcome;
        const char* card;
    } cases[] = {{"TimeUp", "/Canvas/LevelFailed/Card"},
                 {"LevelFailed", "/Canvas/LevelFailed/Card"},
                 {"LevelComplete", "/Canvas/LevelComplete/Card"}};
    for (glm::vec2 size : kSizes) {
        for (auto c : cases) {
            SCOPED_TRACE(std::string(c.outcome) + " at " + std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)));
            ContentLevel game(ModeSelected::OffroadWorld, 0);
            game.store().WriteString("GameOver", c.outcome);
            ASSERT_TRUE(game.engine.scenes().load("Game_OverScene"));
            Screen s{game, size};
            s.ui().setScreenSize(size);
            game.driver.runFor(2.5);  // the card and its banners are up after 2 s
            ASSERT_GE(s.banners().size(), 2u);
            s.clear(c.card);
            std::string panel = std::string(c.card).substr(0, std::string(c.card).rfind('/'));
            std::vector<std::string> buttons = s.buttons(panel);
            ASSERT_GE(buttons.size(), 2u);
            for (const std::string& b : buttons) s.clear(b);
        }
    }
}

}  // namespace
}  // namespace cl::test

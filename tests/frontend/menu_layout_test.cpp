// How the main menu sits on screen with what lies round it: the ad boxes that come with its
// dialogs, the banner under a dialog's dim layer, the garage building behind its title.
#include <gtest/gtest.h>

#include "MenuGame.h"
#include "platform/ads/HouseAdView.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Mesh.h"
#include "support/AdBoxes.h"

namespace cl::test {
namespace {

// The settings and the exit dialog bring the two ad boxes into the top corners. Each of the
// menu's own widgets lies either wholly under a box or clear of it: none is cut in two.
TEST(MenuLayout, TheDialogsAdBoxesCoverTheMenusWidgetsWholeOrNotAtAll) {
    for (glm::vec2 screen : {glm::vec2(1280, 720), glm::vec2(1920, 1080), glm::vec2(1280, 800), glm::vec2(2400, 1080)}) {
        for (const char* opener : {"/Canvas/MainMenuPanel/Settings", "/Canvas/MainMenuPanel/Exit"}) {
            SCOPED_TRACE(std::string(opener) + " at " + std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
            MenuGame g;
            UiSystem& ui = g.engine.service<UiSystem>();
            ui.setScreenSize(screen);
            ASSERT_EQ(g.press(opener), PressOutcome::Pressed);
            g.driver.step(1);
            ASSERT_TRUE(g.house().bannerShown(1) && g.house().bannerShown(2));
            EXPECT_EQ(widgetsCutByAdBoxes(g.engine, g.find(menu::panel), {1, 2}), std::vector<std::string>{});
        }
    }
}

// The dialogs' dim layers: a dialog over the menu dims its banner as it dims the menu; the boxes
// that come with the settings stay bright beside it.
TEST(MenuLayout, ADialogDimsTheMenusBannerButNotTheAdBoxesShownWithIt) {
    struct Case {
        const char* opener;
        int banner;
        bool dimmed;
    } cases[] = {{"/Canvas/MainMenuPanel/Profile/Edit", 0, true},
                 {"/Canvas/MainMenuPanel/Settings", 1, false},
                 {"/Canvas/MainMenuPanel/Settings", 2, false}};
    const glm::vec2 screen{1280, 720};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.opener) + " slot " + std::to_string(c.banner));
        MenuGame g;
        UiSystem& ui = g.engine.service<UiSystem>();
        ui.setScreenSize(screen);
        auto shades = [&] {
            std::vector<Color> out;
            for (const DrawItem& d : ui.drawList())
                if (d.modal) out.push_back(d.color);
            return out;
        };
        EXPECT_TRUE(shades().empty()) << "the menu alone has no dim layer";
        ASSERT_EQ(g.press(c.opener), PressOutcome::Pressed);
        g.driver.step(1);
        ASSERT_TRUE(g.house().bannerShown(c.banner));
        std::vector<Color> dims = shades();
        ASSERT_EQ(dims.size(), 1u);

        HouseAdFrame f = houseAdFrame(g.house(), g.engine.service<AdSystem>().designs(), screen, dims);
        UiRect slot = bannerSlotRect(g.house(), c.banner, screen);
        // The last thing drawn over the whole banner is the dialog's shade, or the banner's own.
        auto last = std::find_if(f.items.rbegin(), f.items.rend(), [&](const DrawItem& d) {
            return d.kind == DrawKind::Image && rectInside(slot, d.rect) && rectInside(d.rect, slot);
        });
        bool shaded = last != f.items.rend() && last->color == dims[0];
        EXPECT_EQ(shaded, c.dimmed);
    }
}

// The title and the line under it stand on the sky, above the garage the menu's camera looks at.
TEST(MenuLayout, TheTitleStandsClearOfTheGarageBehindIt) {
    for (glm::vec2 screen : {glm::vec2(1280, 720), glm::vec2(1920, 1080), glm::vec2(1280, 800)}) {
        SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
        MenuGame g;
        UiSystem& ui = g.engine.service<UiSystem>();
        ui.setScreenSize(screen);
        Camera* cam = mainCamera(g.engine);
        ASSERT_NE(cam, nullptr);
        ASSERT_EQ(cam->object().name(), "MenuCamera");
        // The building's highest points: the tops of its walls, the door's lintel and the beams.
        float top = -1.0f;
        for (SceneObject part : g.find("/Garage").children()) {
            auto* mesh = part.getComponent<Mesh>();
            if (!mesh || mesh->shape != MeshShape::Box) continue;
            glm::vec3 c = part.position(), half = mesh->size * 0.5f;
            for (float dx : {-1.0f, 1.0f})
                for (float dz : {-1.0f, 1.0f}) {
                    Camera::ScreenPoint p = cam->project(c + glm::vec3(dx * half.x, half.y, dz * half.z), screen.x / screen.y);
                    if (p.inFront) top = std::max(top, (p.ndc.y + 1.0f) * 0.5f * screen.y);
                }
        }
        ASSERT_GT(top, 0.0f);
        for (const char* label : {"/Canvas/MainMenuPanel/Title", "/Canvas/MainMenuPanel/Tagline"}) {
            std::optional<UiRect> r = ui.rectOf(g.find(label));
            ASSERT_TRUE(r);
            EXPECT_GT(r->y, top) << label << " overlaps the garage";
        }
    }
}

}  // namespace
}  // namespace cl::test

// The player's profile on the real menu: the first-run flow from the avatar panel to the flag
// panel, what later confirmations do, names in any script cut at a character boundary, and the
// name, avatar and flag on the menu.
#include <gtest/gtest.h>

#include "MenuGame.h"
#include "platform/ui/Controls.h"

namespace cl::test {
namespace {

const std::string avatarPanel = "/Canvas/AvatarPanel";
const std::string flagPanel = "/Canvas/FlagPanel";
// Spells out the avatar panel's path again instead of building on it, so a renamed panel has to be
// changed in both places.
const std::string card = "/Canvas/AvatarPanel/Card";
const std::string nameLabel = "/Canvas/MainMenuPanel/Profile/Name";
// This and the flag path below are prefixes: the tests append an index, so "2" gives the node
// Avatar2.
const std::string menuAvatar = "/Canvas/MainMenuPanel/Profile/Avatars/Avatar";
const std::string menuFlag = "/Canvas/MainMenuPanel/Profile/Flags/Flag";

// A field that does not take the text is reported as a failure, but the calling test carries on.
void typeName(MenuGame& g, const std::string& name) {
    EXPECT_TRUE(g.engine.service<UiSystem>().typeText(card + "/NameField", name));
}

// One game runs through the whole story, so the later steps depend on what the earlier ones
// stored: avatar 2, flag 5 and the typed name.
TEST(Profile, AFirstRunGoesFromTheAvatarPanelToTheFlagPanelAndSetsTheProfileOnItsConfirmation) {
    MenuGame g;
    ASSERT_EQ(g.press("/Canvas/MainMenuPanel/Profile/Edit"), PressOutcome::Pressed);
    ASSERT_TRUE(g.shown(avatarPanel));
    EXPECT_TRUE(g.shown(card + "/Avatar0/HighLight"));  // the stored avatar, 0 on a fresh install
    typeName(g, "Zoë Łukasz-Øyvind");
    g.press(card + "/Avatar2");
    EXPECT_TRUE(g.shown(card + "/Avatar2/HighLight"));
    EXPECT_FALSE(g.shown(card + "/Avatar0/HighLight"));
    g.press(card + "/Female");
    // The choice is stored by the press itself, before Save.
    EXPECT_EQ(g.store().ReadInt("GenderrSelected_"), 1);
    // The base for both confirmations: the count must be one higher after the first and two higher
    // after the second.
    int interstitials = g.ads().interstitialRequests;

    g.press(card + "/Save");
    // Name and avatar reach the menu at once, while the flag panel waits for the fake loading. The
    // checks at 2.9 and 3.1 s enclose its three seconds.
    EXPECT_FALSE(g.shown(avatarPanel));
    EXPECT_EQ(g.text(nameLabel), "Zoë Łukasz-Øyvind");
    EXPECT_TRUE(g.shown(menuAvatar + "2"));
    EXPECT_FALSE(g.shown(menuAvatar + "0"));
    EXPECT_TRUE(g.shown(menu::fake));
    g.driver.runFor(2.9);
    EXPECT_FALSE(g.shown(flagPanel));
    g.driver.runFor(0.2);
    EXPECT_FALSE(g.shown(menu::fake));
    EXPECT_EQ(g.ads().interstitialRequests, interstitials + 1);
    ASSERT_TRUE(g.shown(flagPanel));
    EXPECT_TRUE(g.shown(flagPanel + "/Card/Flag0/HighLight"));
    // Between the two panels the profile does not count as set yet; saving the flag is what turns
    // this to 1.
    EXPECT_EQ(g.store().ReadInt("AvatarSet_"), 0);

    g.press(flagPanel + "/Card/Flag5");
    EXPECT_EQ(g.store().ReadInt("AvataarSelected_"), 2);   // choosing a flag leaves the avatar alone
    g.press(flagPanel + "/Card/Save");
    EXPECT_FALSE(g.shown(flagPanel));
    EXPECT_EQ(g.store().ReadInt("AvatarSet_"), 1);
    EXPECT_EQ(g.store().ReadInt("FlagSelected_"), 5);
    EXPECT_TRUE(g.shown(menuFlag + "5"));

    // From now on a confirmation ends with the fake loading and an interstitial only.
    g.press("/Canvas/MainMenuPanel/Profile/Edit");
    g.press(card + "/Save");
    g.driver.runFor(3.1);
    EXPECT_FALSE(g.shown(flagPanel));
    EXPECT_FALSE(g.shown(menu::fake));
    EXPECT_EQ(g.ads().interstitialRequests, interstitials + 2);
    EXPECT_EQ(g.store().ReadInt("AvatarSet_"), 1);

    // The next start shows all three.
    g.engine.scenes().load("Main_MenuScene");
    g.driver.step(2);
    EXPECT_EQ(g.text(nameLabel), "Zoë Łukasz-Øyvind");
    EXPECT_TRUE(g.shown(menuAvatar + "2"));
    EXPECT_TRUE(g.shown(menuFlag + "5"));
}

// The limit counts characters, not bytes. An "é" takes two bytes, so the 24 kept ones are 48 bytes
// long. In the bus name the 24th character is the space before "66", and it stays. In the broken
// name \xC3 announces a second byte that does not follow, so it is dropped and the "(" after it is
// kept.
TEST(Profile, ANameIsKeptAsTypedUpTo24CharactersCutBetweenCharacters) {
    std::string long30;
    for (int i = 0; i < 30; ++i) long30 += "é";
    std::string cut24;
    for (int i = 0; i < 24; ++i) cut24 += "é";
    struct Case {
        const char* name;
        std::string typed, stored;
    } cases[] = {
        {"plain", "Ana", "Ana"},
        {"two-byte letters past the limit", long30, cut24},
        {"four-byte characters", "Bus 🚌 Driver 🚍 on route 66", "Bus 🚌 Driver 🚍 on route "},
        {"broken UTF-8 dropped", "Jo\xC3\x28se", "Jo(se"},
        {"empty", "", ""},  // stored, and shown as empty, not as "No data saved"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The profile is marked as set, so Save does not lead on to the flag panel.
        MenuGame g({.ints = {{"AvatarSet_", 1}}});
        g.press("/Canvas/MainMenuPanel/Profile/Edit");
        typeName(g, c.typed);
        g.press(card + "/Save");
        // Tells an empty name that was stored from a name that was never stored.
        EXPECT_TRUE(g.store().Contains("UserInput"));
        EXPECT_EQ(g.store().ReadString("UserInput"), c.stored);
        EXPECT_EQ(g.text(nameLabel), c.stored);
    }
}

TEST(Profile, TheMenuShowsTheStoredFlagOnlyOnceTheProfileIsSetAndNeverOneOutsideTheList) {
    struct Case {
        const char* name;
        int set, flag;
        int shown;  // -1: none
        bool logged;
    } cases[] = {
        {"first run: no flag chosen yet", 0, 3, -1, false},
        {"profile set", 1, 3, 3, false},
        {"flag past the list", 1, 40, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuGame g({.ints = {{"AvatarSet_", c.set}, {"FlagSelected_", c.flag}}});
        // Goes through flags 0 to 13. A shown of -1 matches no index, so those rows demand that
        // all of them are hidden.
        for (int i = 0; i < 14; ++i) EXPECT_EQ(g.shown(menuFlag + std::to_string(i)), i == c.shown) << i;
        // Checked in both directions: flag 40 must be reported, and the two rows with flag 3 must
        // not produce the message.
        EXPECT_EQ(log::contains("flag 40 is outside"), c.logged);
    }
}

TEST(Profile, AnAvatarChosenAndThePanelClosedWithoutSavingIsKeptForTheNextStart) {
    MenuGame g({.texts = {{"UserInput", "Ana"}}});
    g.press("/Canvas/MainMenuPanel/Profile/Edit");
    g.press(card + "/Avatar6");
    g.press(card + "/Close");
    EXPECT_FALSE(g.shown(avatarPanel));
    EXPECT_TRUE(g.shown(menuAvatar + "0"));  // the menu's picture changes only on confirmation
    // Pressing an avatar writes it straight away and Close does not take it back, which is why the
    // next start shows avatar 6.
    EXPECT_EQ(g.store().ReadInt("AvataarSelected_"), 6);
    g.engine.scenes().load("Main_MenuScene");
    g.driver.step(2);
    EXPECT_TRUE(g.shown(menuAvatar + "6"));
    EXPECT_EQ(g.text(nameLabel), "Ana");
}

}  // namespace
}  // namespace cl::test

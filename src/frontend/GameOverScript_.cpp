// Results screen: outcome, pay-out and unlock at scene start; the three exits.
#include "frontend/GameOverScript_.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/replay/ReplayRecorder.h"
#include "platform/save/SaveStore.h"
#include "platform/ui/Widgets.h"
#include "services/AdService.h"
#include "state/GameManager.h"
#include "state/ModeLevels.h"

namespace cl {

namespace {

constexpr int kLevelReward = 400;
// A mode whose content cannot be counted has the indices 0 to 4, as city and off-road always had.
constexpr int kDefaultModeLevels = 5;

// Sums of stored values stay inside the store's 32-bit range instead of wrapping.
int clampedSum(std::int64_t a, std::int64_t b, std::string_view what) {
    std::int64_t s = a + b;
    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    if (s < lo || s > hi) {
        log::error(str("GameOverScript_: ", what, " ", a, " + ", b, " is outside the stored range; kept at the limit"));
        return static_cast<int>(s < lo ? lo : hi);
    }
    return static_cast<int>(s);
}

bool knownMode(ModeSelected m) { return std::find(kModes.begin(), kModes.end(), m) != kModes.end(); }

}  // namespace

// --- scene start --------------------------------------------------------------------------------

void GameOverScript_::start() { evaluateOutcome(); }

void GameOverScript_::evaluateOutcome() {
    SaveStore& s = engine().service<SaveStore>();
    // Read afresh for each test, in this order, exactly as stored.
    if (s.ReadString("GameOver") == "TimeUp") {
        failed(true);
        return;
    }
    if (s.ReadString("GameOver") == "LevelFailed") {
        failed(false);
        return;
    }
    if (s.ReadString("GameOver") == "LevelComplete") {
        completed();
        return;
    }
    log::warn(str("GameOverScript_: unknown outcome \"", s.ReadString("GameOver"),
                  "\"; nothing paid or shown"));
}

void GameOverScript_::failed(bool timeUp) {
    SaveStore& s = engine().service<SaveStore>();
    s.WriteInt("Earning", 0);
    // One card for both outcomes; its words say which it was, and for a failure zone, which one.
    const std::string& title = timeUp ? timeUpTitle : failedTitle;
    std::string message = timeUp ? timeUpMessage : s.ReadString("FailReason");
    if (message.empty() && !timeUp) message = failedMessage;
    if (failTitle && !title.empty()) failTitle->text = title;
    if (failMessage && !message.empty()) failMessage->text = message;
    after(2.2f, [this] { AfterFail(); });
    startSequence(LoadFail());
}

void GameOverScript_::completed() {
    SaveStore& s = engine().service<SaveStore>();
    s.WriteInt("Earning", kLevelReward);
    after(2.2f, [this] { AfterComplete(); });
    unlock();
    totalEarning = clampedSum(s.ReadInt("Earning"), s.ReadInt("Time"), "pay-out");
    if (earning) earning->text = std::to_string(s.ReadInt("Earning"));
    if (time) time->text = std::to_string(s.ReadInt("Time"));
    s.WriteInt("TotalEarning", clampedSum(s.ReadInt("TotalEarning"), totalEarning, "coin balance"));
    if (TotalEarning_txt_) TotalEarning_txt_->text = std::to_string(s.ReadInt("TotalEarning"));
    showStars();
    startSequence(LoadCompLete());
}

namespace {
std::string withCount(std::string text, int n) {
    if (auto at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, std::to_string(n));
    return text;
}
}  // namespace

// The stars the level gave the drive, and what cost the missing ones. A completion stored without
// stars (an older save) leaves the card as it is.
void GameOverScript_::showStars() {
    SaveStore& s = engine().service<SaveStore>();
    int stars = s.ReadInt("Stars");
    if (stars < 1) return;
    if (stars > 3) {
        log::warn(str("GameOverScript_: ", stars, " stars stored; shown as 3"));
        stars = 3;
    }
    if (starsLabel) {
        std::string t;
        for (int i = 0; i < 3; ++i) t += std::string(i ? " " : "") + (i < stars ? "\u2605" : "\u2606");
        starsLabel->text = t;
    }
    if (!starsNote) return;
    std::string note;
    auto add = [&note](const std::string& part) {
        if (part.empty()) return;
        note += (note.empty() ? "" : "  \u00B7  ") + part;
    };
    int hard = s.ReadInt("HardStops"), knocks = s.ReadInt("Knocks");
    if (stars == 3) add(cleanDriveNote);
    if (s.ReadInt("OnTime") == 0) add(slowNote);
    if (hard > 0) add(withCount(hardStopsNote, hard));
    if (knocks > 0) add(withCount(knocksNote, knocks));
    starsNote->text = note;
}

// The newest open level was completed: open the one after it. A replayed older level opens nothing.
void GameOverScript_::unlock() {
    ModeSelected mode = GameManager::Instance(engine()).SelectedMode_;
    if (!knownMode(mode)) {
        log::error(str("GameOverScript_: mode ", static_cast<int>(mode), " is not a game mode; nothing unlocked"));
        return;
    }
    GameManager& gm = GameManager::Instance(engine());
    SaveStore& s = engine().service<SaveStore>();
    int unlocked = s.ReadInt(gm.levelUnlockedKey(mode));
    if (unlocked != s.ReadInt(gm.levelIndexKey(mode))) return;
    s.WriteInt(gm.levelUnlockedKey(mode), clampedSum(unlocked, 1, "unlocked count"));
}

// --- sounds ---------------------------------------------------------------------------------------

void GameOverScript_::playOnce(const AudioClip& clip) {
    if (auto* src = object().getComponent<AudioSource>())
        src->playOneShot(clip);
    else
        log::warn(str("GameOverScript_: no audio source on ", object().path(), " for ", clip.uri()));
}

void GameOverScript_::AfterComplete() { playOnce(AfterLevelCompleteSound); }
void GameOverScript_::AfterFail() { playOnce(AfterLevelFailedSound); }
void GameOverScript_::ClickSound() { playOnce(Click); }

// --- buttons --------------------------------------------------------------------------------------

// Every exit moves on a second later; a press meanwhile (a double tap on Next, say) would add to
// the level index again or start a second load, so only the first exit counts.
bool GameOverScript_::beginExit(const char* which) {
    if (leaving_) {
        log::warn(str("GameOverScript_: ", which, " pressed while the screen is already leaving; ignored"));
        return false;
    }
    leaving_ = true;
    return true;
}

int GameOverScript_::modeLevels(ModeSelected mode) const {
    if (auto* counts = engine().services().find<ModeLevels>())
        if (std::optional<int> n = counts->count(mode)) return *n;
    return kDefaultModeLevels;
}

bool GameOverScript_::levelMode(ModeSelected& mode) const {
    mode = GameManager::Instance(engine()).SelectedMode_;
    if (knownMode(mode)) return true;
    log::error(str("GameOverScript_: mode ", static_cast<int>(mode), " is not a game mode; no level to play"));
    return false;
}

void GameOverScript_::NextBtnClick() {
    ModeSelected mode;
    if (!levelMode(mode) || !beginExit("Next")) return;
    GameManager& gm = GameManager::Instance(engine());
    SaveStore& s = engine().service<SaveStore>();
    AdService& a = ads(*this);
    const std::string& key = gm.levelIndexKey(mode);
    const int levels = modeLevels(mode);

    ClickSound();
    engine().time().timeScale = 1.0f;
    a.HideAllBanners();
    int old = s.ReadInt(key);
    s.WriteInt(key, clampedSum(old, 1, "level index"));
    int next = s.ReadInt(key);
    // Past the mode's last level there is nothing to play: back to the menu. A stored index that
    // was already outside the levels goes the same way rather than into a level that is not there.
    bool pastLast = next < 0 || next >= levels;
    if (pastLast && next != levels)
        log::error(str("GameOverScript_: level index ", next, " of ", modeName(mode), " is outside its ", levels,
                       " levels; back to the menu"));
    if (mode == ModeSelected::CityMode) {
        log::line(str("Level Data : A0", old));
        log::line(str("Level Data : A1", next));
        log::line(str(pastLast ? "Level Data : B" : "Level Data : C", next));
    }
    setShownIfSet(LoadingPanel, true);
    if (pastLast)
        startSequence(LoadMainMenu());
    else if (mode == ModeSelected::CityMode)
        startSequence(waitForRestartCity());
    else
        startSequence(waitForRestart());
    a.HideAllBanners();
    a.ShowBanner(3);
}

void GameOverScript_::Restart() {
    ModeSelected mode;
    if (!levelMode(mode) || !beginExit("Restart")) return;
    ClickSound();
    setShownIfSet(LoadingPanel, true);
    startSequence(mode == ModeSelected::CityMode ? waitForRestartCity() : waitForRestart());
    AdService& a = ads(*this);
    a.HideAllBanners();
    a.ShowBanner(3);
}

void GameOverScript_::WatchReplay() {
    if (leaving_) return;
    ClickSound();
    ReplayRecorder* rec = findReplayRecorder(engine());
    if (!rec || !rec->watch()) log::info("replay: this level was not recorded");
}

void GameOverScript_::Home() {
    if (!beginExit("Home")) return;
    AdService& a = ads(*this);
    a.HideAllBanners();
    a.ShowBanner(0);
    a.ShowInterstitial();
    ClickSound();
    engine().time().timeScale = 1.0f;
    setShownIfSet(LoadingPanel, true);
    startSequence(LoadMainMenu());
}

// --- timed sequences ------------------------------------------------------------------------------

TimedSequence GameOverScript_::LoadCompLete() { return showCardAfterAd(LevelComplete); }

TimedSequence GameOverScript_::LoadFail() { return showCardAfterAd(LevelFailed); }

TimedSequence GameOverScript_::showCardAfterAd(SceneObject card) {
    setShownIfSet(AdvertisementPanel, true);
    co_await waitSeconds(2.0f);
    setShownIfSet(AdvertisementPanel, false);
    setShownIfSet(card, true);
    AdService& a = ads(*this);
    a.HideAllBanners();
    a.ShowBanner(1);
    a.ShowBanner(2);
    a.ShowInterstitial();
}

TimedSequence GameOverScript_::LoadMainMenu() {
    co_await waitSeconds(1.0f);
    engine().scenes().load("Main_MenuScene");
}

TimedSequence GameOverScript_::waitForRestart() {
    co_await waitSeconds(1.0f);
    engine().scenes().load("Game_PlayScene");
}

TimedSequence GameOverScript_::waitForRestartCity() {
    co_await waitSeconds(1.0f);
    engine().scenes().load("Game_PlayCity");
}

}  // namespace cl

#pragma once
// The results screen: reads the outcome the level left in the store, pays a completed level and
// unlocks the next one, shows the completion or failure panel, then offers Next, Restart and Home.

#include <memory>
#include <string>

#include "platform/content/Asset.h"
#include "platform/core/Object.h"
#include "state/ModeSelected.h"

namespace cl {

class AsyncOperation;
class Label;

class GameOverScript_ : public Behaviour {
    CL_COMPONENT(GameOverScript_)
public:
    // --- fields, in the order the designers know them ---
    std::shared_ptr<AsyncOperation> async;  // kept for the designers' sake; nothing uses it
    AudioClip Click;
    AudioClip AfterLevelCompleteSound;
    AudioClip AfterLevelFailedSound;
    SceneObject LevelComplete;
    SceneObject LevelFailed;  // both failure and time-out
    SceneObject TimeUp;       // never shown
    SceneObject AdvertisementPanel;
    SceneObject LoadingPanel;
    int totalEarning = 0;
    Ref<Label> earning;
    Ref<Label> time;  // hides Behaviour::time(); this screen waits only through sequences
    Ref<Label> TotalEarning_txt_;
    int levelnocurrent = 0;
    // The cards' words, from the outcome the level stored. A label or text left unset keeps
    // what the card shows as authored.
    Ref<Label> starsLabel;   // the completion card's stars, "★ ★ ☆"
    Ref<Label> starsNote;    // what the drive cost, under them
    Ref<Label> failTitle;    // the failure card's title and message
    Ref<Label> failMessage;
    std::string timeUpTitle, timeUpMessage;  // for "TimeUp"
    std::string failedTitle, failedMessage;  // for "LevelFailed" in a zone that names no reason
    std::string cleanDriveNote;              // all three stars
    std::string slowNote;                    // under the time share left
    std::string hardStopsNote, knocksNote;   // "{0}" stands for the count

    void NextBtnClick();
    void Restart();
    void Home();
    // The recording of the level just played, shown by the front end (when it can show one).
    void WatchReplay();
    void AfterComplete();
    void AfterFail();
    void ClickSound();
    void LevelCompleteSounds() {}
    void LevelFailedSounds() {}

    TimedSequence LoadCompLete();
    TimedSequence LoadFail();
    TimedSequence LoadMainMenu();
    TimedSequence waitForRestart();
    TimedSequence waitForRestartCity();

    // An exit (Next, Restart, Home) has begun; later presses are ignored.
    bool leaving() const { return leaving_; }

protected:
    void start() override;

private:
    void evaluateOutcome();
    void failed(bool timeUp);
    void completed();
    void showStars();
    void unlock();
    bool beginExit(const char* which);
    void playOnce(const AudioClip& clip);
    // The 2 s advertisement panel, then CARD (complete or failed) and the results screen's ads.
    TimedSequence showCardAfterAd(SceneObject card);
    // Next and Restart of one mode; false (logged) for a mode this screen cannot replay.
    bool levelMode(ModeSelected& mode) const;
    // Where Next runs out: the mode's level count from the content, or 5.
    int modeLevels(ModeSelected mode) const;

    bool leaving_ = false;
};

}  // namespace cl

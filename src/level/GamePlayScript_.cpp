// Level controller: scene start, countdown and the three outcomes.
#include "level/GamePlayScript_.h"

#include <cmath>

#include "level/FailureReason.h"
#include "level/LevelServices.h"
#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/graphics/Camera.h"
#include "platform/physics/RigidBody.h"
#include "platform/save/SaveStore.h"
#include "platform/ui/Widgets.h"
#include "platform/vehicle/DrivingCameraRig.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleService.h"
#include "services/AdService.h"
#include "services/AnalyticsEvents.h"
#include "services/NetworkGuard.h"
#include "state/GameManager.h"

namespace cl {


// The store comes back as a reference and callers use it unchecked; the three below are looked up
// and may be null, so their callers test them first.
SaveStore& store(const Component& c) { return c.engine().service<SaveStore>(); }
AudioSystem* audioSystem(const Component& c) { return c.engine().services().find<AudioSystem>(); }
VehicleService* vehicleService(const Component& c) { return c.engine().services().find<VehicleService>(); }
Device* device(const Component& c) { return c.engine().services().find<Device>(); }

namespace {

struct LevelTime {
    float limit;
    const char* message;
};

// Time limits and start messages by level index: the defaults of a level entry that sets none.
constexpr const char* kLevelMessageLate = "Level 5:Pick Up Passengers From Parking Point And Drop Them On Finish Point";
// The index counts from 0, so 280 seconds belong to level 1. Callers must keep it within 0 to 9.
constexpr LevelTime kLevelTimes[10] = {
    {280, "Level 1: Pick Up Passengers From Parking Point And Drop Them On Finish Point"},
    {250, "Level 2: Pick Up Passengers From Parking Point And Drop Them On Finish Point"},
    {230, "Level 3: Pick Up Passengers From Parking Point And Drop Them On Finish Point"},
    {210, "Level 4:Pick Up Passengers From Parking Point And Drop Them On Finish Point"},
    {200, kLevelMessageLate},
    {190, kLevelMessageLate},
    {180, kLevelMessageLate},
    {180, kLevelMessageLate},
    {200, kLevelMessageLate},
    {250, kLevelMessageLate},
};

}  // namespace

// Returns the list itself, not a copy. Any mode but the off-road and parking ones gets the city
// list.
std::vector<GamePlayScript_::Levels>& GamePlayScript_::levelList() {
    switch (mode_) {
        case ModeSelected::OffroadWorld: return LevelOffroad;
        case ModeSelected::Parking: return ParkingLevel;
        case ModeSelected::CityMode: break;
    }
    return LevelCity;
}

const GamePlayScript_::Levels* GamePlayScript_::levelEntry(int levelIndex) const {
    // The cast only lets this const method reuse levelList(); the entry is handed out as const, so
    // nothing is changed through it.
    const auto& list = const_cast<GamePlayScript_*>(this)->levelList();
    if (levelIndex < 0 || static_cast<std::size_t>(levelIndex) >= list.size()) return nullptr;
    return &list[static_cast<std::size_t>(levelIndex)];
}

// The entry's own passengers win; an entry without any falls back to the numbered list, where
// index 0 means CharacterLvl1. An index outside 0 to 9 with no passengers of its own gives null.
const std::vector<SceneObject>* GamePlayScript_::characterTemplates(int levelIndex) const {
    if (const Levels* entry = levelEntry(levelIndex); entry && !entry->passengers.empty()) return &entry->passengers;
    const std::vector<SceneObject>* lists[10] = {&CharacterLvl1, &CharacterLvl2, &CharacterLvl3, &CharacterLvl4,
                                                 &CharacterLvl5, &CharacterLvl6, &CharacterLvl7, &CharacterLvl8,
                                                 &CharacterLvl9, &CharacterLvl10};
    if (levelIndex < 0 || levelIndex > 9) return nullptr;
    return lists[levelIndex];
}

// The camera is expected as the first child of DriveCamera's first child. If that chain is broken
// the result is an empty object, which callers check with alive().
SceneObject GamePlayScript_::drivingCameraObject() const {
    if (!DriveCamera.alive() || DriveCamera.childCount() == 0) return {};
    SceneObject first = DriveCamera.child(0);
    if (first.childCount() == 0) return {};
    return first.child(0);
}

void GamePlayScript_::setDrivingCamera(bool on) const {
    SceneObject cam = drivingCameraObject();
    if (!cam.alive()) return;
    if (Camera* c = cam.getComponent<Camera>()) c->setEnabled(on);
}

RigidBody* GamePlayScript_::busRigidBody() const {
    return ActiveVehicle.alive() ? ActiveVehicle.getComponent<RigidBody>() : nullptr;
}

void GamePlayScript_::setBusKinematic(bool on) const {
    if (RigidBody* body = busRigidBody()) body->setKinematic(on);
}

// A rig on DriveCamera itself is preferred; the vehicle service's rig is the fallback, and the
// result may still be null.
DrivingCameraRig* GamePlayScript_::cameraRig() const {
    if (DriveCamera.alive())
        if (auto* rig = DriveCamera.getComponent<DrivingCameraRig>()) return rig;
    VehicleService* v = vehicleService(*this);
    return v ? v->cameraRig() : nullptr;
}

// --- scene start --------------------------------------------------------------------------------

void GamePlayScript_::awake() {
    // Registered before any of the early returns, so others can find the controller even when the
    // level fails to start.
    instance(engine()) = this;
    rng_.seed(engine().nextSeed());
    if (Device* d = device(*this)) d->setSleepTimeout(sleep_timeout::NeverSleep);

    GameManager& gm = GameManager::Instance(engine());
    mode_ = gm.SelectedMode_;
    SaveStore& s = store(*this);
    LevelIndex = s.ReadInt(gm.levelIndexKey(mode_));
    UnlockIndex = s.ReadInt(gm.levelUnlockedKey(mode_));

    // Saved indices are checked: a bad one leaves the level unstarted instead of reaching past a list.
    SceneObject* bus = itemAt(Vehicles, s.ReadInt("Vehicle"), "GamePlayScript_: saved \"Vehicle\"");
    if (!bus || !bus->alive()) {
        if (bus) log::error("GamePlayScript_: the chosen bus is not set in Vehicles");
        return;
    }
    // ActiveVehicle is set only after the saved choice has been checked; the level checks below
    // may still leave levelReady_ false.
    ActiveVehicle = *bus;
    Levels* level = itemAt(levelList(), LevelIndex, str("GamePlayScript_: level index of ", modeName(mode_)));
    if (!level) return;
    // The start point's parent is the level's root: start() shows it, and the reset looks for the
    // route beneath it.
    if (!level->PlayerStartPoint.alive() || !level->PlayerStartPoint.parent().alive()) {
        log::error(str("GamePlayScript_: level ", LevelIndex, " has no start point under a level root"));
        return;
    }
    // The bus is placed here, before start() shows it, so it first appears at the start point.
    ActiveVehicle.setRotation(level->PlayerStartPoint.rotation());
    ActiveVehicle.setPosition(level->PlayerStartPoint.position());
    if (auto* vc = ActiveVehicle.getComponent<VehicleController>()) vc->stopEngine();
    // Set last, once every check has passed. start(), update() and putBackOnRoute() rely on it and
    // then index the level list without checking again.
    levelReady_ = true;
}

void GamePlayScript_::start() {
    if (!levelReady_) {
        log::error("GamePlayScript_: the level did not start");
        return;
    }
    CheckLevels(LevelIndex);
    ActiveVehicle.show();
    SceneObject root = levelList()[static_cast<std::size_t>(LevelIndex)].PlayerStartPoint.parent();
    root.show();
    if (mode_ == ModeSelected::CityMode) {
        // The city level handler lives with the city levels; enabled by name so this part needs it not.
        for (Component* c : root.components())
            if (c->typeName() == "CityLevelsHandler")
                if (auto* b = dynamic_cast<Behaviour*>(c)) b->setEnabled(true);
    }
    if (LevelNoTxt) LevelNoTxt->text = std::to_string(LevelIndex + 1);
    if (auto* vc = ActiveVehicle.getComponent<VehicleController>()) vc->setFuelConsumption(true);
    // switchCameraFunction() applies the view named by cameraPosition and then moves on, so 1 here
    // gives view 1 now and leaves 2 for the next press.
    cameraPosition = 1;
    // The scheme the player chose, as stored; the panel shows it and the mixer's volumes.
    CIndex = settings::applyStoredScheme(engine(), settingsPanel());
    settings::showAudio(engine(), settingsPanel());
    switchCameraFunction();
    // The controls stay hidden until StartEngineClick() shows them.
    setShownIfSet(AllControlls, false);
    ads(*this).HideAllBanners();
    ads(*this).ShowBanner(3);
}

void GamePlayScript_::update() {
    if (!levelReady_) return;
    // isStart is set by CheckLevels() and cleared by the first outcome, so a level without a limit
    // never enters the countdown.
    if (isStart) TimeCalcultion();
    recordDrive();
    followSignal();
    // The indicators trail the steering by 3 s: each frame's call carries that frame's steering.
    float s = steeringNow();
    // The steering is captured by value, so the call made later uses this frame's reading.
    // applyIndicators() does nothing while the player's own signal is on.
    after(3.0f, [this, s] { applyIndicators(s); });
}

void GamePlayScript_::CheckLevels(int levelNum) {
    // The level entry's own numbers first; the index's defaults for what it leaves unset.
    const bool indexed = levelNum >= 0 && levelNum <= 9;
    // A negative timeLimit means unset. An entry with -1 at index 2 gets the default 230 seconds,
    // while one at index 12 has no default and starts no countdown.
    const Levels* entry = levelEntry(levelNum);
    const bool ownLimit = entry && entry->timeLimit >= 0.0f;
    if (!ownLimit && !indexed) return;  // no limit of its own and none by index: no countdown
    const float limit = ownLimit ? entry->timeLimit : kLevelTimes[levelNum].limit;
    const std::string message = entry && !entry->startMessage.empty() ? entry->startMessage
                                : indexed                             ? kLevelTimes[levelNum].message
                                                                      : "";
    if (!message.empty()) log::line(message);
    isStart = true;
    TotalTime = limit;
    // Kept apart from TotalTime, which counts down, because the stars compare what is left with
    // the full limit.
    timeLimit_ = limit;
}

// A kinematic or missing body counts as held, which clears the speed window. Once the level has
// ended nothing more is recorded.
void GamePlayScript_::recordDrive() {
    if (levelEnded_) return;
    RigidBody* body = busRigidBody();
    if (body && !body->kinematic())
        drive_.sample(body->velocity(), time().deltaTime);
    else
        drive_.held();
}

void GamePlayScript_::noteStopArrival(float speedKmh) {
    log::debug(str("stop: the bus came in at ", speedKmh, " km/h"));
    drive_.stopArrival(speedKmh);
}

// Must run before LevelFailed(), which saves the reason. A zone without the component clears
// whatever an earlier zone left.
void GamePlayScript_::noteFailureZone(SceneObject zone) {
    auto* why = zone.alive() ? zone.getComponent<FailureReason>() : nullptr;
    failReason_ = why ? why->reason : std::string();
}

void GamePlayScript_::TimeCalcultion() {
    // Tested before the subtraction, so the time runs out one frame after it drops below zero. The
    // negated form is what lets a value that is not a number end the level too.
    if (!(TotalTime >= 0.0f)) {  // below zero, or not a number
        TimeOver();
        return;
    }
    TotalTime -= time().deltaTime;
    int t = static_cast<int>(TotalTime);  // toward zero
    // LevelComplete() reads this value back, so it is stored every frame, even when there is no
    // label to show it.
    store(*this).WriteInt("Time", t);
    if (!timeRemaning) return;
    if (TotalTime < 60.0f) {
        timeRemaning->text = std::to_string(t) + "Sec";
    } else {
        // 125.7 seconds left gives t = 125 and shows "2:05"; the added zero keeps the seconds at
        // two digits. Below a minute, 59.9 shows "59Sec".
        int sec = t % 60;
        timeRemaning->text = std::to_string(t / 60) + (sec < 10 ? ":0" : ":") + std::to_string(sec);
    }
}

// --- outcomes -----------------------------------------------------------------------------------

// The first outcome of a level stands: a later one (a completion arriving while the results scene
// loads, say) would overwrite its record and start a second load.
bool GamePlayScript_::beginOutcome(const char* which) {
    // The countdown stops even when the outcome is then refused.
    isStart = false;
    if (levelEnded_) {
        log::warn(str("GamePlayScript_: ", which, " after the level had ended; the first outcome stands"));
        return false;
    }
    levelEnded_ = true;
    return true;
}

void GamePlayScript_::LevelComplete() {
    if (!beginOutcome("LevelComplete")) return;
    SaveStore& s = store(*this);
    // Has to come before "Time" is overwritten below, as the key still holds the seconds left at
    // this point.
    TimeDuration = s.ReadInt("Time");
    log::line(std::to_string(TimeDuration));
    // Both values depend only on the level's index: index 3 stores 203 here and 53 under "Time".
    s.WriteInt("Earning", LevelIndex + 200);
    s.WriteInt("Time", LevelIndex + 50);
    s.WriteString("GameOver", "LevelComplete");
    // For the results card: the stars and what cost any, next to the Parts' keys.
    s.WriteInt("Stars", drive_.stars(TotalTime, timeLimit_));
    // With the default share of a third and a limit of 280, about 93.3 seconds must be left: 100
    // is on time, 90 is not.
    s.WriteInt("OnTime", drive_.onTime(TotalTime, timeLimit_) ? 1 : 0);
    s.WriteInt("HardStops", drive_.hardStops());
    s.WriteInt("Knocks", drive_.knocks());
    // Stored values outlive a level, so a reason from an earlier failure is cleared here.
    s.WriteString("FailReason", "");
    // The load is requested after all the keys are written, so the results scene finds this
    // level's values.
    engine().scenes().loadAsync("Game_OverScene");
    if (hasNetwork(engine())) AnalyticsEvents::LevelComplete(engine(), std::to_string(LevelIndex));
}

void GamePlayScript_::LevelFailed() {
    if (!beginOutcome("LevelFailed")) return;
    SaveStore& s = store(*this);
    s.WriteInt("Earning", 0);
    s.WriteInt("Time", 0);
    s.WriteString("GameOver", "LevelFailed");
    s.WriteInt("Stars", 0);
    // Empty when no zone was noted or the zone gave no reason.
    s.WriteString("FailReason", failReason_);
    engine().scenes().loadAsync("Game_OverScene");
    if (hasNetwork(engine())) AnalyticsEvents::LevelFail(engine(), std::to_string(LevelIndex));
}

// Saved under its own "TimeUp" value, but reported to analytics as a failed level like
// LevelFailed().
void GamePlayScript_::TimeOver() {
    if (!beginOutcome("TimeOver")) return;
    SaveStore& s = store(*this);
    s.WriteInt("Earning", 0);
    s.WriteInt("Time", 0);
    s.WriteString("GameOver", "TimeUp");
    s.WriteInt("Stars", 0);
    // Running out of time has no zone to blame, so a reason noted earlier is not passed on.
    s.WriteString("FailReason", "");
    engine().scenes().loadAsync("Game_OverScene");
    if (hasNetwork(engine())) AnalyticsEvents::LevelFail(engine(), std::to_string(LevelIndex));
}

// Plays through the audio source on the controller's own object; without one the click is silent.
void GamePlayScript_::ClickSound() {
    if (auto* src = object().getComponent<AudioSource>()) src->playOneShot(Click);
}


}  // namespace cl

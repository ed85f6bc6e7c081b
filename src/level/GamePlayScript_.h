#pragma once
// The level controller of a gameplay scene: picks the level and the bus, runs the countdown,
// ends the level in one of three ways, and carries the in-level buttons (driving aids, pause).

#include <random>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "level/DriveRecord.h"
#include "platform/content/Asset.h"
#include "platform/core/Object.h"
#include "state/ModeSelected.h"
#include "level/LevelServices.h"
#include "services/GameSettings.h"

namespace cl {

class AudioSource;
class Label;
class Slider;
class VehicleController;
class RigidBody;
class Camera;
class DrivingCameraRig;

class GamePlayScript_ : public Behaviour {
    CL_COMPONENT(GamePlayScript_)
public:
    // One level of a mode's list; all designer-set. The fields past isPickAndDropMission let a
    // level carry its own numbers; left unset, the level index's defaults apply.
    struct Levels {
        std::string levelno;
        SceneObject PlayerStartPoint;  // its parent is the level's root object
        bool isPickAndDropMission = false;
        float timeLimit = -1.0f;              // seconds; below zero: the default for the index
        std::string startMessage;             // the start's log line; empty: the index's default
        std::vector<SceneObject> passengers;  // walk-out templates; empty: CharacterLvl1..10 by index
    };

    // --- fields, in the order the designers know them ---
    SceneObject ResetBtn_pnl_;
    AudioClip StartEngineSound;
    AudioClip Click;
    Ref<AudioSource> HornSound;
    Ref<AudioSource> GPSound;
    std::vector<AudioClip> GPSound_Clips_;
    std::vector<AudioClip> BusHorn;
    std::vector<SceneObject> Vehicles;
    std::vector<Levels> LevelOffroad;
    std::vector<Levels> ParkingLevel;
    std::vector<Levels> LevelCity;
    SceneObject DriveCamera;
    SceneObject EngineStartBtn;
    SceneObject ActiveVehicle;
    SceneObject AllControlls;
    SceneObject DemoPanel;
    SceneObject pauseDialog;
    SceneObject LoadingPanel;
    SceneObject AdvertisementPanel;
    float TotalTime = 0.0f;
    Ref<Label> timeRemaning;
    Ref<Label> LevelNoTxt;
    int TimeDuration = 0;
    float mytime = 0.0f;
    Ref<VehicleController> BusController;
    int LevelNo = 0;
    int LevelIndex = 0;
    int UnlockIndex = 0;
    bool isStart = false;
    std::vector<SceneObject> CharacterLvl1, CharacterLvl2, CharacterLvl3, CharacterLvl4, CharacterLvl5,
        CharacterLvl6, CharacterLvl7, CharacterLvl8, CharacterLvl9, CharacterLvl10;
    SceneObject CameraTarget;
    int cameraPosition = 0;
    SceneObject EndCityMode_;
    SceneObject FakeLoading_;
    SceneObject MusicButtonOn, MusicButtonOff, SoundButtonOn, SoundButtonOff;
    Ref<Slider> SoundSlider, MusicSlider;
    int CIndex = 0;
    int MIndex = 0, SfIndex = 0;
    SceneObject TouchControl, SteeringControl;
    Ref<AudioSource> ButtonsSound, MusicSound;

    // The level controller of the engine's running gameplay scene, set when that scene starts.
    static Ref<GamePlayScript_>& instance(Engine& engine) { return instanceSlot<GamePlayScript_>(engine); }

    float yOffset = 0.1f, xOffset = 0.1f, zOffset = 0.1f;

    // --- level start, countdown, outcomes ---
    void CheckLevels(int levelNum);
    void TimeCalcultion();
    void LevelComplete();
    void LevelFailed();
    void TimeOver();
    void ClickSound();

    // --- driving aids ---
    void StartEngineClick();
    TimedSequence GPSoundOnStart();
    void SwitchControlls();
    void switchCameraFunction();
    void TurnOnIndicators();
    // The player's own signal (the indicator buttons and keys): on until pressed again, the other
    // side is chosen, or the steering has turned that way and come back. While it is on, the
    // automatic indicators leave the lamps to it.
    void IndicatorLeft();
    void IndicatorRight();
    void OnPointerDown();
    void OnPointerUp();
    void ResetObjectPosition();
    void ResetBusPos_();
    TimedSequence ResetPositionDone_();
    void Activate_Reset_pnl_(bool status_);

    // --- the level's settings panel ---
    void UpdateSound();
    void UpdateMusic();
    void ActivateSound_(bool status_);
    void ActivateMusic_(bool status_);
    void SelectGraphics_(int QualityNumber_);
    void GameControls(int CNum);
    void SettingSave();
    // The panel's widgets, for the operations above and the scheme switch.
    settings::Panel settingsPanel() const;

    // --- pause, restart, home ---
    void PauseClick();
    TimedSequence LoadPause();
    void Resume();
    void Restart();
    TimedSequence LoadRestart();
    void Home();
    TimedSequence LoadHome();

    // --- for the other level parts ---
    // The mode's level list (the one the scene start picked).
    std::vector<Levels>& levelList();
    ModeSelected mode() const { return mode_; }
    // The passenger templates of a level index: the level entry's own, else CharacterLvl1..10
    // for the indices 0..9; none for any other index.
    const std::vector<SceneObject>* characterTemplates(int levelIndex) const;
    // The level entry of the mode's list at an index; none outside it.
    const Levels* levelEntry(int levelIndex) const;
    // The camera object under the vehicle-camera rig, and its camera component.
    SceneObject drivingCameraObject() const;
    void setDrivingCamera(bool on) const;
    RigidBody* busRigidBody() const;
    // The scene start reached the level (bus and level entry valid).
    bool levelStarted() const { return levelReady_; }
    // An outcome has been raised; later ones are ignored.
    bool levelEnded() const { return levelEnded_; }
    glm::vec3 lastResetStart() const { return initialPosition; }
    // What the results card hears about the drive: a stop took the bus at this speed; the bus
    // entered this failure zone (read before LevelFailed).
    void noteStopArrival(float speedKmh);
    void noteFailureZone(SceneObject zone);
    const DriveRecord& driveRecord() const { return drive_; }

protected:
    void awake() override;
    void start() override;
    void update() override;

private:
    bool beginOutcome(const char* which);
    DrivingCameraRig* cameraRig() const;
    void setBusKinematic(bool on) const;
    bool putBackOnRoute();
    float steeringNow() const;
    void applyIndicators(float steer);
    void signal(int side);  // 1 right, -1 left
    void followSignal();

    int signal_ = 0;             // the player's signal: 1 right, -1 left, 0 none
    bool signalTurned_ = false;  // the steering has gone that way since it was set

    int randomNumber = 0, lastNumber = 0;
    glm::vec3 initialPosition{0.0f};

    void recordDrive();

    DriveRecord drive_;
    float timeLimit_ = 0.0f;   // of the level being played; 0: none
    std::string failReason_;   // of the failure zone that ended the level
    bool levelReady_ = false;
    bool levelEnded_ = false;
    ModeSelected mode_ = ModeSelected::CityMode;
    std::mt19937 rng_;  // seeded from the engine at awake, so that a replay draws the same
};

}  // namespace cl

/*
 * Binds the level's component classes to the type registry, giving each type, field and operation
 * the string by which it can be looked up at run time. registerLevelTypes fills the registry it is
 * handed, one builder chain per type, and registerPoint covers what the four cinematic points have
 * in common. IntroCutScene shows the reading side: it finds a type by its typeName, asks it for an
 * operation by name and calls that on a component. The strings are separate from the C++
 * identifiers, so renaming a member leaves its registered name as it was, and changing a string
 * breaks whoever looks it up.
 */
#include "level/LevelTypes.h"

#include "level/AnimalMovement.h"
#include "level/BusCameraView.h"
#include "level/CameraShake.h"
#include "level/CharWalk.h"
#include "level/FailureReason.h"
#include "level/CinematicPoints.h"
#include "level/GamePlayScript_.h"
#include "level/PausePnlSettings.h"
#include "level/LevelManager.h"
#include "level/Player.h"
#include "level/charcterAssignation.h"
#include "level/charcterMovement.h"
#include "platform/core/Engine.h"
#include "platform/anim/AnimationController.h"
#include "platform/audio/Audio.h"
#include "platform/content/TypeRegistry.h"
#include "platform/paths/WaypointPath.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Widgets.h"
#include "platform/vehicle/VehicleController.h"

namespace cl {


namespace {

// The four cinematic points share their operation names; the rigid body is handed over in code.
template <class T>
TypeBuilder<T> registerPoint(TypeRegistry& r, const char* name, SceneObject T::*cinematic, const char* fieldName) {
    // The member pointer ties the field to T, so a point cannot be registered with another class's
    // field. The cast gives the operation the type void (T::*)(), which holds even if the method
    // is inherited from a base class, and picks the version without arguments should there be
    // overloads.
    TypeBuilder<T> b = r.add<T>(name);
    b.field(fieldName, cinematic)
        .op("WheelChairCinematicsDone_", static_cast<void (T::*)()>(&T::WheelChairCinematicsDone_));
    // Returned so that a caller can chain fields that only its own type has, as WheelCinematics
    // does.
    return b;
}

}  // namespace

// Adds all of these types to r in one pass. Each chain belongs to one type, so the same field or
// operation name may appear under several types, as UpdateSound and SettingSave do.
void registerLevelTypes(TypeRegistry& r) {
    using G = GamePlayScript_;
    // A record rather than a component: entries have no object of their own and live by value in
    // the controller's three level lists. An entry that leaves out the optional fields keeps
    // timeLimit at -1 and the other two empty, which selects the defaults for its index. Without
    // passengers, index 0 gets CharacterLvl1 and index 9 gets CharacterLvl10.
    registerRecord<G::Levels>("Levels")
        .field("levelno", &G::Levels::levelno)  // a label for the designer; nothing reads it
        .field("PlayerStartPoint", &G::Levels::PlayerStartPoint)
        .field("isPickAndDropMission", &G::Levels::isPickAndDropMission)
        .field("timeLimit", &G::Levels::timeLimit)
        .field("startMessage", &G::Levels::startMessage)
        .field("passengers", &G::Levels::passengers);

    // Covers what a scene sets and what can be called by name. Running state such as
    // ActiveVehicle, BusController, LevelIndex and CIndex stays out, so a scene cannot preset it
    // through these entries. The TimedSequence methods, LoadPause and LoadRestart among them, are
    // left out too; the operations listed all return void. CheckLevels, SelectGraphics_ and
    // GameControls take an int, the two sound and music switches and Activate_Reset_pnl_ a bool,
    // the others nothing, so changing a signature changes what a caller by name has to pass.
    r.add<G>("GamePlayScript_")
        .field("ResetBtn_pnl_", &G::ResetBtn_pnl_)
        .field("StartEngineSound", &G::StartEngineSound)  // set in the scene; nothing plays it
        .field("Click", &G::Click)
        .field("HornSound", &G::HornSound)
        .field("GPSound", &G::GPSound)
        .field("GPSound_Clips_", &G::GPSound_Clips_)
        .field("BusHorn", &G::BusHorn)
        .field("Vehicles", &G::Vehicles)
        .field("LevelOffroad", &G::LevelOffroad)
        .field("ParkingLevel", &G::ParkingLevel)
        .field("LevelCity", &G::LevelCity)
        .field("DriveCamera", &G::DriveCamera)
        .field("EngineStartBtn", &G::EngineStartBtn)
        .field("AllControlls", &G::AllControlls)
        .field("DemoPanel", &G::DemoPanel)
        .field("pauseDialog", &G::pauseDialog)
        .field("LoadingPanel", &G::LoadingPanel)
        .field("AdvertisementPanel", &G::AdvertisementPanel)
        .field("timeRemaning", &G::timeRemaning)
        .field("LevelNoTxt", &G::LevelNoTxt)
        .field("CharacterLvl1", &G::CharacterLvl1)
        .field("CharacterLvl2", &G::CharacterLvl2)
        .field("CharacterLvl3", &G::CharacterLvl3)
        .field("CharacterLvl4", &G::CharacterLvl4)
        .field("CharacterLvl5", &G::CharacterLvl5)
        .field("CharacterLvl6", &G::CharacterLvl6)
        .field("CharacterLvl7", &G::CharacterLvl7)
        .field("CharacterLvl8", &G::CharacterLvl8)
        .field("CharacterLvl9", &G::CharacterLvl9)
        .field("CharacterLvl10", &G::CharacterLvl10)
        .field("EndCityMode_", &G::EndCityMode_)
        .field("FakeLoading_", &G::FakeLoading_)
        // The level's settings panel: volumes, sound and music on and off, control scheme markers.
        .field("MusicButtonOn", &G::MusicButtonOn)
        .field("MusicButtonOff", &G::MusicButtonOff)
        .field("SoundButtonOn", &G::SoundButtonOn)
        .field("SoundButtonOff", &G::SoundButtonOff)
        .field("SoundSlider", &G::SoundSlider)
        .field("MusicSlider", &G::MusicSlider)
        .field("TouchControl", &G::TouchControl)
        .field("SteeringControl", &G::SteeringControl)
        .field("ButtonsSound", &G::ButtonsSound)
        .field("MusicSound", &G::MusicSound)
        .field("yOffset", &G::yOffset)
        .field("xOffset", &G::xOffset)
        .field("zOffset", &G::zOffset)
        .op("CheckLevels", &G::CheckLevels)
        .op("LevelComplete", &G::LevelComplete)
        .op("LevelFailed", &G::LevelFailed)
        .op("TimeOver", &G::TimeOver)
        .op("ClickSound", &G::ClickSound)
        .op("StartEngineClick", &G::StartEngineClick)
        .op("SwitchControlls", &G::SwitchControlls)
        .op("switchCameraFunction", &G::switchCameraFunction)
        .op("TurnOnIndicators", &G::TurnOnIndicators)
        .op("IndicatorLeft", &G::IndicatorLeft)
        .op("IndicatorRight", &G::IndicatorRight)
        .op("OnPointerDown", &G::OnPointerDown)
        .op("OnPointerUp", &G::OnPointerUp)
        .op("ResetObjectPosition", &G::ResetObjectPosition)
        .op("ResetBusPos_", &G::ResetBusPos_)
        .op("Activate_Reset_pnl_", &G::Activate_Reset_pnl_)
        .op("PauseClick", &G::PauseClick)
        .op("Resume", &G::Resume)
        .op("Restart", &G::Restart)
        .op("Home", &G::Home)
        .op("UpdateSound", &G::UpdateSound)
        .op("UpdateMusic", &G::UpdateMusic)
        .op("ActivateSound_", &G::ActivateSound_)
        .op("ActivateMusic_", &G::ActivateMusic_)
        .op("SelectGraphics_", &G::SelectGraphics_)
        .op("GameControls", &G::GameControls)
        .op("SettingSave", &G::SettingSave);

    using P = PausePnlSettings;
    // The four operations carry the same names as on GamePlayScript_, but this type registers no
    // on and off buttons and no ActivateSound_ or ActivateMusic_. A button wired to those two must
    // therefore target the level controller.
    r.add<P>("PausePnlSettings")
        .field("SoundSlider", &P::SoundSlider)
        .field("MusicSlider", &P::MusicSlider)
        .field("ButtonsSound", &P::ButtonsSound)
        .field("MusicSound", &P::MusicSound)
        .field("Click", &P::Click)
        .field("TouchControl", &P::TouchControl)
        .field("SteeringControl", &P::SteeringControl)
        .op("UpdateSound", &P::UpdateSound)
        .op("UpdateMusic", &P::UpdateMusic)
        .op("GameControls", &P::GameControls)
        .op("SettingSave", &P::SettingSave);

    // No operation is needed, since start() runs IntroCheck itself. With StartCinematics_Template_
    // left unset, IntroCheck returns before it hides the camera or the start button. IntroCutScene
    // reaches StartEngineBtn_ through LevelManager::instance to show it again.
    r.add<LevelManager>("LevelManager")
        .field("StartEngineBtn_", &LevelManager::StartEngineBtn_)
        .field("StartCinematics_Template_", &LevelManager::StartCinematics_Template_);

    // Data only: no operation is registered for this type.
    r.add<CameraShake>("CameraShake")
        .field("camTransform", &CameraShake::camTransform)
        .field("shakeDuration", &CameraShake::shakeDuration)
        .field("shakeAmount", &CameraShake::shakeAmount)
        .field("decreaseFactor", &CameraShake::decreaseFactor);

    r.add<FailureReason>("FailureReason").field("reason", &FailureReason::reason);
    r.add<BusCameraView>("BusCameraView")
        .field("thirdPersonDistance", &BusCameraView::thirdPersonDistance)
        .field("thirdPersonHeight", &BusCameraView::thirdPersonHeight);

    // The operation loopDelay runs StartWalkOut, the one operation here whose registered name
    // differs from its method. Calls by name must use loopDelay.
    r.add<Player>("Player")
        .field("BusDoorSound", &Player::BusDoorSound)
        .field("checkpointSound", &Player::checkpointSound)
        .field("BusDoor", &Player::BusDoor)
        .field("paths", &Player::paths)
        .field("OuterPath", &Player::OuterPath)
        .field("characterPoint", &Player::characterPoint)
        .field("throwForce", &Player::throwForce)
        .field("destroyDelay", &Player::destroyDelay)
        .op("MoveFromParking", &Player::MoveFromParking)
        .op("BusDoorSounds", &Player::BusDoorSounds)
        .op("CheckpointSounds", &Player::CheckpointSounds)
        .op("HitAndKill_", &Player::HitAndKill_)  // does nothing: a hit pedestrian needs no more
        .op("loopDelay", &Player::StartWalkOut);

    // isPickPoint and isDropPoint are two separate fields, and nothing in the registration keeps a
    // scene from setting both or neither.
    r.add<charcterAssignation>("charcterAssignation")
        .field("Charcters", &charcterAssignation::Charcters)
        .field("Target", &charcterAssignation::Target)  // set in the scene; nothing reads it
        .field("DropParkingPoint", &charcterAssignation::DropParkingPoint)
        .field("isPickPoint", &charcterAssignation::isPickPoint)
        .field("isDropPoint", &charcterAssignation::isDropPoint)
        .field("ParkingNo", &charcterAssignation::ParkingNo);  // set in the scene; nothing reads it

    // Operations only: a scene has no field to set on this type through the registry.
    r.add<charcterMovement>("charcterMovement")
        .op("SetParentObj", &charcterMovement::SetParentObj)
        .op("TurnOutAllPassengers_", &charcterMovement::TurnOutAllPassengers_)
        .op("PassengerInBus", &charcterMovement::PassengerInBus);

    // Uses the returned builder to add a second field, Cinemtics_WheelChair_Dummy, which the other
    // three points do not register.
    registerPoint<WheelCinematics>(r, "WheelCinematics", &WheelCinematics::Cinemtics_WheelChair_,
                                   "Cinemtics_WheelChair_")
        .field("Cinemtics_WheelChair_Dummy", &WheelCinematics::Cinemtics_WheelChair_Dummy);
    registerPoint<surfPoint>(r, "surfPoint", &surfPoint::Cinemtics_surfPoint_, "Cinemtics_surfPoint_");
    registerPoint<AccidentPoint>(r, "AccidentPoint", &AccidentPoint::Cinemtics_AccidentPoint_,
                                 "Cinemtics_AccidentPoint_");
    // Shares its field name with surfPoint. The two do not clash, because each name is listed
    // under its own type and bound to that class's own member.
    registerPoint<ConstructionWork>(r, "ConstructionWork", &ConstructionWork::Cinemtics_surfPoint_,
                                    "Cinemtics_surfPoint_");

    r.add<AnimalMovement>("AnimalMovement")
        .field("AnimalMove", &AnimalMovement::AnimalMove)
        .field("AnimalGrowl_AS_", &AnimalMovement::AnimalGrowl_AS_)
        .op("AnimalWalk", &AnimalMovement::AnimalWalk);

    r.add<CharWalk>("CharWalk").field("Char", &CharWalk::Char);
    // Passes the same registry on, so a single call to registerLevelTypes also brings in whatever
    // types that function adds.
    registerPresentationTypes(r);
}

}  // namespace cl

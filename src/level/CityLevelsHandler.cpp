/*
 * Populates a city level with walkers and runs its opening cinematic. start() spawns the walkers,
 * then either opens the cinematic at once or leaves that to a later LevelCutScene_ call.
 * LevelCutScene_ hides the player camera, start button and demo panel and starts a short timed
 * sequence that shows the cinematic; Cinematics_Done_ brings the button and camera back, so it has
 * to follow for the level to go on.
 */
#include "level/CityLevelsHandler.h"

#include <glm/gtc/quaternion.hpp>

#include "level/GamePlayScript_.h"
#include "level/LevelManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/paths/WaypointPath.h"
#include "platform/save/SaveStore.h"
#include "platform/vehicle/VehicleService.h"

namespace cl {

namespace {

void showPlayerCamera(const Component& c, bool shown) {
    if (VehicleService* v = vehicleService(c)) setShownIfSet(v->activePlayerCamera(), shown);
}

SceneObject startEngineButton(Engine& engine) {
    LevelManager* lm = LevelManager::instance(engine).get();
    return lm ? lm->StartEngineBtn_ : SceneObject{};
}

}  // namespace

void CityLevelsHandler::start() {
    SpawnNPCs_();
    // The first-time city intro runs the opening cinematic when it ends. A scene without an intro
    // to play runs it at once, or the level would never offer its start button.
    LevelManager* lm = LevelManager::instance(engine()).get();
    // Without a level manager this is false too, so the cinematic then opens whatever the saved
    // value is.
    bool introPlays = lm && lm->StartCinematics_Template_.alive();
    if (store(*this).ReadInt("IntroShowCity") == 1 || !introPlays) LevelCutScene_();
}

void CityLevelsHandler::SpawnNPCs_() {
    if (paths_.empty()) return;
    if (Npcs_.empty()) {
        log::error(str("CityLevelsHandler on ", object().path(), ": ", paths_.size(),
                       " walker paths but no walker templates (Npcs_); no walkers"));
        return;
    }
    // Both ends of the range are included, hence size() - 1; the empty check above keeps that from
    // wrapping around.
    std::uniform_int_distribution<std::size_t> pick(0, Npcs_.size() - 1);
    for (std::size_t i = 0; i < paths_.size(); ++i) {
        WaypointPath* path = paths_[i].get();
        // Templates are drawn with repetition, so several paths may get the same one.
        const SceneObject& original = Npcs_[pick(rng_)];
        if (!path || !original.alive()) {
            log::error(str("CityLevelsHandler on ", object().path(), ": ", !path ? "path " : "a walker template for path ",
                           i, " is not set; no walker there"));
            continue;
        }
        // Kept under the level, named after its path, so a walker can be told from the others.
        SceneObject walker =
            engine().instantiate(original, path->object().position(), glm::quat(1, 0, 0, 0), object());
        // The number is the path's index, not the place in walkers_: if path 1 of 0 to 2 is unset,
        // walkers_[1] is Walker2.
        walker.setName(str("Walker", i));
        if (auto* f = walker.getComponent<PathFollower>())
            f->setPath(path);
        else
            log::error(str("CityLevelsHandler: walker template ", original.name(), " has no PathFollower"));
        // Shown only after the path is set. A walker without a PathFollower is still shown and
        // kept in walkers_.
        walker.show();
        walkers_.push_back(walker);
    }
}

void CityLevelsHandler::LevelCutScene_() {
    showPlayerCamera(*this, false);
    setShownIfSet(startEngineButton(engine()), false);
    if (GamePlayScript_* gp = GamePlayScript_::instance(engine()).get()) setShownIfSet(gp->DemoPanel, false);
    startSequence(startCinemativcs_());
}

TimedSequence CityLevelsHandler::startCinemativcs_() {
    co_await waitSeconds(0.1f);
    // Tested after the wait, so if two sequences overlap, the first to wake shows the cinematic
    // and the other ends here.
    if (StartCinematicsDone_) co_return;
    if (GamePlayScript_* gp = GamePlayScript_::instance(engine()).get()) setShownIfSet(gp->AllControlls, false);
    setShownIfSet(StartCinematics_, true);
    StartCinematicsDone_ = true;
}

void CityLevelsHandler::Cinematics_Done_() {
    setShownIfSet(startEngineButton(engine()), true);
    setShownIfSet(StartCinematics_, false);
    showPlayerCamera(*this, true);
}

}  // namespace cl

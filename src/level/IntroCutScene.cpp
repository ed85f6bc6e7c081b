/*
 * Ends a mode's first-time intro and hands the player back to the level. Both end operations write
 * the save flag that LevelManager::IntroCheck reads, raise the loading panel and start a 3 s
 * sequence that asks for an interstitial, lowers the panel and destroys CutSceneObject_. The
 * offroad end also brings back the start button and player camera that IntroCheck hid, while the
 * city end calls the handler that awake looked up.
 */
#include "level/IntroCutScene.h"

#include "level/LevelManager.h"
#include "level/LevelServices.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"
#include "platform/save/SaveStore.h"
#include "platform/vehicle/VehicleService.h"
#include "services/AdService.h"
#include "state/GameManager.h"

namespace cl {
namespace {

constexpr std::string_view kCityHandler = "CityLevelsHandler";

// Depth-first search, parent before children. A hidden object cuts off its whole branch, and a
// disabled Behaviour is passed over; a component that is no Behaviour has no enabled state and
// counts as found.
Component* findShownComponent(SceneObject o, std::string_view typeName) {
    if (!o.shownInHierarchy()) return nullptr;
    for (Component* c : o.components()) {
        auto* b = dynamic_cast<Behaviour*>(c);
        if (c->typeName() == typeName && (!b || b->enabled())) return c;
    }
    for (SceneObject ch : o.children())
        if (Component* c = findShownComponent(ch, typeName)) return c;
    return nullptr;
}

void showPlayerCamera(const Component& c) {
    if (VehicleService* v = vehicleService(c)) setShownIfSet(v->activePlayerCamera(), true);
}

}  // namespace

void IntroCutScene::awake() {
    if (GameManager::Instance(engine()).SelectedMode_ != ModeSelected::CityMode) return;
    // The level controller shows the level root before the intro is made, so the shown handler
    // is this level's.
    for (SceneObject r : engine().roots())
        if (Component* c = findShownComponent(r, kCityHandler)) {
            levelHandler_ = c;
            return;
        }
    log::error("IntroCutScene: no shown CityLevelsHandler; the level's opening cinematic will not start");
}

void IntroCutScene::SkipOrEndCutScene_() {
    if (LevelManager* lm = LevelManager::instance(engine()).get()) setShownIfSet(lm->StartEngineBtn_, true);
    // IntroCheck takes 0 as not yet seen, so the 1 keeps this intro from being created again.
    store(*this).WriteInt("IntroShow", 1);
    showPlayerCamera(*this);
    setShownIfSet(Loading_pnl_, true);
    startSequence(ShowAdOnSkip_OffRoad_());
}

TimedSequence IntroCutScene::ShowAdOnSkip_OffRoad_() {
    co_await waitSeconds(3.0f);
    ads(*this).ShowInterstitial();
    setShownIfSet(Loading_pnl_, false);
    if (CutSceneObject_.alive()) engine().destroy(CutSceneObject_);
}

void IntroCutScene::SkipOrEndCutScene_City_() {
    setShownIfSet(Loading_pnl_, true);
    store(*this).WriteInt("IntroShowCity", 1);
    startSequence(ShowAdOnSkip_City_());
    setShownIfSet(CutSceneObject_Child_, false);
}

TimedSequence IntroCutScene::ShowAdOnSkip_City_() {
    co_await waitSeconds(3.0f);
    ads(*this).ShowInterstitial();
    setShownIfSet(Loading_pnl_, false);
    if (Component* h = levelHandler_.get()) {
        // An unregistered type and a missing operation both leave op null and end in the same log
        // line.
        const TypeInfo* info = typeRegistry(engine()).find(h->typeName());
        const OpInfo* op = info ? info->op("LevelCutScene_") : nullptr;
        if (op) op->call(*h, OpArg{});
        else log::error(str("IntroCutScene: ", h->typeName(), " has no LevelCutScene_ to call"));
    }
    // Comes last because this is normally the intro's own object, the one running the sequence.
    if (CutSceneObject_.alive()) engine().destroy(CutSceneObject_);
}

}  // namespace cl

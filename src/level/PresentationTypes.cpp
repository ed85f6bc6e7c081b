// Content names of the intros, the radio, the typed captions and the moving scenery.
#include "level/AmbientMotion.h"
#include "level/AutoWriteText.h"
#include "level/IntroCutScene.h"
#include "level/LevelTypes.h"
#include "level/RadioSystem.h"
#include "level/ShowForLevel.h"
#include "level/TerrianTextureChange.h"
#include "platform/anim/AnimationController.h"
#include "platform/audio/Audio.h"
#include "platform/content/TypeRegistry.h"
#include "platform/graphics/Terrain.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Widgets.h"

namespace cl {

// Each type gets the name content uses for it, with field for values set in content and op for
// methods it can bind. These strings are the link to existing content: renaming a C++ member is
// harmless while its string stays the same.
void registerPresentationTypes(TypeRegistry& r) {
    r.add<IntroCutScene>("IntroCutScene")
        .field("CutSceneObject_", &IntroCutScene::CutSceneObject_)
        .field("CutSceneObject_Child_", &IntroCutScene::CutSceneObject_Child_)
        .field("Loading_pnl_", &IntroCutScene::Loading_pnl_)
        .op("SkipOrEndCutScene_", &IntroCutScene::SkipOrEndCutScene_)
        .op("SkipOrEndCutScene_City_", &IntroCutScene::SkipOrEndCutScene_City_);

    // The shown index is left out because awake works it out from the saved level.
    r.add<ShowForLevel>("ShowForLevel").field("Variants", &ShowForLevel::Variants);

    r.add<AutoWriteText>("AutoWriteText")
        .field("Message_", &AutoWriteText::Message_)
        .field("uiText", &AutoWriteText::uiText)
        .field("typeSpeed", &AutoWriteText::typeSpeed)
        .op("StartTyping", &AutoWriteText::StartTyping);

    // The button's press is bound in the scene, so its handler has to be an op. PlayNextChannel
    // does the same as OnNextButtonClick, while PlayNextSong skips the noise and the icon.
    r.add<RadioSystem>("RadioSystem")
        .field("audioSource", &RadioSystem::audioSource)
        .field("channelChange_Cnl_img_", &RadioSystem::channelChange_Cnl_img_)
        .field("channelChangeSounds", &RadioSystem::channelChangeSounds)
        .field("songs", &RadioSystem::songs)
        .field("nextButton", &RadioSystem::nextButton)
        .field("RadioIcon_", &RadioSystem::RadioIcon_)
        .op("OnNextButtonClick", &RadioSystem::OnNextButtonClick)
        .op("PlayNextChannel", &RadioSystem::PlayNextChannel)
        .op("PlayNextSong", &RadioSystem::PlayNextSong);

    r.add<ObjectRotation>("ObjectRotation")
        .field("speed", &ObjectRotation::speed)
        .field("x", &ObjectRotation::x)
        .field("y", &ObjectRotation::y)
        .field("z", &ObjectRotation::z)
        .field("Run", &ObjectRotation::Run);
    r.add<Movement>("Movement").field("movementVector", &Movement::movementVector);
    r.add<Move>("Move").field("Animals", &Move::Animals).op("MoveAnimal", &Move::MoveAnimal);

    // Content gets the two fixed directions, layer 0 into 1 and layer 1 into 0;
    // UpdateTerrainTexture with free layer numbers is not offered.
    r.add<TerrianTextureChange>("TerrianTextureChange")
        .field("terrain", &TerrianTextureChange::terrain)
        .op("FirstTexture", &TerrianTextureChange::FirstTexture)
        .op("SecondTexture", &TerrianTextureChange::SecondTexture);
}

}  // namespace cl

/*
 * Applies the player's settings to the running systems and keeps them in the save store. The
 * choose and activate functions change both the live system and the store, the restore and
 * applyStored functions carry stored values to the live system, and showAudio only copies the
 * audio state onto a panel. A volume set through setSoundVolume or setMusicVolume is live only,
 * until saveVolumes stores it. The audio, vehicle and UI systems are optional and skipped when
 * absent, while the save store is fetched as a required service.
 */
#include "services/GameSettings.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/save/SaveStore.h"
#include "platform/ui/Controls.h"
#include "platform/ui/UiSystem.h"
#include "platform/vehicle/VehicleService.h"

namespace cl::settings {
namespace {

SaveStore& store(Engine& e) { return e.service<SaveStore>(); }
AudioSystem* audio(Engine& e) { return e.services().find<AudioSystem>(); }

// The two faces are always set to opposite states, and either may be missing from a panel.
void showFaces(const SceneObject& on, const SceneObject& off, bool isOn) {
    if (on.alive()) on.setShown(isOn);
    if (off.alive()) off.setShown(!isOn);
}

// The slider shows v; its handler, when bound, sets the same volume again.
void moveSlider(Slider* s, float v) {
    if (s) s->setValue(v);
}

void setGroup(Engine& e, AudioGroup g, float v) {
    if (AudioSystem* a = audio(e)) a->setGroupVolume(g, v);
}

// Without an audio system full volume, 1, stands in.
float groupVolume(Engine& e, AudioGroup g) {
    AudioSystem* a = audio(e);
    return a ? a->groupVolume(g) : 1.0f;
}

// The volume to come back to: the stored one, else what the group is set to now.
float keptVolume(Engine& e, AudioGroup g, const char* key) {
    return store(e).ReadFloat(key, groupVolume(e, g));
}

void switchGroup(Engine& e, AudioGroup g, bool on) {
    if (AudioSystem* a = audio(e)) a->setGroupOn(g, on);
}

// A paused source resumes where it stopped. play() is kept for a source that is neither paused nor
// playing and has a clip, so music already running is not restarted.
void playMusic(AudioSource* src) {
    if (!src) return;
    if (src->isPaused())
        src->unpause();
    else if (!src->isPlaying() && !src->clip.empty())
        src->play();
}

}  // namespace

// --- volumes ------------------------------------------------------------------------------------

void setSoundVolume(Engine& engine, float volume) { setGroup(engine, AudioGroup::Effects, volume); }
void setMusicVolume(Engine& engine, float volume) { setGroup(engine, AudioGroup::Music, volume); }

namespace {

// One group's switch: the key, the faces, and on the way on the kept volume on the slider.
void activate(Engine& engine, AudioGroup group, const char* volumeKey, const char* offKey, Slider* slider,
              const SceneObject& onFace, const SceneObject& offFace, bool on) {
    // The saved flag is inverted: on writes 0 and off writes 1.
    store(engine).WriteInt(offKey, on ? 0 : 1);
    showFaces(onFace, offFace, on);
    // The volume is set before the switch below, so the group comes on at its kept level. setGroup
    // is called even after the slider moved, because the panel may have no slider or the slider no
    // handler. Turning off leaves volume and slider alone.
    if (on) {
        float v = keptVolume(engine, group, volumeKey);
        moveSlider(slider, v);
        setGroup(engine, group, v);
    }
    switchGroup(engine, group, on);
}

}  // namespace

void activateSound(Engine& engine, const Panel& panel, bool on) {
    activate(engine, AudioGroup::Effects, kSoundVolume, kSoundOff, panel.sound, panel.soundOn, panel.soundOff, on);
}

void activateMusic(Engine& engine, const Panel& panel, bool on) {
    activate(engine, AudioGroup::Music, kMusicVolume, kMusicOff, panel.music, panel.musicOn, panel.musicOff, on);
    // The source starts only after activate() has set the group's volume and switch. Turning off
    // pauses instead of stopping, so the next turn-on continues from the same place.
    if (on)
        playMusic(panel.musicSource);
    else if (panel.musicSource)
        panel.musicSource->pause();  // its volume stays as it is
}

// Takes the live group volumes, not the slider positions, so no panel is needed. keptVolume()
// reads the same keys when a group is turned on or restored.
void saveVolumes(Engine& engine) {
    SaveStore& s = store(engine);
    s.WriteFloat(kSoundVolume, groupVolume(engine, AudioGroup::Effects));
    s.WriteFloat(kMusicVolume, groupVolume(engine, AudioGroup::Music));
}

void restoreAudio(Engine& engine, const Panel& panel) {
    SaveStore& s = store(engine);
    // One row per group, so both go through the same steps. The faces are references into panel
    // and hold only while it exists, which the loop below stays within.
    struct Group {
        AudioGroup group;
        const char* volumeKey;
        const char* offKey;
        Slider* slider;
        const SceneObject& on;
        const SceneObject& off;
    } groups[] = {{AudioGroup::Effects, kSoundVolume, kSoundOff, panel.sound, panel.soundOn, panel.soundOff},
                  {AudioGroup::Music, kMusicVolume, kMusicOff, panel.music, panel.musicOn, panel.musicOff}};
    for (const Group& g : groups) {
        int off = s.ReadInt(g.offKey);
        // A flag other than 0 or 1 leaves this group's volume, slider, faces and switch untouched;
        // the loop still restores the other group.
        if (off != 0 && off != 1) {
            log::warn(str("settings: \"", g.offKey, "\" holds ", off, "; the ", g.group == AudioGroup::Music ? "music" : "sound",
                          " stays as it is"));
            continue;
        }
        // With no stored volume, v is the group's present volume, and setting it again changes
        // nothing.
        float v = keptVolume(engine, g.group, g.volumeKey);
        setGroup(engine, g.group, v);
        // Off, the slider still shows the volume that turning on brings back.
        if (g.slider) g.slider->setValueWithoutNotify(v);
        showFaces(g.on, g.off, off == 0);
        switchGroup(engine, g.group, off == 0);
    }
}

// Brings a panel into line with the audio system without writing to the store. The sliders are set
// without notifying, so opening a panel does not fire their handlers.
void showAudio(Engine& engine, const Panel& panel) {
    AudioSystem* a = audio(engine);
    if (!a) return;
    if (panel.sound) panel.sound->setValueWithoutNotify(a->groupVolume(AudioGroup::Effects));
    if (panel.music) panel.music->setValueWithoutNotify(a->groupVolume(AudioGroup::Music));
    showFaces(panel.soundOn, panel.soundOff, a->groupOn(AudioGroup::Effects));
    showFaces(panel.musicOn, panel.musicOff, a->groupOn(AudioGroup::Music));
}

// --- control scheme -----------------------------------------------------------------------------

bool applyScheme(Engine& engine, const Panel& panel, int index) {
    // Checked before anything is touched, so false means that controls and faces are as they were.
    // Without a vehicle service a valid index still sets the faces and returns true.
    if (index != kTouchScheme && index != kWheelScheme) return false;
    if (VehicleService* v = engine.services().find<VehicleService>())
        v->setControlScheme(index == kTouchScheme ? ControlScheme::TouchButtons : ControlScheme::SteeringWheel);
    showFaces(panel.touch, panel.steering, index == kTouchScheme);
    return true;
}

int applyStoredScheme(Engine& engine, const Panel& panel) {
    int index = store(engine).ReadInt(kControlIndex);  // missing: the touch buttons (a launch writes the default first)
    if (!applyScheme(engine, panel, index))
        log::warn(str("settings: \"", kControlIndex, "\" holds ", index, ", not a control scheme; the controls stay as they are"));
    // The stored number is returned even when it was refused, so a caller must not take it for a
    // valid scheme.
    return index;
}

bool chooseScheme(Engine& engine, const Panel& panel, int index) {
    // Applied first and stored after, so an index that does not exist never reaches the save.
    if (!applyScheme(engine, panel, index)) {
        log::warn(str("settings: control scheme ", index, " does not exist; nothing changed"));
        return false;
    }
    store(engine).WriteInt(kControlIndex, index);
    return true;
}

// Asks the live vehicle service, not the store, so the answer can differ from the saved index when
// that was refused.
int schemeInUse(Engine& engine) {
    VehicleService* v = engine.services().find<VehicleService>();
    if (!v) return kDefaultScheme;
    return v->controlScheme() == ControlScheme::TouchButtons ? kTouchScheme : kWheelScheme;
}

// --- graphics -----------------------------------------------------------------------------------

int qualityForMemory(int memoryMB) { return memoryMB <= 4096 ? 0 : memoryMB <= 6144 ? 2 : 3; }

// A stored choice from 0 to 2 wins over the memory size. Otherwise 4096 MB gives level 0, 6000 MB
// level 2 and 8192 MB level 3. Level 1 comes only from a stored choice here, and level 3 only from
// memory. The level picked by memory is not stored, so it is worked out again on the next call.
void applyStartQuality(Engine& engine) {
    Device& d = engine.service<Device>();
    SaveStore& s = store(engine);
    if (s.Contains(kGraphics)) {
        // The default of -1 lies outside the accepted range, so if it comes back the memory size
        // decides.
        int chosen = s.ReadInt(kGraphics, -1);
        if (chosen >= 0 && chosen <= 2) {
            d.setQualityLevel(chosen);
            return;
        }
        log::warn(str("settings: \"", kGraphics, "\" holds ", chosen, ", not a quality to choose; chosen by memory instead"));
    }
    // An unreadable memory size counts as a small device.
    d.setQualityLevel(qualityForMemory(d.systemMemoryMB()));
}

// A quality outside 0 to 2 is refused before the device or the store is touched.
bool chooseQuality(Engine& engine, int quality) {
    if (quality < 0 || quality > 2) return false;
    engine.service<Device>().setQualityLevel(quality);
    store(engine).WriteInt(kGraphics, quality);
    return true;
}

// --- screen size and driving help ---------------------------------------------------------------

float storedUiScale(Engine& engine) {
    float v = store(engine).ReadFloat(kUiScale, 1.0f);
    // Tested before the clamp, because NaN compares false with both limits and would pass through
    // std::clamp unchanged.
    if (!std::isfinite(v)) {
        log::warn(str("settings: \"", kUiScale, "\" is not a number; the screen keeps scale 1"));
        return 1.0f;
    }
    // The clamped value is used but not written back, so an out-of-range entry is reported on each
    // read until chooseUiScale() replaces it.
    float kept = std::clamp(v, UiSystem::kMinUiScale, UiSystem::kMaxUiScale);
    if (kept != v) log::warn(str("settings: \"", kUiScale, "\" holds ", v, "; the screen uses ", kept));
    return kept;
}

void applyStoredUiScale(Engine& engine) {
    if (UiSystem* ui = engine.services().find<UiSystem>()) ui->setUiScale(storedUiScale(engine));
}

// Returns the scale really used, which may differ from the one asked for: it is held to the UI
// limits, and a value that is not finite becomes 1. It is stored even without a UI system, so
// applyStoredUiScale() can use it later.
float chooseUiScale(Engine& engine, float scale) {
    float kept = std::isfinite(scale) ? std::clamp(scale, UiSystem::kMinUiScale, UiSystem::kMaxUiScale) : 1.0f;
    if (UiSystem* ui = engine.services().find<UiSystem>()) ui->setUiScale(kept);
    store(engine).WriteFloat(kUiScale, kept);
    return kept;
}

// Only a stored 1 counts as on; other numbers read as off.
bool assistedDriving(Engine& engine) { return store(engine).ReadInt(kAssisted) == 1; }

void chooseAssistedDriving(Engine& engine, bool on) { store(engine).WriteInt(kAssisted, on ? 1 : 0); }

}  // namespace cl::settings

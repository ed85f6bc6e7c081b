#pragma once
// The player's settings, shared by every screen that offers them (the menu's panel, the level's
// panel, the pause panel): sound-effects and music volumes and their switches, the graphics
// quality and the control scheme. Each screen's controller owns its widgets and forwards to
// these operations, so the three places cannot drift apart.
//
// What each setting drives: the volumes and switches are the mixer's effects and music groups
// (every source in the game is heard through one of them, in every scene); the quality is the
// device's quality level; the scheme is the vehicle package's on-screen controls. Volumes,
// switches, the scheme and a quality chosen by hand are kept in the saved state.

#include "platform/core/Object.h"

namespace cl {

class AudioSource;
class Engine;
class Slider;

namespace settings {

// Saved keys.
inline constexpr const char* kSoundVolume = "SoundVolume";    // float, the last audible effects volume
inline constexpr const char* kMusicVolume = "MusicVolume";    // float, the last audible music volume
inline constexpr const char* kSoundOff = "VolumeTurned";      // int, 0 on, 1 off
inline constexpr const char* kMusicOff = "MusicTurned";       // int, 0 on, 1 off
inline constexpr const char* kControlIndex = "ControlIndex";  // int, 0 touch buttons, 1 steering wheel
inline constexpr const char* kGraphics = "GraphicsQuality";   // int, the quality chosen by hand (0..2)
inline constexpr const char* kUiScale = "UiScale";            // float, the size of everything on screen (0.75..1.5)
inline constexpr const char* kAssisted = "AssistedDriving";   // int, 1: the bus keeps its speed and brakes by itself

inline constexpr int kTouchScheme = 0;
inline constexpr int kWheelScheme = 1;
inline constexpr int kDefaultScheme = kWheelScheme;  // a fresh install drives with the wheel

// One settings panel's widgets; any of them may be unset.
struct Panel {
    Slider* sound = nullptr;
    Slider* music = nullptr;
    SceneObject soundOn, soundOff;  // the sound button's two faces
    SceneObject musicOn, musicOff;
    SceneObject touch, steering;    // markers of the scheme in use
    AudioSource* musicSource = nullptr;  // the screen's music player, paused while music is off
};

// --- volumes ------------------------------------------------------------------------------------

// A slider moved: the group is heard at that volume (while it is on).
void setSoundVolume(Engine& engine, float volume);
void setMusicVolume(Engine& engine, float volume);

// The switches. On: the stored volume comes back (or the mixer's current one when none is
// stored), and the slider shows it. Off: the group goes silent and keeps its volume. Both write
// their switch and show the matching face.
void activateSound(Engine& engine, const Panel& panel, bool on);
void activateMusic(Engine& engine, const Panel& panel, bool on);

// Writes both volumes as they are heard when on: turning sound off never stores a 0.
void saveVolumes(Engine& engine);

// The stored switches and volumes into the mixer and onto the panel (sliders, faces) without
// touching the store. A switch value other than 0 and 1 leaves that group as it is.
void restoreAudio(Engine& engine, const Panel& panel);
// The panel shows what the mixer does now (sliders without running their handlers, faces).
void showAudio(Engine& engine, const Panel& panel);

// --- control scheme -----------------------------------------------------------------------------

// Selects scheme 0 or 1 and shows its marker; false (and nothing changed) for any other index.
bool applyScheme(Engine& engine, const Panel& panel, int index);
// The stored scheme, applied; the key is not written. Returns the index read.
int applyStoredScheme(Engine& engine, const Panel& panel);
// A choice of the player: applied and stored. Other indices are logged and ignored.
bool chooseScheme(Engine& engine, const Panel& panel, int index);
// The scheme in use, as its index.
int schemeInUse(Engine& engine);

// --- graphics -----------------------------------------------------------------------------------

// The quality level the device's memory calls for: up to 4096 MB 0, up to 6144 MB 2, else 3.
int qualityForMemory(int memoryMB);
// At a menu start: the quality chosen by hand if one is stored, else the one the memory calls for.
void applyStartQuality(Engine& engine);
// The player's choice of 0, 1 or 2: applied and stored. Any other number does nothing.
bool chooseQuality(Engine& engine, int quality);

// --- screen size and driving help ---------------------------------------------------------------

// The stored UI scale, within its bounds (1 when none is stored; a stored value out of bounds is
// logged and brought within them).
float storedUiScale(Engine& engine);
// At a launch: the stored scale on every screen.
void applyStoredUiScale(Engine& engine);
// The player's choice, within bounds: on screen at once and stored. Returns the scale in force.
float chooseUiScale(Engine& engine, float scale);

// Whether assisted driving is on (off when nothing is stored).
bool assistedDriving(Engine& engine);
void chooseAssistedDriving(Engine& engine, bool on);

}  // namespace settings
}  // namespace cl

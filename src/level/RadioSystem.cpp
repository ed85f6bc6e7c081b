/*
 * A press plays the noise and changes the icon at once, then leaves PlayNextSong to a timer as
 * long as the noise. PlayNextSong walks the playlist in order and wraps at its end.
 */
#include "level/RadioSystem.h"

#include "level/LevelServices.h"
#include "platform/audio/Audio.h"
#include "platform/ui/Widgets.h"

namespace cl {

void RadioSystem::OnNextButtonClick() {
    // An empty list is a scene error: said once per press, and the rest of the switch goes on.
    int icon = -1;
    if (channelChange_Cnl_img_.empty()) {
        log::error(str("RadioSystem on ", object().path(), ": channelChange_Cnl_img_ is empty"));
    } else {
        // Both bounds are inclusive, hence the -1: four icons give 0 to 3.
        icon = std::uniform_int_distribution<int>(0, static_cast<int>(channelChange_Cnl_img_.size()) - 1)(rng_);
    }
    AudioSource* source = audioSource.get();
    if (source) source->playOneShot(channelChangeSounds);
    double noise = 0.0;
    if (AudioSystem* a = audioSystem(*this)) noise = a->library().info(channelChangeSounds.name).lengthSeconds;
    // A negative length means unknown; without an audio system it stays 0 and the song also starts
    // without delay.
    if (noise < 0.0) {
        log::warn(str("RadioSystem on ", object().path(), ": the length of '", channelChangeSounds.name,
                      "' is not known; the next song starts at once"));
        noise = 0.0;
    }
    after(static_cast<float>(noise), [this] { PlayNextSong(); });
    if (icon >= 0)
        if (Image* img = RadioIcon_.get()) img->sprite = channelChange_Cnl_img_[static_cast<std::size_t>(icon)];
}

void RadioSystem::PlayNextSong() {
    if (songs.empty()) {
        log::error(str("RadioSystem on ", object().path(), ": songs is empty; nothing to play"));
        return;
    }
    // The index moves before playing, so from its initial 0 a list of three plays 1, 2, 0. A
    // single song starts over.
    currentSongIndex = (currentSongIndex + 1) % static_cast<int>(songs.size());
    AudioSource* source = audioSource.get();
    if (!source) return;
    source->clip = songs[static_cast<std::size_t>(currentSongIndex)];
    source->loop = true;
    source->play();
}

}  // namespace cl

#pragma once
// The bus radio: its next button plays a burst of channel-change noise, shows a random channel
// icon and, once the noise has run its length, starts the next song of the playlist, looping.

#include <random>
#include <vector>

#include "platform/content/Asset.h"
#include "platform/core/Object.h"

namespace cl {

class AudioSource;
class Button;
class Image;

class RadioSystem : public Behaviour {
    CL_COMPONENT(RadioSystem)
public:
    Ref<AudioSource> audioSource;
    std::vector<Sprite> channelChange_Cnl_img_;
    AudioClip channelChangeSounds;
    std::vector<AudioClip> songs;
    Ref<Button> nextButton;  // its press is bound in the scene
    Ref<Image> RadioIcon_;

    void OnNextButtonClick();
    void PlayNextChannel() { OnNextButtonClick(); }
    void PlayNextSong();

    int songIndex() const { return currentSongIndex; }

private:
    int currentSongIndex = 0;
    std::mt19937 rng_{std::random_device{}()};
};

}  // namespace cl

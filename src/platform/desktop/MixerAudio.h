#pragma once
// Sound through SDL_mixer. Without a sound device the game runs silent and says so once.

#include <memory>

namespace cl {

class AudioBackend;

// A back end for the engine's AudioSystem; silent (and logged once) when no device opens.
std::shared_ptr<AudioBackend> makeMixerAudio();

}  // namespace cl

#include "platform/desktop/MixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <map>
#include <string>

#include "platform/audio/Audio.h"
#include "platform/core/Log.h"

namespace cl {
namespace {

constexpr int kChannels = 32;

class MixerAudio : public AudioBackend {
public:
    MixerAudio() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 ||
            Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            log::warn(str("sound: no sound device (", SDL_GetError(), "); the game runs silent"));
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return;
        }
        open_ = true;
        Mix_AllocateChannels(kChannels);
    }
    ~MixerAudio() override {
        if (!open_) return;
        Mix_HaltChannel(-1);
        for (auto& [file, chunk] : chunks_)
            if (chunk) Mix_FreeChunk(chunk);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    void play(const PlayRequest& r) override {
        if (!open_ || !r.clip || !r.clip->exists) return;
        Mix_Chunk* chunk = load(r.clip->file.string());
        if (!chunk) return;
        int channel = Mix_PlayChannel(-1, chunk, r.loop ? -1 : 0);
        if (channel < 0) return;  // every channel busy: this sound is dropped
        // A channel reused by a new sound no longer belongs to its old voice.
        std::erase_if(voices_, [&](const auto& v) { return v.second.channel == channel; });
        voices_[r.voice] = {channel, r.volume};
        applyVolume(channel, r.volume);
    }
    void stop(VoiceId v) override {
        if (int c = channelOf(v); c >= 0) Mix_HaltChannel(c);
        voices_.erase(v);
    }
    void pause(VoiceId v) override {
        if (int c = channelOf(v); c >= 0) Mix_Pause(c);
    }
    void resume(VoiceId v) override {
        if (int c = channelOf(v); c >= 0) Mix_Resume(c);
    }
    void setVolume(VoiceId v, float volume) override {
        auto it = voices_.find(v);
        if (it == voices_.end()) return;
        it->second.volume = volume;
        applyVolume(it->second.channel, volume);
    }
    void setMasterVolume(float volume) override {
        master_ = std::clamp(volume, 0.0f, 1.0f);
        for (auto& [v, voice] : voices_) applyVolume(voice.channel, voice.volume);
    }

private:
    struct Voice {
        int channel;
        float volume;
    };
    int channelOf(VoiceId v) const {
        auto it = voices_.find(v);
        return it == voices_.end() ? -1 : it->second.channel;
    }
    void applyVolume(int channel, float volume) {
        Mix_Volume(channel, static_cast<int>(std::clamp(volume * master_, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    }
    Mix_Chunk* load(const std::string& file) {
        auto it = chunks_.find(file);
        if (it != chunks_.end()) return it->second;
        Mix_Chunk* c = Mix_LoadWAV(file.c_str());
        if (!c) log::warn(str("sound: cannot load ", file, ": ", Mix_GetError()));
        chunks_[file] = c;  // a failed file is not tried every time it is played
        return c;
    }

    bool open_ = false;
    float master_ = 1.0f;
    std::map<std::string, Mix_Chunk*> chunks_;
    std::map<VoiceId, Voice> voices_;
};

}  // namespace

std::shared_ptr<AudioBackend> makeMixerAudio() { return std::make_shared<MixerAudio>(); }

}  // namespace cl

/*
 * Plays the engine's sounds through SDL_mixer: .ogg clips go to the single music stream, other
 * clips are loaded whole and played on mixer channels. Voice ids given by the caller are mapped to
 * channels, and later calls to stop, pause or change a sound look the channel up there, with the
 * music voice tested first where it applies. Looping clips on a 16-bit device get an effect that
 * rewrites the channel's output at a variable pitch; it runs on the audio thread and shares its
 * state with the voice. Without a sound device, play requests do nothing.
 */
#include "platform/desktop/MixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "platform/audio/Audio.h"
#include "platform/core/Log.h"

namespace cl {
namespace {

// The number of sounds heard at once; music has its own stream and takes none of these.
constexpr int kChannels = 32;

// A looping clip heard at a pitch of its own: the channel's samples are replaced, block by
// block, by the clip read at a rate of `pitch` (linear interpolation), so the engine's note can
// follow its revs. Runs on the audio thread; the main thread only sets `pitch`.
struct PitchedLoop {
    // Borrowed from the backend's clip cache, so it must not be freed while the effect can still
    // run.
    const Mix_Chunk* chunk = nullptr;
    int channels = 2;
    std::atomic<float> pitch{1.0f};
    double position = 0.0;  // in frames of the clip
    float heard = 1.0f;     // the pitch of the last block, eased towards `pitch`

    // udata is a heap-allocated shared_ptr, a reference of the mixer's own. It keeps this object
    // alive on the audio thread even after the voice is erased.
    static void effect(int, void* stream, int len, void* udata) {
        auto& self = **static_cast<std::shared_ptr<PitchedLoop>*>(udata);
        self.fill(static_cast<Sint16*>(stream), len);
    }
    // The mixer calls this when the effect is removed or its channel finishes, which drops that
    // reference.
    static void done(int, void* udata) { delete static_cast<std::shared_ptr<PitchedLoop>*>(udata); }

    void fill(Sint16* out, int len) {
        const auto* in = reinterpret_cast<const Sint16*>(chunk->abuf);
        // One frame is a sample for each channel: in stereo 4 bytes, so a 4096-byte clip has 1024
        // frames.
        const std::size_t frames = chunk->alen / sizeof(Sint16) / static_cast<std::size_t>(channels);
        const int outFrames = len / static_cast<int>(sizeof(Sint16)) / channels;
        // Interpolation needs two frames; with fewer, the samples the mixer already put in the
        // block are kept.
        if (frames < 2 || outFrames <= 0) return;
        const float target = std::clamp(pitch.load(std::memory_order_relaxed), 0.25f, 4.0f);
        for (int f = 0; f < outFrames; ++f) {
            // The rate slides across the block so that a pitch change makes no jump. From 1.0 to
            // 2.0 over 1024 frames, frame 512 advances by 1.5.
            float step = heard + (target - heard) * (static_cast<float>(f) / static_cast<float>(outFrames));
            auto i0 = static_cast<std::size_t>(position);
            // The frame after the last is the first, so the seam of the loop is interpolated as
            // well. At position 10.25 the output is three quarters of frame 10 and one quarter of
            // frame 11.
            std::size_t i1 = (i0 + 1) % frames;
            auto frac = static_cast<float>(position - static_cast<double>(i0));
            for (int c = 0; c < channels; ++c) {
                float a = in[i0 * channels + c], b = in[i1 * channels + c];
                out[f * channels + c] = static_cast<Sint16>(std::lround(a + (b - a) * frac));
            }
            // The position carries over to the next block. It is wrapped by repeated subtraction,
            // which keeps the fraction and copes with a step longer than a very short clip.
            position += step;
            while (position >= static_cast<double>(frames)) position -= static_cast<double>(frames);
        }
        heard = target;
    }
};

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
        int freq = 0, channels = 2;
        Uint16 format = 0;
        // Mix_LoadWAV converts clips to the device's format, so this channel count holds for both
        // the clip and the output block.
        if (Mix_QuerySpec(&freq, &format, &channels) != 0) deviceChannels_ = channels;
        pitchable_ = format == AUDIO_S16SYS;
        Mix_AllocateChannels(kChannels);
    }
    ~MixerAudio() override {
        if (!open_) return;
        // Playback must stop before the clips are freed, since channels and effects read straight
        // from them; the clips in turn go before the device is closed.
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        for (auto& [file, chunk] : chunks_)
            if (chunk) Mix_FreeChunk(chunk);
        for (auto& [file, music] : music_)
            if (music) Mix_FreeMusic(music);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    void play(const PlayRequest& r) override {
        if (!open_ || !r.clip || !r.clip->exists) return;
        if (r.clip->file.extension() == ".ogg") return playMusic(r);
        Mix_Chunk* chunk = load(r.clip->file.string());
        if (!chunk) return;
        // Channel -1 picks the first free one; a loop count of -1 repeats forever and 0 plays
        // once.
        int channel = Mix_PlayChannel(-1, chunk, r.loop ? -1 : 0);
        if (channel < 0) return;  // every channel busy: this sound is dropped
        // A channel reused by a new sound no longer belongs to its old voice.
        std::erase_if(voices_, [&](const auto& v) { return v.second.channel == channel; });
        Voice voice{channel, r.volume, nullptr};
        if (r.loop && pitchable_) {
            // Loops can be pitched at any time (the engine), so they are read by our own resampler.
            voice.pitched = std::make_shared<PitchedLoop>();
            voice.pitched->chunk = chunk;
            voice.pitched->channels = deviceChannels_;
            voice.pitched->pitch = r.pitch;
            // Starting at the requested pitch avoids a glide from 1.0 in the first block.
            voice.pitched->heard = r.pitch;
            // Two references exist from here: the voice's, used to set the pitch, and this one,
            // deleted by done().
            auto* holder = new std::shared_ptr<PitchedLoop>(voice.pitched);
            // A failed registration never calls done(), so the holder is deleted here. The loop
            // then plays at its natural pitch and setPitch leaves it alone.
            if (!Mix_RegisterEffect(channel, &PitchedLoop::effect, &PitchedLoop::done, holder)) {
                delete holder;
                voice.pitched.reset();
            }
        }
        voices_[r.voice] = voice;
        applyVolume(channel, r.volume);
    }
    void stop(VoiceId v) override {
        if (v == musicVoice_) {
            Mix_HaltMusic();
            musicVoice_ = 0;
            return;
        }
        // An unknown voice gives -1 and must not reach the mixer, where -1 means every channel.
        if (int c = channelOf(v); c >= 0) Mix_HaltChannel(c);
        voices_.erase(v);
    }
    void pause(VoiceId v) override {
        if (v == musicVoice_) return Mix_PauseMusic();
        if (int c = channelOf(v); c >= 0) Mix_Pause(c);
    }
    void resume(VoiceId v) override {
        if (v == musicVoice_) return Mix_ResumeMusic();
        if (int c = channelOf(v); c >= 0) Mix_Resume(c);
    }
    void setVolume(VoiceId v, float volume) override {
        if (v == musicVoice_) {
            musicVolume_ = volume;
            applyMusicVolume();
            return;
        }
        auto it = voices_.find(v);
        if (it == voices_.end()) return;
        // The volume is kept without the master factor, so setMasterVolume can work it out again
        // for each voice.
        it->second.volume = volume;
        applyVolume(it->second.channel, volume);
    }
    // Affects only loops that have the resampler; for other voices the call is ignored. The new
    // value is picked up at the next audio block.
    void setPitch(VoiceId v, float pitch) override {
        auto it = voices_.find(v);
        if (it != voices_.end() && it->second.pitched) it->second.pitched->pitch = pitch;
    }
    void setMasterVolume(float volume) override {
        master_ = std::clamp(volume, 0.0f, 1.0f);
        for (auto& [v, voice] : voices_) applyVolume(voice.channel, voice.volume);
        applyMusicVolume();
    }

private:
    // An entry outlives its sound and goes when the voice is stopped or its channel is reused, so
    // a channel belongs to one voice at most.
    struct Voice {
        int channel;
        float volume;
        std::shared_ptr<PitchedLoop> pitched;
    };
    int channelOf(VoiceId v) const {
        auto it = voices_.find(v);
        return it == voices_.end() ? -1 : it->second.channel;
    }
    void applyVolume(int channel, float volume) {
        // Mixer volumes run from 0 to 128: a volume of 0.5 under a master of 0.5 gives 32.
        Mix_Volume(channel, static_cast<int>(std::clamp(volume * master_, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    }
    void applyMusicVolume() {
        if (musicVoice_) Mix_VolumeMusic(static_cast<int>(std::clamp(musicVolume_ * master_, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    }
    // Music (Ogg) is streamed from its file rather than decoded whole: one piece at a time, a new
    // one taking over from the one playing.
    void playMusic(const PlayRequest& r) {
        const std::string file = r.clip->file.string();
        auto it = music_.find(file);
        if (it == music_.end()) {
            Mix_Music* m = Mix_LoadMUS(file.c_str());
            if (!m) log::warn(str("sound: cannot load ", file, ": ", Mix_GetError()));
            // A failed load is stored as null, so it is logged once and not tried again.
            it = music_.emplace(file, m).first;
        }
        // When the file cannot be loaded, the piece already playing goes on and keeps its voice.
        if (!it->second) return;
        // The voice must be set before applyMusicVolume, which does nothing while it is 0.
        musicVoice_ = r.voice;
        musicVolume_ = r.volume;
        applyMusicVolume();
        if (Mix_PlayMusic(it->second, r.loop ? -1 : 1) != 0) {
            log::warn(str("sound: cannot play ", file, ": ", Mix_GetError()));
            musicVoice_ = 0;
        }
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
    bool pitchable_ = false;  // our resampler reads 16-bit samples
    int deviceChannels_ = 2;
    float master_ = 1.0f;
    // Both maps own what they hold, and null marks a file that failed to load.
    std::map<std::string, Mix_Chunk*> chunks_;
    std::map<std::string, Mix_Music*> music_;
    std::map<VoiceId, Voice> voices_;
    VoiceId musicVoice_ = 0;
    float musicVolume_ = 1.0f;
};

}  // namespace

std::shared_ptr<AudioBackend> makeMixerAudio() { return std::make_shared<MixerAudio>(); }

}  // namespace cl

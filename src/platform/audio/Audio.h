#pragma once
// Audio: clips by name, a library that finds their files, sources on scene objects, a master
// volume, and a playback back end. Headless there is no back end that makes sound, yet every
// play is recorded (clip, source, time, volume), so a test can ask what was heard.
//
//   AudioSystem& audio = installAudio(engine, {.contentDir = "content"});
//   source->clip = AudioClip{"door"};   // content/audio/door.wav
//   source->play();
//   audio.playCount("door");

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/Asset.h"
#include "platform/core/Object.h"

namespace cl {

class Engine;
class TypeRegistry;

// What the library knows of one clip.
struct ClipInfo {
    std::string name;
    std::filesystem::path file;  // empty when the name is not a usable clip name
    bool exists = false;
    double lengthSeconds = -1.0;  // < 0: not known
};

// Reads the header of a WAV file: its length in seconds, or nothing when it is not one.
std::optional<double> wavLengthSeconds(const std::filesystem::path& file);

// Maps clip names to files under DIR/audio/NAME.wav and keeps what it learnt of each.
class AudioLibrary {
public:
    explicit AudioLibrary(std::filesystem::path contentDir = {});
    const ClipInfo& info(std::string_view name);
    // A clip made in code or by a tool, or a length that a test fixes.
    void define(std::string name, double lengthSeconds, std::filesystem::path file = {});
    const std::filesystem::path& contentDir() const { return contentDir_; }

private:
    std::filesystem::path contentDir_;
    std::map<std::string, ClipInfo, std::less<>> clips_;
};

using VoiceId = std::uint64_t;

struct PlayRequest {
    VoiceId voice = 0;
    const ClipInfo* clip = nullptr;
    float volume = 1.0f;  // the source's volume times any one-shot scale; master applies on top
    bool loop = false;
};

// Where sound actually goes: the desktop front end plugs its mixer in here.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void play(const PlayRequest& request) = 0;
    virtual void stop(VoiceId voice) = 0;
    virtual void pause(VoiceId voice) = 0;
    virtual void resume(VoiceId voice) = 0;
    virtual void setVolume(VoiceId voice, float volume) = 0;
    virtual void setMasterVolume(float volume) = 0;
};

// One entry of the record of what played.
struct PlayRecord {
    std::string clip;
    std::string source;  // path of the source's object
    double time = 0.0;   // unscaled seconds of the engine
    float volume = 1.0f; // source volume times one-shot scale
    float master = 1.0f;
    bool oneShot = false;
    bool loop = false;
};

struct AudioSettings {
    std::filesystem::path contentDir;  // holds audio/NAME.wav
    std::size_t recordLimit = 10000;   // oldest entries go first
};

class AudioSystem {
public:
    AudioSystem(Engine& engine, AudioSettings settings);

    AudioLibrary& library() { return library_; }
    void setBackend(std::shared_ptr<AudioBackend> backend);
    AudioBackend* backend() const { return backend_.get(); }

    // The listener's volume, 0..1; every source is heard through it.
    void setMasterVolume(float volume);
    float masterVolume() const { return master_; }

    // --- for AudioSource ---
    VoiceId start(const AudioClip& clip, float volume, bool loop, bool oneShot, SceneObject source);
    void stop(VoiceId v);
    void pause(VoiceId v);
    void resume(VoiceId v);
    void setVolume(VoiceId v, float volume);
    double now() const;

    // --- what played ---
    const std::deque<PlayRecord>& played() const { return played_; }
    int playCount(std::string_view clip) const;
    void clearRecord() { played_.clear(); }

private:
    Engine& engine_;
    AudioSettings settings_;
    AudioLibrary library_;
    std::shared_ptr<AudioBackend> backend_;
    float master_ = 1.0f;
    VoiceId nextVoice_ = 1;
    std::deque<PlayRecord> played_;
};

AudioSystem& installAudio(Engine& engine, AudioSettings settings = {});

// A sound source on a scene object: one main clip (play, pause, unpause, stop) and any number
// of one-shot sounds on top of it. Hiding the object stops everything it plays.
class AudioSource : public Behaviour {
    CL_COMPONENT(AudioSource)
public:
    // --- designer-set ---
    AudioClip clip;
    float volume = 1.0f;
    bool loop = false;
    bool playOnShown = false;

    // --- run time ---
    void play();
    void pause();
    void unpause();
    void stop();
    // The main clip is playing (not paused, not stopped, not run out).
    bool isPlaying() const;
    bool isPaused() const { return state_ == State::Paused; }
    // Plays a clip once over whatever this source plays, without touching the main clip.
    void playOneShot(const AudioClip& oneShot, float volumeScale = 1.0f);
    void setVolume(float v);
    float getVolume() const { return volume; }
    void setClip(const AudioClip& c) { clip = c; }

    // Bindable names.
    void Play() { play(); }
    void Pause() { pause(); }
    void UnPause() { unpause(); }
    void Stop() { stop(); }
    void PlayOneShot(const std::string& clipName) { playOneShot(AudioClip{clipName}); }
    void SetVolume(float v) { setVolume(v); }

    AudioSource() = default;
    AudioSource(const AudioSource& o);  // a copy plays nothing yet

protected:
    void onShown() override;
    void onHidden() override;
    void onDestroy() override;

private:
    enum class State { Stopped, Playing, Paused };
    AudioSystem* audio() const;
    void pruneOneShots();

    State state_ = State::Stopped;
    VoiceId voice_ = 0;
    double startedAt_ = 0.0;  // unscaled time the main clip would have started, pauses removed
    double pausedAt_ = 0.0;
    double length_ = -1.0;
    struct OneShot {
        VoiceId voice;
        double endsAt;  // < 0: unknown length
    };
    std::vector<OneShot> oneShots_;
};

void registerAudioTypes(TypeRegistry& registry);

}  // namespace cl

#pragma once
// Audio: clips by name, a library that finds their files, sources on scene objects, a master
// volume, and a playback back end. Headless there is no back end that makes sound, yet every
// play is recorded (clip, source, time, volume), so a test can ask what was heard.
//
//   AudioSystem& audio = installAudio(engine, {.contentDir = "content"});
//   source->clip = AudioClip{"door"};   // content/audio/door.wav (or .ogg)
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
#include "platform/graphics/EnumField.h"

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

// Maps clip names to files under DIR/audio/NAME.wav (effects) or NAME.ogg (music) and keeps what
// it learnt of each.
class AudioLibrary {
public:
    explicit AudioLibrary(std::filesystem::path contentDir = {});
    const ClipInfo& info(std::string_view name);
    // The file a clip name stands for (NAME.wav, else NAME.ogg), whether or not it is there; empty
    // when the name is not a usable clip name. Says nothing in the log.
    static std::filesystem::path fileFor(const std::filesystem::path& contentDir, std::string_view name);
    // A clip made in code or by a tool, or a length that a test fixes.
    void define(std::string name, double lengthSeconds, std::filesystem::path file = {});
    const std::filesystem::path& contentDir() const { return contentDir_; }

private:
    std::filesystem::path contentDir_;
    std::map<std::string, ClipInfo, std::less<>> clips_;
};

using VoiceId = std::uint64_t;

// The mixer's two groups: every source is heard through its group's volume, which the player's
// settings set (0..1) and switch off and on. Off keeps the volume, so on brings it back.
enum class AudioGroup { Effects, Music };
template <>
struct EnumNames<AudioGroup> {
    static constexpr std::pair<AudioGroup, std::string_view> values[] = {{AudioGroup::Effects, "Effects"},
                                                                         {AudioGroup::Music, "Music"}};
};

struct PlayRequest {
    VoiceId voice = 0;
    const ClipInfo* clip = nullptr;
    float volume = 1.0f;  // the source's volume times any one-shot scale; master applies on top
    bool loop = false;
    float pitch = 1.0f;   // playback rate of a loop: 2 is an octave up and twice as fast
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
    // A back end that cannot change a voice's rate as it plays leaves this as it is.
    virtual void setPitch(VoiceId voice, float pitch) {}
    virtual void setMasterVolume(float volume) = 0;
};

// One entry of the record of what played.
struct PlayRecord {
    std::string clip;
    std::string source;  // path of the source's object
    double time = 0.0;   // unscaled seconds of the engine
    float volume = 1.0f; // source volume times one-shot scale
    float master = 1.0f;
    AudioGroup group = AudioGroup::Effects;
    float groupVolume = 1.0f;  // what the group was heard at: 0 while it is off
    // What reached the ear: volume, group and master together.
    float heard() const { return volume * groupVolume * master; }
    bool oneShot = false;
    bool loop = false;
};

// A voice that is sounding now, as a test or a tool asks after it: what it plays, and how.
struct VoiceState {
    std::string clip;
    std::string source;  // path of the source's object
    AudioGroup group = AudioGroup::Effects;
    float volume = 1.0f;  // the source's own volume, before group and master
    float pitch = 1.0f;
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

    // A group's volume, 0..1, kept while the group is off; and the group on or off.
    void setGroupVolume(AudioGroup group, float volume);
    float groupVolume(AudioGroup group) const { return groups_[index(group)].volume; }
    void setGroupOn(AudioGroup group, bool on);
    bool groupOn(AudioGroup group) const { return groups_[index(group)].on; }
    // What the group is heard at: its volume, or 0 while it is off.
    float heardGroupVolume(AudioGroup group) const;

    // --- for AudioSource ---
    VoiceId start(const AudioClip& clip, float volume, bool loop, bool oneShot, SceneObject source,
                  AudioGroup group = AudioGroup::Effects, float pitch = 1.0f);
    void stop(VoiceId v);
    void pause(VoiceId v);
    void resume(VoiceId v);
    void setVolume(VoiceId v, float volume);
    void setPitch(VoiceId v, float pitch);
    double now() const;

    // A level's sounds over its pause: every voice sounding now falls silent until releaseHeld()
    // brings back those still there, each from where it was. What starts meanwhile (the pause
    // panel's clicks) is heard as usual; a held voice that its source pauses or stops stays so.
    void holdSounding();
    void releaseHeld();
    bool holding() const;

    // --- what played ---
    const std::deque<PlayRecord>& played() const { return played_; }
    int playCount(std::string_view clip) const;
    void clearRecord() { played_.clear(); }
    // A voice still sounding (nothing when it was stopped, paused, held or has run out).
    std::optional<VoiceState> voice(VoiceId v) const;
    // Every voice sounding now that plays `clip` (paused and held ones are silent).
    std::vector<VoiceState> sounding(std::string_view clip) const;

private:
    Engine& engine_;
    AudioSettings settings_;
    AudioLibrary library_;
    std::shared_ptr<AudioBackend> backend_;
    static std::size_t index(AudioGroup g) { return g == AudioGroup::Music ? 1 : 0; }
    void applyGroup(AudioGroup g);
    void forgetEnded();

    struct Group {
        float volume = 1.0f;
        bool on = true;
    };
    // What a group change must reach: the voices still sounding, at their own volume.
    struct Voice {
        AudioGroup group;
        float volume;
        double endsAt;  // < 0: until stopped (loops) or not known
        float pitch = 1.0f;
        std::string clip, source;
        bool loop = false;
        bool paused = false;  // by its source
        bool held = false;    // by holdSounding(): its end waits with it
        bool over(double t) const { return !held && endsAt >= 0.0 && endsAt <= t; }
        bool silent() const { return paused || held; }
    };

    float master_ = 1.0f;
    Group groups_[2];
    std::map<VoiceId, Voice> voices_;
    VoiceId nextVoice_ = 1;
    double heldAt_ = 0.0;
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
    float pitch = 1.0f;  // playback rate of a looping main clip: 2 is an octave up
    bool loop = false;
    bool playOnShown = false;
    AudioGroup group = AudioGroup::Effects;  // the mixer group it is heard through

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
    // The rate of a looping main clip, 0.25..4, changed as it plays; a clip played once, main or
    // one-shot, keeps its own.
    void setPitch(float p);
    // What the main clip sounds as now, as the audio system has it; nothing when it is not playing.
    std::optional<VoiceState> voiceState() const;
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

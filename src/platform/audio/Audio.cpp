/*
 * Keeps the account of what is playing and hands it to an optional back end that makes the sound.
 * An AudioSource asks the AudioSystem to start a clip; the system looks the clip up in its
 * library, logs a PlayRecord, enters a Voice under a new id and only then calls the back end.
 * Later calls carry that id, so volume, pause and hold changes update the voice table as well as
 * the back end. Ends are worked out from clip lengths and the engine's unscaled clock, not
 * reported by the back end, so the answers are the same with none installed.
 */
#include "platform/audio/Audio.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "platform/audio/ClipFiles.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace cl {
namespace {

// Builds the number lowest byte first whatever the host's byte order: 44 AC 00 00 in hex gives
// 44100. Each byte is widened to unsigned before its shift, as a plain int could overflow at the
// top byte.
std::uint32_t le32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// Clip names come from content: they stay inside the audio folder.
bool usableClipName(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                  c == '-' || c == '.' || c == '/';
        if (!ok) return false;
    }
    std::size_t start = 0;
    // The test is <= so that a trailing slash is caught: for "a/" the last pass starts at 2, finds
    // an empty segment and refuses the name. For "a" the start moves to 2, past the size of 1, and
    // the loop ends.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view segment = name.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..") return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

// Walks the RIFF chunks and divides the size of the sample data by the byte rate, without reading
// the samples. The format chunk must come before the data chunk, or there is no rate to divide by
// and the result is empty.
std::optional<double> wavLengthSeconds(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    unsigned char head[12];
    if (!in.read(reinterpret_cast<char*>(head), 12)) return std::nullopt;
    if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) return std::nullopt;
    std::uint32_t byteRate = 0;
    // Bounds the walk, so a file made of endless tiny chunks gives up after 64 of them.
    for (int guard = 0; guard < 64; ++guard) {
        unsigned char chunk[8];
        if (!in.read(reinterpret_cast<char*>(chunk), 8)) return std::nullopt;
        std::uint32_t size = le32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            unsigned char fmt[16];
            if (size < 16 || !in.read(reinterpret_cast<char*>(fmt), 16)) return std::nullopt;
            // Bytes 8 to 11 of the format chunk hold the average bytes per second.
            byteRate = le32(fmt + 8);
            // Skips what is left of a longer format chunk, plus the pad byte that RIFF puts after
            // a chunk of odd size: a size of 18 skips 2 more bytes, a size of 16 none.
            in.seekg(static_cast<std::streamoff>(size - 16 + (size & 1)), std::ios::cur);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (byteRate == 0) return std::nullopt;
            // For example, 352800 bytes at 176400 bytes per second is 2.0 seconds.
            return static_cast<double>(size) / byteRate;
        } else {
            in.seekg(static_cast<std::streamoff>(size + (size & 1)), std::ios::cur);
        }
        if (!in) return std::nullopt;
    }
    return std::nullopt;
}

// --- library ------------------------------------------------------------------------------------

AudioLibrary::AudioLibrary(std::filesystem::path contentDir) : contentDir_(std::move(contentDir)) {}

// Looks at the disk once per name and caches the answer, failures included, so a missing clip is
// warned about once and a file added later is not noticed. The returned reference stays good as
// other clips are added, since map nodes do not move.
const ClipInfo& AudioLibrary::info(std::string_view name) {
    auto it = clips_.find(name);
    if (it != clips_.end()) return it->second;
    ClipInfo c;
    c.name = std::string(name);
    if (!usableClipName(name)) {
        log::warn(str("audio clip '", name, "': not a usable clip name"));
    } else if (!contentDir_.empty()) {
        std::error_code ec;
        c.file = fileFor(contentDir_, name);
        c.exists = std::filesystem::is_regular_file(c.file, ec);
        if (c.exists) {
            bool isOgg = c.file.extension() == ".ogg";
            if (auto len = isOgg ? oggLengthSeconds(c.file) : wavLengthSeconds(c.file)) {
                c.lengthSeconds = *len;
            } else {
                log::warn(str("audio clip '", name, "': ", c.file.string(), isOgg ? " is not an Ogg Vorbis file" : " is not a WAV file"));
            }
        } else {
            log::warn(str("audio clip '", name, "': no file ", c.file.string(), " or ", c.name, ".ogg"));
        }
    }
    return clips_.emplace(c.name, std::move(c)).first->second;
}

std::filesystem::path AudioLibrary::fileFor(const std::filesystem::path& contentDir, std::string_view name) {
    if (!usableClipName(name)) return {};
    // Effects are WAV; music is Ogg Vorbis.
    std::error_code ec;
    std::filesystem::path wav = contentDir / "audio" / (std::string(name) + ".wav");
    std::filesystem::path ogg = contentDir / "audio" / (std::string(name) + ".ogg");
    // The WAV wins when both files exist, and its path is also the answer when neither does, which
    // is why the warning in info() can name it.
    return !std::filesystem::is_regular_file(wav, ec) && std::filesystem::is_regular_file(ogg, ec) ? ogg : wav;
}

// Replaces whatever info() had cached under the name. Defined before the first lookup, a clip
// never touches the disk; exists is set without checking the file.
void AudioLibrary::define(std::string name, double lengthSeconds, std::filesystem::path file) {
    ClipInfo c;
    c.name = name;
    c.file = std::move(file);
    c.exists = true;
    c.lengthSeconds = lengthSeconds;
    clips_[std::move(name)] = std::move(c);
}

// --- system -------------------------------------------------------------------------------------

AudioSystem::AudioSystem(Engine& engine, AudioSettings settings)
    : engine_(engine), settings_(std::move(settings)), library_(settings_.contentDir) {}

// Only the master volume is passed on. Voices started earlier are not replayed to the new back
// end.
void AudioSystem::setBackend(std::shared_ptr<AudioBackend> backend) {
    backend_ = std::move(backend);
    if (backend_) backend_->setMasterVolume(master_);
}

void AudioSystem::setMasterVolume(float volume) {
    // Non-finite input is replaced before the clamp, because clamping NaN would give NaN back.
    master_ = std::clamp(std::isfinite(volume) ? volume : 1.0f, 0.0f, 1.0f);
    if (backend_) backend_->setMasterVolume(master_);
}

double AudioSystem::now() const { return engine_.time().unscaledTime; }

void AudioSystem::setGroupVolume(AudioGroup group, float volume) {
    groups_[index(group)].volume = std::clamp(std::isfinite(volume) ? volume : 1.0f, 0.0f, 1.0f);
    applyGroup(group);
}

void AudioSystem::setGroupOn(AudioGroup group, bool on) {
    groups_[index(group)].on = on;
    applyGroup(group);
}

float AudioSystem::heardGroupVolume(AudioGroup group) const {
    const Group& g = groups_[index(group)];
    return g.on ? g.volume : 0.0f;
}

void AudioSystem::applyGroup(AudioGroup group) {
    forgetEnded();
    if (!backend_) return;
    float heard = heardGroupVolume(group);
    // Sends each voice its own volume times the group's: 0.5 in a group heard at 0.4 goes out as
    // 0.2. Paused and held voices are included, so they come back at the right level.
    for (const auto& [v, voice] : voices_)
        if (voice.group == group) backend_->setVolume(v, voice.volume * heard);
}

// Voices of a known length are dropped once over; loops and unknown lengths stay until stopped,
// but never more than a few hundred of them.
void AudioSystem::forgetEnded() {
    double t = now();
    std::erase_if(voices_, [t](const auto& e) { return e.second.over(t); });
    // Ids only grow and the map is ordered by id, so the entries erased from the front are the
    // oldest.
    constexpr std::size_t kMaxVoices = 512;
    while (voices_.size() > kMaxVoices) voices_.erase(voices_.begin());
}

VoiceId AudioSystem::start(const AudioClip& clip, float volume, bool loop, bool oneShot, SceneObject source,
                           AudioGroup group, float pitch) {
    // Only loops change rate (an engine's note); a clip played once keeps its own.
    pitch = loop ? std::clamp(std::isfinite(pitch) ? pitch : 1.0f, 0.25f, 4.0f) : 1.0f;
    // An unknown or missing clip does not end the call: it is still recorded and given a voice,
    // with its length not known.
    const ClipInfo& info = library_.info(clip.name);
    VoiceId v = nextVoice_++;
    PlayRecord r;
    r.clip = clip.name;
    r.source = source ? source.path() : std::string();
    r.time = now();
    r.volume = volume;
    r.master = master_;
    r.group = group;
    r.groupVolume = heardGroupVolume(group);
    r.oneShot = oneShot;
    r.loop = loop;
    // Copied now because the record is moved into played_ on the next line, and the voice needs
    // the path too.
    std::string sourcePath = r.source;
    played_.push_back(std::move(r));
    while (played_.size() > settings_.recordLimit) played_.pop_front();
    forgetEnded();
    // A clip of 2.5 seconds started at 10 ends at 12.5. This holds because clips played once are
    // forced to pitch 1; loops and unknown lengths get -1, meaning no known end.
    double endsAt = loop || info.lengthSeconds < 0.0 ? -1.0 : now() + info.lengthSeconds;
    voices_[v] = Voice{group, volume, endsAt, pitch, clip.name, std::move(sourcePath), loop};
    // The volume sent leaves out the master, which the back end gets separately through
    // setMasterVolume().
    if (backend_) backend_->play(PlayRequest{v, &info, volume * heardGroupVolume(group), loop, pitch});
    return v;
}

// Ids start at 1, so 0 stands for no voice and is not passed to the back end.
void AudioSystem::stop(VoiceId v) {
    voices_.erase(v);
    if (backend_ && v) backend_->stop(v);
}
void AudioSystem::pause(VoiceId v) {
    if (auto it = voices_.find(v); it != voices_.end()) it->second.paused = true;
    if (backend_ && v) backend_->pause(v);
}
void AudioSystem::resume(VoiceId v) {
    auto it = voices_.find(v);
    if (it != voices_.end()) {
        it->second.paused = false;
        if (it->second.held) return;  // comes back with the others
    }
    if (backend_ && v) backend_->resume(v);
}

void AudioSystem::holdSounding() {
    forgetEnded();
    // Must be asked before the loop marks any voice, since holding() is read from those same
    // marks.
    if (!holding()) heldAt_ = now();
    for (auto& [v, voice] : voices_) {
        // Voices their source has already paused are left unmarked, so releaseHeld() does not wake
        // them.
        if (voice.silent()) continue;
        voice.held = true;
        if (backend_) backend_->pause(v);
    }
}

void AudioSystem::releaseHeld() {
    const double away = now() - heldAt_;
    for (auto& [v, voice] : voices_) {
        if (!voice.held) continue;
        voice.held = false;
        // Moves the end by the time spent held: a voice due to end at 12, held at 10 and released
        // at 15, now ends at 17.
        if (voice.endsAt >= 0.0) voice.endsAt += away;
        // One its source paused during the hold waits for that source.
        if (backend_ && !voice.paused) backend_->resume(v);
    }
}

// Worked out from the voices rather than kept as a flag, so it turns false once the last held
// voice is stopped, even without releaseHeld().
bool AudioSystem::holding() const {
    return std::any_of(voices_.begin(), voices_.end(), [](const auto& e) { return e.second.held; });
}
void AudioSystem::setVolume(VoiceId v, float volume) {
    auto it = voices_.find(v);
    float heard = volume;
    if (it != voices_.end()) {
        // Stored without the group's share, so that a later group change can multiply it afresh.
        it->second.volume = volume;
        heard = volume * heardGroupVolume(it->second.group);
    }
    if (backend_ && v) backend_->setVolume(v, heard);
}

void AudioSystem::setPitch(VoiceId v, float pitch) {
    pitch = std::clamp(std::isfinite(pitch) ? pitch : 1.0f, 0.25f, 4.0f);
    auto it = voices_.find(v);
    // Voices that play once are left alone, as a new rate would make their computed end wrong.
    if (it == voices_.end() || !it->second.loop || it->second.pitch == pitch) return;
    it->second.pitch = pitch;
    if (backend_) backend_->setPitch(v, pitch);
}

std::optional<VoiceState> AudioSystem::voice(VoiceId v) const {
    auto it = voices_.find(v);
    // Checks the end itself because this const query does not prune the table, which may still
    // list voices that have run out.
    if (it == voices_.end() || it->second.over(now()) || it->second.silent()) return std::nullopt;
    const Voice& x = it->second;
    return VoiceState{x.clip, x.source, x.group, x.volume, x.pitch, x.loop};
}

std::vector<VoiceState> AudioSystem::sounding(std::string_view clip) const {
    std::vector<VoiceState> out;
    for (const auto& [id, x] : voices_)
        if (x.clip == clip && !x.over(now()) && !x.silent()) out.push_back(VoiceState{x.clip, x.source, x.group, x.volume, x.pitch, x.loop});
    return out;
}

// Counts starts in the record, whether or not the clip had a file. Entries trimmed by recordLimit
// or removed by clearRecord() no longer count.
int AudioSystem::playCount(std::string_view clip) const {
    return static_cast<int>(std::count_if(played_.begin(), played_.end(),
                                          [&](const PlayRecord& r) { return r.clip == clip; }));
}

AudioSystem& installAudio(Engine& engine, AudioSettings settings) {
    return engine.services().set(std::make_shared<AudioSystem>(engine, std::move(settings)));
}

// --- source -------------------------------------------------------------------------------------

AudioSource::AudioSource(const AudioSource& o)
    : Behaviour(o), clip(o.clip), volume(o.volume), pitch(o.pitch), loop(o.loop), playOnShown(o.playOnShown), group(o.group) {}

// Warns when no system is installed. stop(), isPlaying() and the setters look the service up
// directly instead, and stay quiet.
AudioSystem* AudioSource::audio() const {
    AudioSystem* a = engine().services().find<AudioSystem>();
    if (!a) log::warn(str("AudioSource on ", object().path(), ": no audio system installed"));
    return a;
}

void AudioSource::play() {
    if (!alive()) return;
    AudioSystem* a = audio();
    if (!a) return;
    // Restarting replaces the main voice but leaves one-shots sounding. As this comes before the
    // clip check, playing an empty clip still ends the old sound.
    if (voice_) a->stop(voice_);
    voice_ = 0;
    state_ = State::Stopped;
    if (clip.empty()) {
        log::warn(str("AudioSource on ", object().path(), ": play with no clip"));
        return;
    }
    voice_ = a->start(clip, volume, loop, false, object(), group, pitch);
    length_ = a->library().info(clip.name).lengthSeconds;
    startedAt_ = a->now();
    state_ = State::Playing;
}

void AudioSource::pause() {
    // A clip that has run out fails this test even though its state is still Playing, so it cannot
    // become Paused.
    if (!isPlaying()) return;
    AudioSystem* a = audio();
    if (!a) return;
    a->pause(voice_);
    pausedAt_ = a->now();
    state_ = State::Paused;
}

void AudioSource::unpause() {
    if (state_ != State::Paused) return;
    AudioSystem* a = audio();
    if (!a) return;
    a->resume(voice_);
    // Shifts the start by the length of the pause: started at 100, paused at 103 and resumed at
    // 110, it becomes 107, so 3 seconds still count as played.
    startedAt_ += a->now() - pausedAt_;
    state_ = State::Playing;
}

// Ends the main clip and the one-shots alike. The local state is cleared even when there is no
// system to tell.
void AudioSource::stop() {
    AudioSystem* a = engine().services().find<AudioSystem>();
    if (a) {
        if (voice_) a->stop(voice_);
        for (const OneShot& s : oneShots_) a->stop(s.voice);
    }
    voice_ = 0;
    oneShots_.clear();
    state_ = State::Stopped;
}

// Nothing resets state_ when a clip runs out, so the clock decides for a clip of known length that
// does not loop.
bool AudioSource::isPlaying() const {
    if (state_ != State::Playing) return false;
    if (loop || length_ < 0.0) return true;
    const AudioSystem* a = engine().services().find<AudioSystem>();
    return a && a->now() - startedAt_ < length_;
}

void AudioSource::playOneShot(const AudioClip& oneShot, float volumeScale) {
    if (!alive()) return;
    if (oneShot.empty()) {
        log::warn(str("AudioSource on ", object().path(), ": one-shot with no clip"));
        return;
    }
    AudioSystem* a = audio();
    if (!a) return;
    pruneOneShots();
    // The source's volume is multiplied in once, here; setVolume() later reaches only the main
    // voice.
    VoiceId v = a->start(oneShot, volume * volumeScale, false, true, object(), group);
    double len = a->library().info(oneShot.name).lengthSeconds;
    oneShots_.push_back({v, len < 0.0 ? -1.0 : a->now() + len});
}

void AudioSource::pruneOneShots() {
    const AudioSystem* a = engine().services().find<AudioSystem>();
    if (!a) return;
    double t = a->now();
    // Unknown lengths are kept only for a while; the back end ends them on its own.
    std::erase_if(oneShots_, [t](const OneShot& s) { return s.endsAt >= 0.0 && s.endsAt <= t; });
    // Keeps the 64 newest: with 70 entries the first 6 go.
    if (oneShots_.size() > 64) oneShots_.erase(oneShots_.begin(), oneShots_.end() - 64);
}

// The value is kept in the field, so it also applies to the next play(). Non-finite input means
// silence here, whereas the master and group volumes fall back to 1.
void AudioSource::setVolume(float v) {
    volume = std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f);
    if (voice_)
        if (AudioSystem* a = engine().services().find<AudioSystem>()) a->setVolume(voice_, volume);
}

void AudioSource::setPitch(float p) {
    pitch = std::clamp(std::isfinite(p) ? p : 1.0f, 0.25f, 4.0f);
    // The system ignores this for a voice that does not loop, though the field keeps the new rate.
    if (voice_)
        if (AudioSystem* a = engine().services().find<AudioSystem>()) a->setPitch(voice_, pitch);
}

std::optional<VoiceState> AudioSource::voiceState() const {
    // Both clocks must agree: this source's own state first, then the system's voice, which also
    // gives nothing while held.
    if (!isPlaying()) return std::nullopt;
    const AudioSystem* a = engine().services().find<AudioSystem>();
    return a ? a->voice(voice_) : std::nullopt;
}

void AudioSource::onShown() {
    if (playOnShown) play();
}

void AudioSource::onHidden() { stop(); }
void AudioSource::onDestroy() { stop(); }

// The strings are the names content refers to, so renaming one breaks scenes that use it. The ops
// bind the capitalised wrappers, and PlayOneShot takes a clip name as text.
void registerAudioTypes(TypeRegistry& r) {
    r.add<AudioSource>("AudioSource")
        .field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("pitch", &AudioSource::pitch)
        .field("loop", &AudioSource::loop)
        .field("playOnShown", &AudioSource::playOnShown)
        .field("group", &AudioSource::group)
        .op("Play", &AudioSource::Play)
        .op("Pause", &AudioSource::Pause)
        .op("UnPause", &AudioSource::UnPause)
        .op("Stop", &AudioSource::Stop)
        .op("PlayOneShot", &AudioSource::PlayOneShot)
        .op("SetVolume", &AudioSource::SetVolume);
}

}  // namespace cl

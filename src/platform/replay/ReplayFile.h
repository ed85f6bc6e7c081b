#pragma once
// A replay file: a text header a person can read, then the drive as checked chunks of binary
// records, appended as it goes.
//
//   coachline replay 1
//   version 0.1.0
//   content fnv1a64 8c3f0a4e5b9d2c71
//   mode offroad
//   level 0
//   bus 0
//   scene Game_PlayScene
//   started 2026-12-24 08:00:00 UTC
//   step 3c888889                          the fixed step, as float bits
//   clock T U F A S                        the engine's clock when the level starts (bits)
//   seed 0123456789abcdef                  the engine's seed state then
//   offline 0
//   save 312                               then 312 bytes: the saved values, as save.txt has them
//   bindings 420                           then 420 bytes: the keys and pad buttons, as bindings.json
//                                          has them (older recordings have none: the defaults)
//   header fnv1a64 …                       a checksum of everything above
//   <chunk>…                               u32 length, u32 checksum, records
//
// Records: the frame's length when it changes, what the outside world did to the engine before
// each frame (input fed, the game pad's among it, widgets pressed or typed into, the vehicle driven by code, a slider set,
// an object moved), runs of frames in which nothing changed, the scene switches that took effect,
// and every second or so a digest of the level's state. A kill loses only the last chunk; a
// damaged or cut-off file reads as far as it is whole.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/core/Input.h"
#include "platform/save/SaveFormat.h"
#include "platform/ui/UiSystem.h"
#include "platform/vehicle/VehicleService.h"

namespace cl {

// Six hours at 60 frames a second: a recording stops there, and a reader reads no further.
inline constexpr std::uint64_t kMaxReplayFrames = 6ull * 3600 * 60;

struct ReplayHeader {
    std::string version;
    std::string content;  // the content folder's digest, 16 hex digits
    std::string mode;
    int level = 0;
    int bus = 0;
    std::string scene;
    std::string started;  // when, for people
    float step = 1.0f / 60.0f;
    double time = 0.0, unscaledTime = 0.0;
    std::uint64_t frameCount = 0;
    double fixedAccumulator = 0.0;
    float timeScale = 1.0f;
    std::uint64_t seed = 0;
    bool offline = false;
    int network = -1;  // the device's network reachability then (-1: not known)
    std::vector<SaveEntry> saved;  // sorted by key
    std::optional<std::string> bindings;  // the player's keys and pad buttons; none: the defaults
};

std::string encodeReplayHeader(const ReplayHeader& header);

// One thing done to the engine before a frame.
struct ReplayEvent {
    enum class Kind : std::uint8_t {
        Input,          // the fed input as a whole: `input`
        VehicleInput,   // what the on-screen controls hold: `vehicle`
        Drive,          // the player's vehicle driven by code (`vehicle`), or released (!flag)
        Ui,             // `ui`, `point`, `amount`, `path`, `text`
        Scheme,         // the control scheme: `number`
        Slide,          // the slider at `path` set to `amount`
        Teleport,       // the object at `path` moved to `position`
        AdClose,        // the full-screen ad closed
    };
    Kind kind = Kind::Input;
    Input::Raw input;
    VehicleInput vehicle;
    bool flag = false;
    UiOp ui = UiOp::Tap;
    glm::vec2 point{0.0f};
    float amount = 0.0f;
    glm::vec3 position{0.0f};
    int number = 0;
    std::string path, text;
};

struct ReplayFrame {
    float seconds = 0.0f;  // as the frame was given it
    std::vector<ReplayEvent> before;
    int switches = 0;      // scene switches that took effect at its end
    std::optional<std::uint64_t> digest;  // the level's state after it
};

struct ReplayData {
    ReplayHeader header;
    std::vector<ReplayFrame> frames;
    bool complete = false;  // the recording was closed properly
    std::string ending;     // when not: where and why the readable part ends
    std::size_t digests() const;
};

// What the fed input will be at the next frame's start when nothing is fed in between: a frame
// takes its events in and remembers where the mouse was.
Input::Raw settledInput(Input::Raw raw);
// The same input to the bit: a stick at -0 is not one at +0 (the window feeds a resting Y as -0).
bool sameInput(const Input::Raw& a, const Input::Raw& b);

// Reads a whole file. nullopt (and WHY) when even the header cannot be read; a body that is cut
// off or damaged gives what comes before the damage, with `ending` saying where it stops.
std::optional<ReplayData> decodeReplay(std::string_view bytes, std::string& why);
// The header alone (for listings), from the first bytes of a file.
std::optional<ReplayHeader> decodeReplayHeader(std::string_view bytes, std::string& why, std::size_t* end = nullptr);

// Builds the record stream. Frames and events come in the order they happen; chunk() takes
// everything so far as one checked chunk, ready to append.
class ReplayEncoder {
public:
    // Every frame of DATA again (for checks of the format): the header, then its chunks.
    static std::string encodeAll(const ReplayData& data);

    void event(const ReplayEvent& e, const Input::Raw& before);
    void frame(float seconds);  // one frame ran, given `seconds`
    void switched();            // a scene switch took effect in the last frame
    void digest(std::uint64_t d);
    void end();                 // the recording closed properly
    bool empty() const { return buf_.empty() && pending_ == 0; }
    std::size_t size() const { return buf_.size(); }
    std::string chunk();

private:
    void flushFrames();
    void u8(std::uint8_t v) { buf_.push_back(static_cast<char>(v)); }
    void varint(std::uint64_t v);
    void f32(float v);
    void f64(double v);
    void text(std::string_view s);
    void vehicle(const VehicleInput& v, VehicleInput& previous, bool driven);
    void pad(const Input::Raw& r, const Input::Raw& before);

    std::string buf_;
    std::uint64_t pending_ = 0;   // frames run since the last record
    std::uint32_t lastSeconds_ = 0;
    bool haveSeconds_ = false;
    std::uint64_t total_ = 0;
    VehicleInput lastScreen_, lastDrive_;  // values are written as their change from these
};

}  // namespace cl

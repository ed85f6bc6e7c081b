/*
 * Turns a recording into bytes and back so that the decoded input matches bit for bit. After the
 * header the body is a row of chunks, each a length, a checksum and a run of records. Events are
 * written before the frame they belong to, and mode switches and digests after it. Input, pedals
 * and pad are stored as changes from the last value, so encoder and decoder must start from the
 * same state and update it at the same points, and chunks can be read only in order from the
 * first. Damage in the body ends decoding but keeps the frames of the chunks before it.
 */
#include "platform/replay/ReplayFile.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/core/Log.h"

namespace cl {
namespace {

// The decoder refuses a longer payload, so whoever drives the encoder must take a chunk before
// this much has gathered.
constexpr std::size_t kMaxChunk = 1u << 20;
constexpr std::size_t kMaxEventsPerFrame = 4096;

// These numbers are stored in the files: changing one makes existing recordings unreadable. An
// unlisted number, 0 included, makes the decoder reject the chunk.
enum Op : std::uint8_t {
    kFrame = 1,     // one frame
    kFrames = 2,    // varint n frames
    kSeconds = 3,   // f32: the frames from here on are given this long
    kInput = 4,
    kVehicleInput = 5,
    kDrive = 6,
    kUi = 7,
    kScheme = 8,
    kSlide = 9,
    kTeleport = 10,
    kAdClose = 11,
    kSwitched = 12,
    kDigest = 13,
    kEnd = 14,
    kInputPad = 15,  // kInput, then what changed of the pad
};

// Keeps the low 32 bits of the 64-bit hash. Writer and reader both come here, so a change makes
// every stored chunk look damaged.
std::uint32_t checksum(std::string_view bytes) { return static_cast<std::uint32_t>(fnv1a64(bytes)); }

// Packs one key's state: held is 1, pressed is 2, released is 4. A key that went down and is still
// held gives 3; one tapped within a single frame gives 6.
unsigned keyBits(const Input::Raw& r, std::size_t i) {
    return (r.held.test(i) ? 1u : 0u) | (r.downEvents.test(i) ? 2u : 0u) | (r.upEvents.test(i) ? 4u : 0u);
}
// Three bits for each of three buttons, nine in all: button 1 merely held gives 8. The decoder
// refuses values of 512 and up.
unsigned mouseBits(const Input::Raw& r) {
    unsigned v = 0;
    for (int b = 0; b < 3; ++b)
        v |= ((r.mouseHeld[b] ? 1u : 0u) | (r.mouseDownEvents[b] ? 2u : 0u) | (r.mouseUpEvents[b] ? 4u : 0u)) << (3 * b);
    return v;
}

// The pad's axes as the window feeds them are whole steps of 1/32767 (a stick's raw reading):
// those are written as the change in steps from the axis's last value, a byte or two; anything
// else as its bits.
constexpr float kAxisSteps = 32767.0f;

std::optional<std::int32_t> axisSteps(float v) {
    // Written as a negated test so that NaN is turned away too, before it reaches lround.
    if (!(v >= -1.0f && v <= 1.0f)) return std::nullopt;
    auto k = static_cast<std::int32_t>(std::lround(v * kAxisSteps));
    // A step count is given only when it rebuilds the very same bits. 0.5 rounds to step 16384,
    // which reads back slightly larger, so it has none; nor has -0.0, which would come back as
    // +0.0.
    if (std::bit_cast<std::uint32_t>(static_cast<float>(k) / kAxisSteps) != std::bit_cast<std::uint32_t>(v))
        return std::nullopt;
    return k;
}

// Folds the sign into bit 0 so that small changes either way stay small numbers: 0, -1, 1, -2
// become 0, 1, 2, 3. Without it, -1 would fill a ten-byte varint.
std::uint64_t zigzag(std::int64_t v) { return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63); }
std::int64_t unzigzag(std::uint64_t v) { return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1); }

// Axes are compared by their bits because == calls 0.0 and -0.0 equal, and a replay has to tell
// them apart.
bool samePad(const Input::Raw& a, const Input::Raw& b) {
    for (std::size_t i = 0; i < a.pad.axes.size(); ++i)
        if (std::bit_cast<std::uint32_t>(a.pad.axes[i]) != std::bit_cast<std::uint32_t>(b.pad.axes[i])) return false;
    return a.pad == b.pad && a.padDownEvents == b.padDownEvents && a.padUpEvents == b.padUpEvents &&
           a.padLost == b.padLost;
}

// Reads records; every read checks what is left, so any bytes are safe.
class Reader {
public:
    explicit Reader(std::string_view b) : b_(b) {}
    bool ok() const { return ok_; }
    bool done() const { return pos_ >= b_.size(); }
    // Past the end this gives 0 and marks the reader failed. Nothing clears that mark, so callers
    // can read several values and test ok() once, before they trust any of them.
    std::uint8_t u8() {
        if (pos_ >= b_.size()) return fail(), 0;
        return static_cast<std::uint8_t>(b_[pos_++]);
    }
    // Seven bits a byte, lowest first, with the top bit set while more follow: AC 02 is 44 + (2 <<
    // 7) = 300. A tenth byte that still asks for more is a failure, which bounds the loop.
    std::uint64_t varint() {
        std::uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            std::uint8_t c = u8();
            if (!ok_) return 0;
            v |= static_cast<std::uint64_t>(c & 0x7f) << shift;
            if (!(c & 0x80)) return v;
        }
        fail();
        return 0;
    }
    // Put together from bytes, lowest first, so the result does not depend on the machine's byte
    // order.
    std::uint32_t u32() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(u8()) << (8 * i);
        return v;
    }
    float f32() { return std::bit_cast<float>(u32()); }
    double f64() {
        std::uint64_t lo = u32(), hi = u32();
        return std::bit_cast<double>(lo | (hi << 32));
    }
    std::string text() {
        std::uint64_t n = varint();
        // The length is checked against what is left before anything is allocated. pos_ does not
        // pass the end, so the subtraction cannot wrap.
        if (!ok_ || n > b_.size() - pos_) return fail(), std::string();
        std::string s(b_.substr(pos_, n));
        pos_ += n;
        return s;
    }
    void fail() { ok_ = false; }

private:
    std::string_view b_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

void putU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

}  // namespace

bool sameInput(const Input::Raw& a, const Input::Raw& b) { return a == b && samePad(a, b); }

// Gives the state the next frame would have if nothing new happened: presses, releases and scroll
// are cleared, while held keys, touches, pointer and axes stay. Encoder and decoder both take this
// as the base for the next input record, so a field treated differently here shifts what all later
// records mean.
Input::Raw settledInput(Input::Raw r) {
    r.downEvents.reset();
    r.upEvents.reset();
    r.mouseDownEvents = {};
    r.mouseUpEvents = {};
    r.scroll = 0.0f;
    r.lastMousePosition = r.mousePosition;
    r.firstFrame = false;
    r.padDownEvents.reset();
    r.padUpEvents.reset();
    r.padLost = false;
    return r;
}

// --- body -----------------------------------------------------------------------------------

std::size_t ReplayData::digests() const {
    std::size_t n = 0;
    for (const ReplayFrame& f : frames) n += f.digest ? 1 : 0;
    return n;
}

void ReplayEncoder::varint(std::uint64_t v) {
    while (v >= 0x80) {
        // The cast drops all but the low byte, leaving seven bits of the value and the continue
        // bit: 300 goes out as AC, then 02.
        u8(static_cast<std::uint8_t>(v | 0x80));
        v >>= 7;
    }
    u8(static_cast<std::uint8_t>(v));
}
void ReplayEncoder::f32(float v) { putU32(buf_, std::bit_cast<std::uint32_t>(v)); }
void ReplayEncoder::f64(double v) {
    auto b = std::bit_cast<std::uint64_t>(v);
    putU32(buf_, static_cast<std::uint32_t>(b));
    putU32(buf_, static_cast<std::uint32_t>(b >> 32));
}
void ReplayEncoder::text(std::string_view s) {
    varint(s.size());
    buf_.append(s);
}

// The pedals and the steering, written as changes from the last value of their kind: a flags
// byte (which values changed, the handbrake, driven or released), a byte of lengths, then each
// changed value as the low bytes of its bits XOR the last (close values share their high bytes).
void ReplayEncoder::vehicle(const VehicleInput& v, VehicleInput& previous, bool driven) {
    const float now[3] = {v.throttle, v.brake, v.steer};
    const float was[3] = {previous.throttle, previous.brake, previous.steer};
    std::uint32_t x[3];
    // The handbrake and driven bits are written in full each time; only the three values are
    // stored as changes.
    unsigned flags = (v.handbrake ? 8u : 0u) | (driven ? 16u : 0u), lengths = 0;
    for (int i = 0; i < 3; ++i) {
        x[i] = std::bit_cast<std::uint32_t>(now[i]) ^ std::bit_cast<std::uint32_t>(was[i]);
        if (!x[i]) continue;
        flags |= 1u << i;
        // Finds how many low bytes hold the difference. Going from 0.5 to 0.75 gives 3F000000 XOR
        // 3F400000 = 00400000, three bytes. The count less one fits in two bits per value.
        unsigned n = x[i] >= (1u << 24) ? 4 : x[i] >= (1u << 16) ? 3 : x[i] >= (1u << 8) ? 2 : 1;
        lengths |= (n - 1) << (2 * i);
    }
    u8(static_cast<std::uint8_t>(flags));
    // The lengths byte is left out when no value changed; the reader decides by the same three
    // flag bits.
    if (flags & 7) u8(static_cast<std::uint8_t>(lengths));
    for (int i = 0; i < 3; ++i) {
        if (!x[i]) continue;
        unsigned n = ((lengths >> (2 * i)) & 3) + 1;
        for (unsigned b = 0; b < n; ++b) u8(static_cast<std::uint8_t>(x[i] >> (8 * b)));
    }
    // A release leaves the last driven values in place, so the next drive is stored as a change
    // from them. The reader follows the same rule.
    if (driven) previous = v;
}

// The pad: a flags byte (connected, unplugged this frame, and which of the button sets and axes
// follow), the button sets as bits, then a byte saying which axes changed and each one's value.
void ReplayEncoder::pad(const Input::Raw& r, const Input::Raw& before) {
    const PadState &p = r.pad, &was = before.pad;
    bool held = p.buttons != was.buttons, down = r.padDownEvents != before.padDownEvents,
         up = r.padUpEvents != before.padUpEvents;
    unsigned axes = 0;
    // Axes are compared by bits, as in samePad, so a change noticed there is also written here.
    for (std::size_t i = 0; i < p.axes.size(); ++i)
        if (std::bit_cast<std::uint32_t>(p.axes[i]) != std::bit_cast<std::uint32_t>(was.axes[i])) axes |= 1u << i;
    u8(static_cast<std::uint8_t>((p.connected ? 1 : 0) | (r.padLost ? 2 : 0) | (held ? 4 : 0) | (down ? 8 : 0) |
                                 (up ? 16 : 0) | (axes ? 32 : 0)));
    if (held) varint(p.buttons.to_ulong());
    if (down) varint(r.padDownEvents.to_ulong());
    if (up) varint(r.padUpEvents.to_ulong());
    if (!axes) return;
    u8(static_cast<std::uint8_t>(axes));
    for (std::size_t i = 0; i < p.axes.size(); ++i) {
        if (!(axes & (1u << i))) continue;
        std::optional<std::int32_t> k = axisSteps(p.axes[i]);
        if (!k) {
            // The varint 1 marks raw bits. Step changes are shifted left by one and therefore
            // even, so the two cannot be confused.
            varint(1);
            f32(p.axes[i]);
            continue;
        }
        // From 100 steps to 97 the change is -3, zigzag makes it 5 and the shift 10, a single
        // byte. A previous value that is not a whole step counts as 0, which the reader assumes as
        // well.
        varint(zigzag(*k - axisSteps(was.axes[i]).value_or(0)) << 1);
    }
}

// Equal frames are only counted until something else has to be written. Each other record must
// call this first, or it would land ahead of frames that came before it.
void ReplayEncoder::flushFrames() {
    if (pending_ == 1) u8(kFrame);
    else if (pending_ > 1) {
        u8(kFrames);
        varint(pending_);
    }
    pending_ = 0;
}

// For input events, before must be the settled form of the last input event, which is what the
// decoder holds at this point. The other kinds ignore it.
void ReplayEncoder::event(const ReplayEvent& e, const Input::Raw& before) {
    flushFrames();
    switch (e.kind) {
        case ReplayEvent::Kind::Input: {
            const Input::Raw& r = e.input;
            std::vector<std::uint8_t> keys;
            // Key 0 is skipped, and the reader treats it as damage. A key's number is written as
            // one byte.
            for (std::size_t i = 1; i < r.held.size(); ++i)
                if (keyBits(r, i) != keyBits(before, i)) keys.push_back(static_cast<std::uint8_t>(i));
            bool mouse = mouseBits(r) != mouseBits(before);
            bool pos = std::bit_cast<std::uint64_t>(r.mousePosition) != std::bit_cast<std::uint64_t>(before.mousePosition);
            bool scroll = std::bit_cast<std::uint32_t>(r.scroll) != std::bit_cast<std::uint32_t>(before.scroll);
            bool touches = !(r.touches == before.touches);
            bool over = r.overWidget != before.overWidget;
            bool last = r.firstFrame != before.firstFrame ||
                        std::bit_cast<std::uint64_t>(r.lastMousePosition) != std::bit_cast<std::uint64_t>(before.lastMousePosition);
            bool pad = !samePad(r, before);
            u8(pad ? kInputPad : kInput);
            // Bit 32 says that overWidget changed and bit 64 carries its value; the reader looks
            // at 64 only when 32 is set.
            u8(static_cast<std::uint8_t>((keys.empty() ? 0 : 1) | (mouse ? 2 : 0) | (pos ? 4 : 0) | (scroll ? 8 : 0) |
                                         (touches ? 16 : 0) | (over ? 32 : 0) | (r.overWidget ? 64 : 0) | (last ? 128 : 0)));
            if (!keys.empty()) {
                varint(keys.size());
                for (std::uint8_t k : keys) {
                    u8(k);
                    u8(static_cast<std::uint8_t>(keyBits(r, k)));
                }
            }
            if (mouse) varint(mouseBits(r));
            if (pos) f32(r.mousePosition.x), f32(r.mousePosition.y);
            if (scroll) f32(r.scroll);
            if (touches) {
                varint(r.touches.size());
                for (const Touch& t : r.touches) {
                    // Going through 32 bits keeps a negative id to five bytes instead of ten; the
                    // reader casts it back.
                    varint(static_cast<std::uint32_t>(t.fingerId));
                    f32(t.position.x), f32(t.position.y), f32(t.deltaPosition.x), f32(t.deltaPosition.y);
                    f32(t.deltaTime);
                    u8(static_cast<std::uint8_t>(t.phase));
                }
            }
            if (last) {
                u8(r.firstFrame ? 1 : 0);
                f32(r.lastMousePosition.x), f32(r.lastMousePosition.y);
            }
            // The pad part comes last because the reader takes it after all the others. The local
            // flag hides the method of the same name, hence this->.
            if (pad) this->pad(r, before);
            return;
        }
        case ReplayEvent::Kind::VehicleInput:
            u8(kVehicleInput);
            // Screen input and drive commands keep separate last values, so one does not spoil the
            // small differences of the other.
            vehicle(e.vehicle, lastScreen_, true);
            return;
        case ReplayEvent::Kind::Drive:
            u8(kDrive);
            // A release passes the last values as the new ones, so nothing differs and one flags
            // byte follows the op. Whatever the event's own vehicle held is not stored.
            vehicle(e.flag ? e.vehicle : lastDrive_, lastDrive_, e.flag);
            return;
        case ReplayEvent::Kind::Ui:
            u8(kUi);
            u8(static_cast<std::uint8_t>(e.ui));
            // What follows depends on the operation, with no length around it, so the matching
            // switch in readRecords must read the same fields in the same order.
            switch (e.ui) {
                case UiOp::Tap: case UiOp::Down: case UiOp::Move: case UiOp::Up: case UiOp::ScreenSize:
                    f32(e.point.x), f32(e.point.y);
                    break;
                case UiOp::Scroll: f32(e.point.x), f32(e.point.y), f32(e.amount); break;
                case UiOp::Text: text(e.text); break;
                case UiOp::TypeText: text(e.path), text(e.text); break;
                case UiOp::Backspace: case UiOp::Submit: break;
            }
            return;
        case ReplayEvent::Kind::Scheme:
            u8(kScheme);
            // Stored as one byte, so numbers from 0 to 255 survive.
            u8(static_cast<std::uint8_t>(e.number));
            return;
        case ReplayEvent::Kind::Slide:
            u8(kSlide);
            text(e.path);
            f32(e.amount);
            return;
        case ReplayEvent::Kind::Teleport:
            u8(kTeleport);
            text(e.path);
            f32(e.position.x), f32(e.position.y), f32(e.position.z);
            return;
        case ReplayEvent::Kind::AdClose: u8(kAdClose); return;
    }
}

void ReplayEncoder::frame(float seconds) {
    auto bits = std::bit_cast<std::uint32_t>(seconds);
    // The length is written when its bits change, and before the very first frame. Waiting frames
    // go out first because they still have the old length: three of one length, then one of
    // another, give a run of 3, the new length, then a new run.
    if (!haveSeconds_ || bits != lastSeconds_) {
        flushFrames();
        u8(kSeconds);
        f32(seconds);
        lastSeconds_ = bits;
        haveSeconds_ = true;
    }
    ++pending_;
    ++total_;
}

// Belongs to the frame given just before. The flush puts that frame into the bytes first, and the
// reader rejects a switch that has no frame to attach to.
void ReplayEncoder::switched() {
    flushFrames();
    u8(kSwitched);
}

void ReplayEncoder::digest(std::uint64_t d) {
    flushFrames();
    u8(kDigest);
    // The cast passes the 64 bits along as they are, so the digest is not rounded as a number
    // would be.
    f64(std::bit_cast<double>(d));
}

void ReplayEncoder::end() {
    flushFrames();
    u8(kEnd);
    // The total covers all chunks, and the decoder compares it with the frames it has gathered.
    varint(total_);
}

// Hands over the bytes gathered so far behind eight bytes of length and checksum, and empties the
// buffer; nothing gathered gives an empty string. The last values used for differences carry over,
// so a later chunk means nothing without the earlier ones.
std::string ReplayEncoder::chunk() {
    flushFrames();
    if (buf_.empty()) return {};
    std::string out;
    out.reserve(buf_.size() + 8);
    putU32(out, static_cast<std::uint32_t>(buf_.size()));
    putU32(out, checksum(buf_));
    out += buf_;
    buf_.clear();
    return out;
}

std::string ReplayEncoder::encodeAll(const ReplayData& data) {
    ReplayEncoder enc;
    // Starts from default input, as the decoder does, so the first input record is a change from
    // that.
    Input::Raw expected;
    std::string out = encodeReplayHeader(data.header);
    for (const ReplayFrame& f : data.frames) {
        // Tested only between frames, so a frame stays in one chunk with its events, switches and
        // digest. A chunk can run past 64 KiB by as much as one frame's records.
        if (enc.size() > (64u << 10)) out += enc.chunk();
        for (const ReplayEvent& e : f.before) {
            enc.event(e, expected);
            if (e.kind == ReplayEvent::Kind::Input) expected = settledInput(e.input);
        }
        enc.frame(f.seconds);
        for (int i = 0; i < f.switches; ++i) enc.switched();
        if (f.digest) enc.digest(*f.digest);
    }
    if (data.complete) enc.end();
    // Also flushes frames still waiting, which matters for an incomplete recording, where end()
    // was not called.
    return out + enc.chunk();
}

// --- reading the body -------------------------------------------------------------------------

namespace {

// As ReplayEncoder::vehicle writes it; `driven` false for a release (previous stays).
VehicleInput readVehicle(Reader& r, VehicleInput& previous, bool& driven) {
    std::uint8_t flags = r.u8();
    // The three top bits are not in use. A failure is noted in the reader and decoding goes on
    // harmlessly; readRecords tests it once the record is done.
    if (flags & 0xe0) r.fail();
    unsigned lengths = (flags & 7) ? r.u8() : 0;
    float* fields[3];
    VehicleInput v = previous;
    fields[0] = &v.throttle, fields[1] = &v.brake, fields[2] = &v.steer;
    for (int i = 0; i < 3; ++i) {
        if (!(flags & (1u << i))) continue;
        unsigned n = ((lengths >> (2 * i)) & 3) + 1;
        std::uint32_t x = 0;
        for (unsigned b = 0; b < n; ++b) x |= static_cast<std::uint32_t>(r.u8()) << (8 * b);
        *fields[i] = std::bit_cast<float>(std::bit_cast<std::uint32_t>(*fields[i]) ^ x);
    }
    v.handbrake = (flags & 8) != 0;
    driven = (flags & 16) != 0;
    if (driven) previous = v;
    return v;
}

// As ReplayEncoder::pad writes it, onto IN; false when it cannot be what a pad fed.
bool readPad(Reader& r, Input::Raw& in, const Input::Raw& before) {
    constexpr std::uint64_t kButtons = 1ull << static_cast<std::size_t>(PadButton::Count);
    std::uint8_t flags = r.u8();
    if (flags & 0xc0) return false;
    PadState& p = in.pad;
    p.connected = flags & 1;
    in.padLost = flags & 2;
    using Set = decltype(PadState::buttons);
    const std::pair<unsigned, Set*> sets[] = {{4u, &p.buttons}, {8u, &in.padDownEvents}, {16u, &in.padUpEvents}};
    for (auto [bit, set] : sets) {
        if (!(flags & bit)) continue;
        std::uint64_t v = r.varint();
        if (v >= kButtons || (v & 1)) return false;  // bit 0 is "Unknown", never held
        *set = Set(static_cast<unsigned long long>(v));
    }
    if (!(flags & 32)) return r.ok();
    std::uint8_t axes = r.u8();
    // The flag promised at least one changed axis, so an empty set contradicts it, and a bit
    // beyond the last axis has nowhere to go.
    if (axes == 0 || axes >= (1u << p.axes.size())) return false;
    for (std::size_t i = 0; i < p.axes.size() && r.ok(); ++i) {
        if (!(axes & (1u << i))) continue;
        std::uint64_t v = r.varint();
        float value = 0.0f;
        if (v == 1) value = r.f32();
        else if (v & 1) return false;
        else {
            // The sum is made in 64 bits so that even a huge damaged change cannot overflow before
            // the range test.
            std::int64_t k = axisSteps(before.pad.axes[i]).value_or(0) + unzigzag(v >> 1);
            if (k < -32767 || k > 32767) return false;
            value = static_cast<float>(k) / kAxisSteps;
        }
        // The game clamps what it is fed: anything else is damage.
        if (!(value >= -1.0f && value <= 1.0f)) return false;
        p.axes[i] = value;
    }
    return r.ok();
}

// What must outlive a chunk: events waiting for their frame, the settled input, the frame length
// and the last vehicle values, matching what the encoder carries from chunk to chunk.
struct DecodeState {
    ReplayFrame next;
    Input::Raw expected;
    float seconds = 0.0f;
    bool ended = false;
    VehicleInput screen, drive;
};

// One chunk's records into data; false when they do not make sense.
bool readRecords(std::string_view payload, ReplayData& data, DecodeState& st) {
    ReplayFrame& next = st.next;
    Input::Raw& expected = st.expected;
    float& seconds = st.seconds;
    bool& ended = st.ended;
    Reader r(payload);
    auto runFrames = [&](std::uint64_t n) {
        // n is tested alone first, so the sum cannot wrap, and before the loop, so a few damaged
        // bytes cannot ask for endless frames.
        if (n == 0 || n > kMaxReplayFrames || data.frames.size() + n > kMaxReplayFrames) return false;
        for (std::uint64_t i = 0; i < n; ++i) {
            next.seconds = seconds;
            // The first frame of a run takes the waiting events; next is then made new, so the
            // rest of the run has none.
            data.frames.push_back(std::move(next));
            next = ReplayFrame{};
        }
        return true;
    };
    while (!r.done()) {
        if (ended) return false;  // nothing may follow the end
        std::uint8_t op = r.u8();
        ReplayEvent e;
        switch (op) {
            case kFrame: if (!runFrames(1)) return false; continue;
            case kFrames: {
                std::uint64_t n = r.varint();
                if (!r.ok() || !runFrames(n)) return false;
                continue;
            }
            case kSeconds: seconds = r.f32(); break;
            case kInput:
            case kInputPad: {
                // Starts from the settled state because a record names only what differs from it;
                // fields without a flag keep that value.
                Input::Raw in = expected;
                std::uint8_t flags = r.u8();
                if (flags & 1) {
                    std::uint64_t n = r.varint();
                    if (n > in.held.size()) return false;
                    for (std::uint64_t i = 0; i < n && r.ok(); ++i) {
                        std::uint8_t k = r.u8(), bits = r.u8();
                        if (k == 0 || k >= in.held.size() || bits > 7) return false;
                        in.held.set(k, bits & 1);
                        in.downEvents.set(k, bits & 2);
                        in.upEvents.set(k, bits & 4);
                    }
                }
                if (flags & 2) {
                    std::uint64_t bits = r.varint();
                    if (bits >= (1u << 9)) return false;
                    for (int b = 0; b < 3; ++b) {
                        in.mouseHeld[b] = (bits >> (3 * b)) & 1;
                        in.mouseDownEvents[b] = (bits >> (3 * b + 1)) & 1;
                        in.mouseUpEvents[b] = (bits >> (3 * b + 2)) & 1;
                    }
                }
                // Braces evaluate left to right, so x is read before y. A call with parentheses
                // would leave the order open.
                if (flags & 4) in.mousePosition = {r.f32(), r.f32()};
                if (flags & 8) in.scroll = r.f32();
                if (flags & 16) {
                    std::uint64_t n = r.varint();
                    if (n > 64) return false;
                    // Touches are stored as a whole list and not as changes, so the old ones have
                    // to go.
                    in.touches.clear();
                    for (std::uint64_t i = 0; i < n && r.ok(); ++i) {
                        Touch t;
                        t.fingerId = static_cast<int>(static_cast<std::uint32_t>(r.varint()));
                        t.position = {r.f32(), r.f32()};
                        t.deltaPosition = {r.f32(), r.f32()};
                        t.deltaTime = r.f32();
                        std::uint8_t phase = r.u8();
                        // Checked before the cast. A phase added after Canceled would be refused
                        // until this bound moves with it, and the UI operations below have the
                        // same kind of bound.
                        if (phase > static_cast<std::uint8_t>(TouchPhase::Canceled)) return false;
                        t.phase = static_cast<TouchPhase>(phase);
                        in.touches.push_back(t);
                    }
                }
                if (flags & 32) in.overWidget = (flags & 64) != 0;
                if (flags & 128) {
                    in.firstFrame = r.u8() != 0;
                    in.lastMousePosition = {r.f32(), r.f32()};
                }
                if (op == kInputPad && !readPad(r, in, expected)) return false;
                e.kind = ReplayEvent::Kind::Input;
                e.input = in;
                expected = settledInput(in);
                break;
            }
            case kVehicleInput: {
                e.kind = ReplayEvent::Kind::VehicleInput;
                bool driven = false;
                e.vehicle = readVehicle(r, st.screen, driven);
                // Screen input is written with the driven bit set, so a release here is damage.
                if (!driven) return false;
                break;
            }
            case kDrive:
                e.kind = ReplayEvent::Kind::Drive;
                // The driven bit lands in e.flag, which tells a drive from a release.
                e.vehicle = readVehicle(r, st.drive, e.flag);
                break;
            case kUi: {
                e.kind = ReplayEvent::Kind::Ui;
                std::uint8_t op2 = r.u8();
                if (op2 > static_cast<std::uint8_t>(UiOp::TypeText)) return false;
                e.ui = static_cast<UiOp>(op2);
                switch (e.ui) {
                    case UiOp::Tap: case UiOp::Down: case UiOp::Move: case UiOp::Up: case UiOp::ScreenSize:
                        e.point = {r.f32(), r.f32()};
                        break;
                    case UiOp::Scroll: e.point = {r.f32(), r.f32()}, e.amount = r.f32(); break;
                    case UiOp::Text: e.text = r.text(); break;
                    case UiOp::TypeText: e.path = r.text(), e.text = r.text(); break;
                    case UiOp::Backspace: case UiOp::Submit: break;
                }
                break;
            }
            case kScheme:
                e.kind = ReplayEvent::Kind::Scheme;
                e.number = r.u8();
                break;
            case kSlide:
                e.kind = ReplayEvent::Kind::Slide;
                e.path = r.text();
                e.amount = r.f32();
                break;
            case kTeleport:
                e.kind = ReplayEvent::Kind::Teleport;
                e.path = r.text();
                e.position = {r.f32(), r.f32(), r.f32()};
                break;
            case kAdClose: e.kind = ReplayEvent::Kind::AdClose; break;
            case kSwitched:
                if (data.frames.empty()) return false;
                ++data.frames.back().switches;
                continue;
            case kDigest: {
                double d = r.f64();
                if (!r.ok() || data.frames.empty()) return false;
                data.frames.back().digest = std::bit_cast<std::uint64_t>(d);
                continue;
            }
            case kEnd: {
                std::uint64_t total = r.varint();
                // A wrong total means frames were lost or repeated, even though each chunk passed
                // its checksum.
                if (!r.ok() || total != data.frames.size()) return false;
                ended = true;
                continue;
            }
            default: return false;
        }
        // Settles the reads of every case that ends in break, so none of them needs a test of its
        // own before the event is kept.
        if (!r.ok()) return false;
        if (op == kSeconds) continue;
        if (next.before.size() >= kMaxEventsPerFrame) return false;
        next.before.push_back(std::move(e));
    }
    return r.ok();
}

}  // namespace

// An unreadable header gives no result and the reason in why. Trouble in the body still returns
// the frames read so far, with complete left unset and ending saying where and why it stopped.
std::optional<ReplayData> decodeReplay(std::string_view bytes, std::string& why) {
    std::size_t pos = 0;
    auto header = decodeReplayHeader(bytes, why, &pos);
    if (!header) return std::nullopt;
    ReplayData data;
    data.header = std::move(*header);
    DecodeState state;
    // The header's step is the frame length until a record sets another.
    state.seconds = data.header.step;
    // pos moves on only after a chunk is accepted, so the message names the start of the chunk
    // that failed.
    auto stop = [&](std::string what) {
        data.ending = str(what, " at byte ", pos, ", after frame ", data.frames.size());
    };
    while (pos < bytes.size()) {
        if (bytes.size() - pos < 8) {
            stop("the file is cut off");
            return data;
        }
        Reader lenReader(bytes.substr(pos, 8));
        std::uint32_t len = lenReader.u32(), sum = lenReader.u32();
        // chunk() does not write an empty payload, so a zero length is damage as well.
        if (len == 0 || len > kMaxChunk) {
            stop("the file is damaged");
            return data;
        }
        if (len > bytes.size() - pos - 8) {
            stop("the file is cut off");
            return data;
        }
        std::string_view payload = bytes.substr(pos + 8, len);
        if (checksum(payload) != sum) {
            stop("the file is damaged");
            return data;
        }
        // A chunk is taken whole or not at all.
        std::size_t before = data.frames.size();
        DecodeState trial = state;
        if (!readRecords(payload, data, trial)) {
            // Drops the frames this chunk had added before it failed: with 600 kept and 40 more
            // read, 600 remain.
            data.frames.resize(before);
            stop("the file is damaged");
            return data;
        }
        state = std::move(trial);
        pos += 8 + len;
    }
    // Chunks that all read well are not enough: without the end record the frames are kept, but
    // the recording counts as unfinished.
    data.complete = state.ended;
    if (!state.ended) stop("the recording stops (the game did not close it)");
    return data;
}

}  // namespace cl

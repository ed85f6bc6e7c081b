#pragma once
// Timed sequences: C++20 coroutines hosted by a scene object.
//
//   TimedSequence Door::cycle() {
//       open();
//       co_await waitSeconds(1.5f);   // scaled game time
//       close();
//   }
//   startSequence(cycle());
//
// A sequence runs its first step at once, then resumes when its wait is over, in the frame's
// sequence phase. It stops for good when its host is hidden or destroyed; the step that hid the
// host still runs to its next wait (or its end).

#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <utility>

namespace cl {

class Engine;
class AsyncOperation;
class Sequencer;

struct SequenceWait {
    enum class Kind : std::uint8_t { None, Scaled, Unscaled, Frame, Async };
    Kind kind = Kind::None;
    double until = 0.0;
    std::uint64_t frame = 0;
    std::shared_ptr<AsyncOperation> op;
};

class TimedSequence {
public:
    struct promise_type {
        SequenceWait wait;
        Engine* engine = nullptr;  // set when the sequence is started
        std::exception_ptr error;

        TimedSequence get_return_object() {
            return TimedSequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    TimedSequence() = default;
    explicit TimedSequence(Handle h) : h_(h) {}
    TimedSequence(TimedSequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    TimedSequence& operator=(TimedSequence&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    TimedSequence(const TimedSequence&) = delete;
    TimedSequence& operator=(const TimedSequence&) = delete;
    ~TimedSequence() {
        if (h_) h_.destroy();
    }

    bool valid() const { return static_cast<bool>(h_); }
    Handle release() { return std::exchange(h_, {}); }

private:
    Handle h_;
};

// --- what a sequence can wait for -------------------------------------------------------------

struct WaitScaled {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(TimedSequence::Handle h) const;
    void await_resume() const noexcept {}
};
struct WaitUnscaled {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(TimedSequence::Handle h) const;
    void await_resume() const noexcept {}
};
struct WaitFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(TimedSequence::Handle h) const;
    void await_resume() const noexcept {}
};
struct WaitAsync {
    std::shared_ptr<AsyncOperation> op;
    bool await_ready() const noexcept;
    void await_suspend(TimedSequence::Handle h) const;
    void await_resume() const noexcept {}
};

inline WaitScaled waitSeconds(float seconds) { return {seconds}; }
inline WaitUnscaled waitUnscaledSeconds(float seconds) { return {seconds}; }
inline WaitFrame nextFrame() { return {}; }
inline WaitAsync waitUntilDone(std::shared_ptr<AsyncOperation> op) { return {std::move(op)}; }

// A started sequence; stop() ends it for good. A default handle refers to nothing.
class SequenceHandle {
public:
    SequenceHandle() = default;
    SequenceHandle(Sequencer* s, std::uint64_t id) : seq_(s), id_(id) {}
    void stop();
    bool running() const;
    std::uint64_t id() const { return id_; }

private:
    Sequencer* seq_ = nullptr;
    std::uint64_t id_ = 0;
};

}  // namespace cl

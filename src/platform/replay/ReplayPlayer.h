#pragma once
// Plays a recording back on a fresh engine: the engine's clock, seed and saved values set as
// they were when the level started, then frame by frame what the outside world did before it,
// each frame as long as it was, scene switches in the frames they took effect in; the game's
// digest compared wherever the recording has one.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/replay/ReplayFile.h"

namespace cl {

class Engine;

class ReplayPlayer {
public:
    // The engine must be fresh, with the game's services installed (the store among them).
    ReplayPlayer(Engine& engine, const ReplayData& data);
    // The engine's scenes switch freely again, with its own key and pad bindings.
    ~ReplayPlayer();
    ReplayPlayer(const ReplayPlayer&) = delete;
    ReplayPlayer& operator=(const ReplayPlayer&) = delete;

    // Sets the clock, seed and saved values and asks for the level's scene.
    void begin();
    bool done() const { return next_ >= data_.frames.size() || mismatch_.has_value(); }
    std::size_t framesPlayed() const { return next_; }
    std::size_t frameCount() const { return data_.frames.size(); }

    // Plays the next frame; with a digest function, checks the recording's digest after it.
    void step(const std::function<std::uint64_t()>& digest = {});

    std::size_t digestsMatched() const { return matched_; }
    struct Mismatch {
        std::size_t frame = 0;  // from 0, as recorded
        double seconds = 0.0;   // of play, from the level's start
        std::uint64_t recorded = 0, replayed = 0;
    };
    const std::optional<Mismatch>& mismatch() const { return mismatch_; }

private:
    void apply(const ReplayEvent& e);

    Engine& engine_;
    const ReplayData& data_;
    std::size_t next_ = 0;
    int switchesLeft_ = 0;
    bool begun_ = false;
    std::size_t matched_ = 0;
    std::optional<Mismatch> mismatch_;
    std::optional<std::string> ownBindings_;  // the engine's own, given back when the replay is done
};

}  // namespace cl

#pragma once
// Runs the live timed sequences of an engine.

#include <cstdint>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/TimedSequence.h"

namespace cl {

class Sequencer {
public:
    explicit Sequencer(Engine& engine) : engine_(engine) {}
    ~Sequencer();
    Sequencer(const Sequencer&) = delete;
    Sequencer& operator=(const Sequencer&) = delete;

    // Runs the first step now. A hidden or missing host cannot start a sequence (logged).
    SequenceHandle start(SceneObject host, ComponentId owner, TimedSequence sequence);
    void stop(std::uint64_t id);
    bool running(std::uint64_t id) const;
    // The host was hidden or destroyed: its sequences end for good.
    void stopHostedBy(ObjectId host);
    // The owning behaviour is going: its sequences end (they may refer to it).
    void stopOwnedBy(ComponentId owner);
    void stopAll();

    // Resumes every sequence whose wait is over.
    void resumeDue();
    std::size_t liveCount() const;

private:
    struct Entry {
        std::uint64_t id;
        TimedSequence::Handle handle;
        ObjectId host;
        ComponentId owner;
        bool stopped = false;
        bool running = false;
    };
    bool step(Entry& e);  // resume once; false when the sequence is over
    void finish(Entry& e);
    bool due(const Entry& e) const;
    void sweep();

    Engine& engine_;
    std::vector<Entry> entries_;
    std::uint64_t nextId_ = 1;
    int iterating_ = 0;
    bool needsSweep_ = false;
};

}  // namespace cl

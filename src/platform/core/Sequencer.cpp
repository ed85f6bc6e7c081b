/*
 * Runs coroutine sequences one step at a time. An awaitable's await_suspend writes what it waits
 * for into the coroutine's promise, due() compares that record with the frame clock, and step()
 * resumes the coroutine. Ending is staged: an entry is marked stopped, finish() destroys its
 * coroutine once it is not executing, and sweep() erases the entry when no pass is under way. A
 * step may start other sequences and so move entries_, which is why code after a resume goes by id
 * or index and not by an earlier reference.
 */
#include "platform/core/Sequencer.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace cl {

// --- awaitables ---------------------------------------------------------------------------------

void WaitScaled::await_suspend(TimedSequence::Handle h) const {
    auto& p = h.promise();
    p.wait.kind = SequenceWait::Kind::Scaled;
    // The deadline is absolute and counts from this frame's time: a wait of 1.5 begun at 12.0 is
    // over in the first pass at 13.5 or later. A late resume is not made up for by the next wait.
    p.wait.until = p.engine->time().time + seconds;
}

void WaitUnscaled::await_suspend(TimedSequence::Handle h) const {
    auto& p = h.promise();
    p.wait.kind = SequenceWait::Kind::Unscaled;
    p.wait.until = p.engine->time().unscaledTime + seconds;
}

void WaitFrame::await_suspend(TimedSequence::Handle h) const {
    auto& p = h.promise();
    p.wait.kind = SequenceWait::Kind::Frame;
    // Asked for in frame 41, the wait is over once frameCount is 42, so a pass later in frame 41
    // leaves it alone.
    p.wait.frame = p.engine->time().frameCount;
}

// A null or finished operation does not suspend at all; the coroutine runs straight on.
bool WaitAsync::await_ready() const noexcept { return !op || op->isDone(); }

void WaitAsync::await_suspend(TimedSequence::Handle h) const {
    auto& p = h.promise();
    p.wait.kind = SequenceWait::Kind::Async;
    p.wait.op = op;
}

void SequenceHandle::stop() {
    if (seq_) seq_->stop(id_);
}

bool SequenceHandle::running() const { return seq_ && seq_->running(id_); }

// --- sequencer ----------------------------------------------------------------------------------

Sequencer::~Sequencer() { stopAll(); }

SequenceHandle Sequencer::start(SceneObject host, ComponentId owner, TimedSequence sequence) {
    // The coroutine has no owner from here until it is stored in entries_, so the refusal below
    // must destroy it by hand.
    TimedSequence::Handle h = sequence.release();
    if (!h) return {};
    ObjectData* d = engine_.objectData(host.id());
    if (!d || !d->shownInHierarchy) {
        log::warn(str("a sequence cannot start on ", d ? "hidden object '" + d->name + "'"
                                                       : std::string("a destroyed object")));
        h.destroy();
        return {};
    }
    // Must be set before the first resume, as the awaitables read the clock through it.
    h.promise().engine = &engine_;
    // Paired with the decrement in finish().
    ++d->hostedSequences;
    entries_.push_back(Entry{nextId_++, h, host.id(), owner});
    std::uint64_t id = entries_.back().id;
    // The first step runs now. entries_ may grow meanwhile, so look the entry up again.
    ++iterating_;
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; });
    if (!step(*it)) {
        it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; });
        finish(*it);
    }
    --iterating_;
    // When a running step started this sequence, iterating_ is still above zero and the erasing is
    // left to the outer pass.
    sweep();
    return running(id) ? SequenceHandle(this, id) : SequenceHandle();
}

bool Sequencer::step(Entry& e) {
    std::uint64_t id = e.id;
    TimedSequence::Handle h = e.handle;
    e.running = true;
    // Cleared so that an old wait cannot linger. A coroutine that suspends without setting one
    // keeps Kind::None and is due at the next pass.
    h.promise().wait = {};
    h.resume();
    // Find the entry again: the step may have started other sequences.
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& x) { return x.id == id; });
    // The entry is still there: sweep() erases nothing while the callers hold iterating_ up.
    it->running = false;
    // The promise keeps an exception that escaped the coroutine; it is logged here and ends this
    // sequence alone.
    if (h.promise().error) {
        try {
            std::rethrow_exception(h.promise().error);
        } catch (const std::exception& ex) {
            log::error(str("sequence on '", SceneObject(&engine_, it->host).alive()
                                                ? SceneObject(&engine_, it->host).name()
                                                : std::string("?"),
                           "': ", ex.what()));
        } catch (...) {
            log::error("sequence: unknown exception");
        }
        return false;
    }
    // final_suspend leaves the coroutine suspended, so done() can still be asked. stopped is set
    // when the step ended its own sequence.
    return !h.done() && !it->stopped;
}

void Sequencer::finish(Entry& e) {
    if (!e.handle) return;
    // The host may already be gone, and then there is no count to lower.
    if (ObjectData* d = engine_.objectData(e.host)) {
        if (d->hostedSequences) --d->hostedSequences;
    }
    e.handle.destroy();
    // The empty handle makes a second finish() do nothing and lets sweep() erase the entry.
    e.handle = {};
    e.stopped = true;
    needsSweep_ = true;
}

void Sequencer::stop(std::uint64_t id) {
    for (Entry& e : entries_) {
        if (e.id != id || e.stopped) continue;
        e.stopped = true;
        // A running sequence (stopping itself, or its host hidden from inside) ends at its
        // next wait; the frame is destroyed when the step returns.
        if (!e.running) finish(e);
    }
    sweep();
}

bool Sequencer::running(std::uint64_t id) const {
    for (const Entry& e : entries_)
        if (e.id == id) return !e.stopped && e.handle;
    return false;
}

void Sequencer::stopHostedBy(ObjectId host) {
    for (Entry& e : entries_) {
        if (e.host != host || e.stopped) continue;
        e.stopped = true;
        if (!e.running) finish(e);
    }
    sweep();
}

void Sequencer::stopOwnedBy(ComponentId owner) {
    for (Entry& e : entries_) {
        // An owner whose gen is 0 matches nothing, even entries that carry the same value.
        if (e.owner != owner || e.stopped || owner.gen == 0) continue;
        e.stopped = true;
        if (!e.running) finish(e);
    }
    sweep();
}

void Sequencer::stopAll() {
    for (Entry& e : entries_) {
        e.stopped = true;
        if (!e.running) finish(e);
    }
    sweep();
}

bool Sequencer::due(const Entry& e) const {
    const SequenceWait& w = e.handle.promise().wait;
    const Time& t = engine_.time();
    switch (w.kind) {
        case SequenceWait::Kind::None: return true;
        case SequenceWait::Kind::Scaled: return t.time >= w.until;
        case SequenceWait::Kind::Unscaled: return t.unscaledTime >= w.until;
        case SequenceWait::Kind::Frame: return t.frameCount > w.frame;
        case SequenceWait::Kind::Async: return !w.op || w.op->isDone();
    }
    return true;
}

void Sequencer::resumeDue() {
    ++iterating_;
    // Only sequences that existed when the phase began; ids keep their place as entries_ grows.
    std::vector<std::uint64_t> ids;
    ids.reserve(entries_.size());
    for (const Entry& e : entries_)
        if (!e.stopped) ids.push_back(e.id);
    std::size_t hint = 0;
    for (std::uint64_t id : ids) {
        // entries_ only grows during the pass (sweeps wait), so a forward search from the hint works.
        while (hint < entries_.size() && entries_[hint].id != id) ++hint;
        if (hint >= entries_.size()) break;
        Entry& e = entries_[hint];
        // An earlier step in this pass may have stopped this one since the ids were taken.
        if (e.stopped || !e.handle || !due(e)) continue;
        // e may dangle after the step, but hint still finds the entry because growth happens at
        // the back.
        if (!step(e)) finish(entries_[hint]);
    }
    --iterating_;
    sweep();
}

void Sequencer::sweep() {
    if (iterating_ > 0 || !needsSweep_) return;
    needsSweep_ = false;
    // A stopped entry that still has its handle is in the middle of a step and must stay.
    std::erase_if(entries_, [](const Entry& e) { return e.stopped && !e.handle; });
}

std::size_t Sequencer::liveCount() const {
    std::size_t n = 0;
    for (const Entry& e : entries_)
        if (!e.stopped && e.handle) ++n;
    return n;
}

}  // namespace cl

/*
 * Pending calls sit in a heap ordered by due time, then by sequence number, so calls due together
 * run in scheduling order. Cancelling only marks an entry, which keeps the heap order intact;
 * runDue() discards marked entries when they reach the front.
 */
#include "platform/core/DelayedCalls.h"

#include <algorithm>

#include "platform/core/Engine.h"

namespace cl {

DelayedCallId DelayedCalls::schedule(double dueTime, SceneObject host, ComponentId owner,
                                     std::function<void()> fn) {
    DelayedCallId id = nextSeq_;
    heap_.push_back(Entry{dueTime, nextSeq_++, id, host.id(), owner, false, std::move(fn)});
    std::push_heap(heap_.begin(), heap_.end(), Later{});
    return id;
}

void DelayedCalls::cancel(DelayedCallId id) {
    for (Entry& e : heap_)
        if (e.id == id) e.cancelled = true;
}

void DelayedCalls::cancelOwnedBy(ComponentId owner) {
    // Generation 0 means no owner, and must not match every ownerless call.
    if (owner.gen == 0) return;
    for (Entry& e : heap_)
        if (e.owner == owner) e.cancelled = true;
}

void DelayedCalls::clear() { heap_.clear(); }

void DelayedCalls::runDue(double now) {
    // Calls scheduled while running (even for "now") wait for the next frame.
    const std::uint64_t limit = nextSeq_;
    while (!heap_.empty() && heap_.front().due <= now && heap_.front().seq < limit) {
        std::pop_heap(heap_.begin(), heap_.end(), Later{});
        // The entry leaves the heap before its function runs, because that function may schedule
        // more and move the heap's storage.
        Entry e = std::move(heap_.back());
        heap_.pop_back();
        if (e.cancelled) continue;
        if (e.host.gen != 0 && !engine_.objectData(e.host)) continue;  // host destroyed
        if (e.owner.gen != 0 && !engine_.component(e.owner)) continue;  // owner destroyed
        engine_.guarded("delayed call", e.fn);
    }
}

}  // namespace cl

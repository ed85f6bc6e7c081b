#pragma once
// Calls that run after some scaled seconds ("after(2.5f, ...)"). They run even when their host
// object is hidden by then and are dropped when their host or owner is destroyed. Kept in a heap,
// so thousands pending cost little.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/Object.h"

namespace cl {

class DelayedCalls {
public:
    explicit DelayedCalls(Engine& engine) : engine_(engine) {}

    DelayedCallId schedule(double dueTime, SceneObject host, ComponentId owner,
                           std::function<void()> fn);
    void cancel(DelayedCallId id);
    void cancelOwnedBy(ComponentId owner);
    void clear();

    // Runs every call due at `now`, earliest first, in the order they were scheduled.
    void runDue(double now);
    std::size_t pending() const { return heap_.size(); }

private:
    struct Entry {
        double due;
        std::uint64_t seq;
        DelayedCallId id;
        ObjectId host;
        ComponentId owner;
        bool cancelled = false;
        std::function<void()> fn;
    };
    struct Later {
        bool operator()(const Entry& a, const Entry& b) const {
            return a.due != b.due ? a.due > b.due : a.seq > b.seq;
        }
    };

    Engine& engine_;
    std::vector<Entry> heap_;
    std::uint64_t nextSeq_ = 1;
};

}  // namespace cl

#pragma once
// An event that content binds to component operations by name, several calls in order:
//
//   "onClick": [ { "target": "/Results", "call": "GameOverScript_.NextBtnClick" },
//                { "target": "/Results", "call": "GameOverScript_.SetLevel", "arg": 2 } ]
//
// A call may fix its argument ("arg"); a call without one to an operation that takes an
// argument gets the value the event carries (a slider's new value, say).

#include <string>
#include <vector>

#include "platform/content/TypeRegistry.h"

namespace cl {

struct BoundCall {
    Ref<Component> target;   // the component whose operation runs
    std::string typeName;    // as written before the dot
    std::string opName;      // as written after the dot
    const OpInfo* op = nullptr;
    bool hasArg = false;
    OpArg arg;
};

class Event {
public:
    // Runs every call in order. A call whose target is gone is skipped with a log line.
    void invoke(const OpArg& value = {}) const;
    // Code may bind too (tests, generated content).
    void add(Component* target, std::string_view typeAndOp, OpArg arg = {});
    // A plain function, for engine parts and tests.
    void addListener(std::function<void(const OpArg&)> fn) { listeners_.push_back(std::move(fn)); }
    void clear() { calls_.clear(); listeners_.clear(); }
    bool empty() const { return calls_.empty() && listeners_.empty(); }
    std::vector<BoundCall>& calls() { return calls_; }
    const std::vector<BoundCall>& calls() const { return calls_; }

private:
    std::vector<BoundCall> calls_;
    std::vector<std::function<void(const OpArg&)>> listeners_;
};

// Ref<Component> must name a type for the codec; any component will do.
template <>
struct FieldCodec<Event> {
    static constexpr std::string_view label = "event";
    static bool read(Event& out, const Json& j, ContentContext& ctx);
    static void remap(Event& e, const CloneMap& m) {
        for (auto& c : e.calls()) c.target.remap(m);
    }
};

}  // namespace cl

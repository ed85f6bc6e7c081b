/*
 * Binds component operations to events by name and runs them in order. Content supplies the calls
 * as JSON and code adds them directly; both land in the same list. Reading looks up the type and
 * operation at once but leaves the target to a callback that runs when references are resolved, so
 * an event read from content has no targets before then. When the event fires, each call gets its
 * fixed argument or the event's value, checked against the kind its operation takes.
 */
#include "platform/content/Event.h"

#include <cmath>
#include <limits>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace cl {
namespace {

// Compares the held alternative exactly and converts nothing, so an int does not pass for a float
// here; convert has to run first.
bool argMatches(OpArgKind kind, const OpArg& a) {
    switch (kind) {
        case OpArgKind::None: return std::holds_alternative<std::monostate>(a);
        case OpArgKind::Int: return std::holds_alternative<int>(a);
        case OpArgKind::Bool: return std::holds_alternative<bool>(a);
        case OpArgKind::Float: return std::holds_alternative<float>(a);
        case OpArgKind::Text: return std::holds_alternative<std::string>(a);
    }
    return false;
}

// A JSON value as the argument an operation takes; false when it does not fit.
bool toArg(OpArgKind kind, const Json& j, OpArg& out) {
    switch (kind) {
        case OpArgKind::None: return false;
        case OpArgKind::Int:
            // Unsigned values are tested on their own because a huge one would wrap when read as
            // long long: 18446744073709551615 would turn into -1 and pass. 3000000000 is refused,
            // being above 2147483647, and so is 2.0, which JSON holds as a float.
            if (j.is_number_unsigned()) {
                if (j.get<unsigned long long>() > static_cast<unsigned long long>(std::numeric_limits<int>::max()))
                    return false;
            } else if (!j.is_number_integer() || j.get<long long>() < std::numeric_limits<int>::min() ||
                       j.get<long long>() > std::numeric_limits<int>::max()) {
                return false;
            }
            out = j.get<int>();
            return true;
        case OpArgKind::Bool:
            if (!j.is_boolean()) return false;
            out = j.get<bool>();
            return true;
        case OpArgKind::Float:
            // The range is tested as a double, before narrowing: 1e39 is finite as a double but
            // does not fit a float. Whole numbers are accepted.
            if (!j.is_number() || !std::isfinite(j.get<double>()) ||
                std::fabs(j.get<double>()) > std::numeric_limits<float>::max())
                return false;
            out = j.get<float>();
            return true;
        case OpArgKind::Text:
            if (!j.is_string()) return false;
            out = j.get<std::string>();
            return true;
    }
    return false;
}

// An int event value may feed a float operation (a slider of whole numbers).
OpArg convert(OpArgKind kind, const OpArg& v) {
    // An int 3 becomes 3.0f. The opposite way is not offered, since it could lose the fraction, so
    // a float sent to an int operation is skipped with a warning.
    if (kind == OpArgKind::Float && std::holds_alternative<int>(v)) return static_cast<float>(std::get<int>(v));
    return v;
}

}  // namespace

void Event::invoke(const OpArg& value) const {
    // Copies: a call may destroy the object that owns this event.
    const auto listeners = listeners_;
    const auto calls = calls_;
    // Listeners run before the bound calls. Anything added to the event while it runs waits for
    // the next invoke, because the loops walk the copies.
    for (const auto& fn : listeners) fn(value);
    for (const BoundCall& c : calls) {
        // Looked up when its turn comes, so a target destroyed by an earlier call in the same run
        // is noticed.
        Component* target = c.target.get();
        if (!target || !c.op) {
            log::warn(str("event call ", c.typeName, ".", c.opName, ": its target is gone"));
            continue;
        }
        OpArg arg = c.hasArg ? c.arg : convert(c.op->arg, value);
        if (!argMatches(c.op->arg, arg)) {
            // An operation without an argument ignores the event's value, so a slider's 0.5 can
            // still trigger it. For other kinds a mismatch skips this call and the next ones go
            // on.
            if (c.op->arg == OpArgKind::None) {
                arg = std::monostate{};
            } else {
                log::warn(str("event call ", c.typeName, ".", c.opName, " needs ",
                              opArgKindName(c.op->arg), " and the event gave none"));
                continue;
            }
        }
        target->engine().guarded(str(c.typeName, ".", c.opName), [&] { c.op->call(*target, arg); });
    }
}

// Throws for a null target, an unknown type or an unknown operation, before anything is added to
// the list.
void Event::add(Component* target, std::string_view typeAndOp, OpArg arg) {
    BoundCall c;
    auto dot = typeAndOp.find('.');
    // Splits at the first dot: "Door.Open" gives "Door" and "Open". Without a dot the whole text
    // is the type and the operation name is empty.
    c.typeName = std::string(typeAndOp.substr(0, dot));
    c.opName = dot == std::string_view::npos ? "" : std::string(typeAndOp.substr(dot + 1));
    const TypeInfo* t = target ? typeRegistry(target->engine()).find(c.typeName) : nullptr;
    c.op = t ? t->op(c.opName) : nullptr;
    if (!c.op) throw std::invalid_argument(str("no operation ", typeAndOp));
    c.target = target;
    c.hasArg = !std::holds_alternative<std::monostate>(arg);
    c.arg = std::move(arg);
    calls_.push_back(std::move(c));
}

bool FieldCodec<Event>::read(Event& out, const Json& j, ContentContext& ctx) {
    // Clears the listeners as well as the calls, also when the value then turns out to be invalid.
    out.clear();
    if (j.is_null()) return true;
    if (!j.is_array()) {
        ctx.error("expected a list of calls {\"target\": PATH, \"call\": \"Type.Operation\"}");
        return false;
    }
    // Sized first: deferred target references point into this vector.
    out.calls().resize(j.size());
    bool ok = true;
    // A bad call is reported and the loop goes on, so one read shows the faults of the whole list.
    // Its slot stays in the vector, and the false result marks the event as not usable.
    for (std::size_t i = 0; i < j.size(); ++i) {
        const Json& e = j[i];
        BoundCall& c = out.calls()[i];
        if (!e.is_object() || !e.contains("target") || !e["target"].is_string() || !e.contains("call") ||
            !e["call"].is_string()) {
            ctx.error("call " + std::to_string(i) + ": expected {\"target\": PATH, \"call\": \"Type.Operation\"}");
            ok = false;
            continue;
        }
        for (auto& [k, v] : e.items()) {
            if (k != "target" && k != "call" && k != "arg") {
                ctx.error("call " + std::to_string(i) + ": unknown key '" + k + "'");
                ok = false;
            }
        }
        std::string call = e["call"].get<std::string>();
        auto dot = call.find('.');
        c.typeName = call.substr(0, dot);
        c.opName = dot == std::string::npos ? "" : call.substr(dot + 1);
        const TypeInfo* type = ctx.registry() ? ctx.registry()->find(c.typeName) : nullptr;
        if (!type) {
            ctx.error("call " + std::to_string(i) + ": unknown component type '" + c.typeName + "'");
            ok = false;
            continue;
        }
        c.op = type->op(c.opName);
        if (!c.op) {
            ctx.error("call " + std::to_string(i) + ": " + c.typeName + " has no operation '" + c.opName + "'");
            ok = false;
            continue;
        }
        if (e.contains("arg")) {
            // A fixed argument must fit the operation. Leaving it out is accepted even if the
            // operation needs one, because the value then comes from the event when it fires.
            if (c.op->arg == OpArgKind::None || !toArg(c.op->arg, e["arg"], c.arg)) {
                ctx.error("call " + std::to_string(i) + ": " + call + " takes " +
                          std::string(opArgKindName(c.op->arg)));
                ok = false;
                continue;
            }
            c.hasArg = true;
        }
        // The callback writes through this pointer after read has returned, so the vector of calls
        // must not be resized until the references are resolved.
        BoundCall* slot = &c;
        const TypeInfo* t = type;
        ctx.laterComponent(
            e["target"].get<std::string>(), c.typeName,
            [t](Component* comp) { return t->isInstance(*comp); },
            [slot](Component* comp) { slot->target = comp; });
    }
    return ok;
}

}  // namespace cl

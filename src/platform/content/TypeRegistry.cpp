/*
 * Turns parsed JSON into typed field values and keeps the descriptions that say which fields a
 * type has. Each codec checks the value's shape and range, then either fills its output and
 * returns true or reports through the context and returns false. readRecordFields drives such
 * reads by matching JSON keys to a record's field list. Record descriptions sit in one
 * process-wide table behind a mutex, while component types live in a registry held by the engine's
 * services. Registering again replaces a description but keeps the old one alive, so pointers
 * handed out earlier stay valid.
 */
#include "platform/content/TypeRegistry.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <mutex>

#include "platform/core/Engine.h"

namespace cl {

namespace {
// A double that a float can hold: converting any other is undefined.
bool fitsFloat(double v) { return std::isfinite(v) && std::fabs(v) <= std::numeric_limits<float>::max(); }
}  // namespace

// --- simple codecs ---------------------------------------------------------------------------

bool FieldCodec<int>::read(int& out, const Json& j, ContentContext& ctx) {
    if (j.is_number_integer()) {
        // Widened first so the range can be checked before narrowing: 3000000000 is reported as
        // out of range and out keeps its old value.
        auto v = j.get<long long>();
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
            out = static_cast<int>(v);
            return true;
        }
        ctx.error("integer out of range");
        return false;
    }
    if (j.is_number_unsigned() && j.get<unsigned long long>() <= std::numeric_limits<int>::max()) {
        out = static_cast<int>(j.get<unsigned long long>());
        return true;
    }
    // A number written as 2.0 is stored as floating point, so it ends here too; nothing is rounded
    // to fit.
    ctx.error("expected an integer");
    return false;
}

bool FieldCodec<float>::read(float& out, const Json& j, ContentContext& ctx) {
    // Integers count as numbers, so 3 is as good as 3.0 here.
    if (!j.is_number()) {
        ctx.error("expected a number");
        return false;
    }
    double v = j.get<double>();
    if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) {
        ctx.error("number out of range");
        return false;
    }
    out = static_cast<float>(v);
    return true;
}

bool FieldCodec<double>::read(double& out, const Json& j, ContentContext& ctx) {
    if (!j.is_number()) {
        ctx.error("expected a number");
        return false;
    }
    if (!std::isfinite(j.get<double>())) {
        ctx.error("number out of range");
        return false;
    }
    out = j.get<double>();
    return true;
}

bool FieldCodec<bool>::read(bool& out, const Json& j, ContentContext& ctx) {
    if (!j.is_boolean()) {
        ctx.error("expected true or false");
        return false;
    }
    out = j.get<bool>();
    return true;
}

bool FieldCodec<std::string>::read(std::string& out, const Json& j, ContentContext& ctx) {
    if (!j.is_string()) {
        ctx.error("expected a text");
        return false;
    }
    out = j.get<std::string>();
    return true;
}

namespace {

// Needs room for N consecutive floats at out. Elements are written as they pass, so when [1, "a",
// 3] fails, out[0] is already 1; callers must go by the return value.
template <int N>
bool readFloats(float* out, const Json& j, ContentContext& ctx, const char* what) {
    if (!j.is_array() || j.size() != N) {
        ctx.error(std::string("expected ") + what + " as a list of " + std::to_string(N) + " numbers");
        return false;
    }
    for (int i = 0; i < N; ++i) {
        if (!j[i].is_number() || !fitsFloat(j[i].get<double>())) {
            ctx.error(std::string("expected ") + what + " as a list of " + std::to_string(N) + " numbers");
            return false;
        }
        out[i] = j[i].get<float>();
    }
    return true;
}

}  // namespace

// Passing the address of x works because glm keeps a vector's components next to each other in
// memory.
bool FieldCodec<glm::vec2>::read(glm::vec2& out, const Json& j, ContentContext& ctx) {
    return readFloats<2>(&out.x, j, ctx, "a 2D vector");
}
bool FieldCodec<glm::vec3>::read(glm::vec3& out, const Json& j, ContentContext& ctx) {
    return readFloats<3>(&out.x, j, ctx, "a 3D vector");
}
bool FieldCodec<glm::vec4>::read(glm::vec4& out, const Json& j, ContentContext& ctx) {
    return readFloats<4>(&out.x, j, ctx, "a 4D vector");
}

bool FieldCodec<glm::quat>::read(glm::quat& out, const Json& j, ContentContext& ctx) {
    if (j.is_array()) {
        // The angles go through a local buffer, so a list that fails halfway leaves the rotation
        // untouched.
        float e[3];
        if (!readFloats<3>(e, j, ctx, "a rotation (degrees about x, y, z)")) return false;
        // glm expects radians here: [0, 90, 0] becomes a quarter turn about y, with w and y both
        // about 0.707.
        out = glm::quat(glm::radians(glm::vec3(e[0], e[1], e[2])));
        return true;
    }
    if (j.is_object() && j.contains("x") && j.contains("y") && j.contains("z") && j.contains("w")) {
        for (const char* k : {"x", "y", "z", "w"}) {
            if (!j[k].is_number() || !fitsFloat(j[k].get<double>())) {
                ctx.error("expected a quaternion {x, y, z, w} of numbers");
                return false;
            }
        }
        // This constructor takes w first, unlike the order in the error text.
        glm::quat q(j["w"].get<float>(), j["x"].get<float>(), j["y"].get<float>(), j["z"].get<float>());
        float len = glm::length(q);
        // The negated comparison also catches NaN. The finite test is needed because components
        // that each fit a float, such as 1e30, can still overflow when squared for the length.
        if (!(len > 1e-6f) || !std::isfinite(len)) {
            ctx.error("expected a quaternion of non-zero length");
            return false;
        }
        // Any usable length is accepted and scaled to one: w = 2 with the rest zero becomes the
        // identity.
        out = q / len;
        return true;
    }
    ctx.error("expected a rotation: [x, y, z] degrees or {x, y, z, w}");
    return false;
}

bool FieldCodec<Color>::read(Color& out, const Json& j, ContentContext& ctx) {
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        // Alpha starts at 255, so the six-digit form is opaque.
        unsigned v[4] = {0, 0, 0, 255};
        bool ok = s.size() == 7 || s.size() == 9;
        ok = ok && s[0] == '#';
        // The cast matters: isxdigit is undefined for negative char values, which non-ASCII bytes
        // can give.
        for (std::size_t i = 1; ok && i < s.size(); ++i) ok = std::isxdigit(static_cast<unsigned char>(s[i]));
        if (ok) {
            // Seven characters give three rounds and nine give four. "#FF8000" yields 255, 128, 0
            // and the preset 255, hence about (1, 0.502, 0, 1).
            for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i)
                v[i] = static_cast<unsigned>(std::stoul(s.substr(1 + i * 2, 2), nullptr, 16));
            out = {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
            return true;
        }
    } else if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        // A three-number list keeps the preset alpha of 1. Values are not clamped, so components
        // above 1 pass through.
        float c[4] = {1, 1, 1, 1};
        bool ok = true;
        for (std::size_t i = 0; i < j.size(); ++i) {
            ok = ok && j[i].is_number() && fitsFloat(j[i].get<double>());
            if (ok) c[i] = j[i].get<float>();
        }
        if (ok) {
            out = {c[0], c[1], c[2], c[3]};
            return true;
        }
    }
    ctx.error("expected a colour: \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b(, a)]");
    return false;
}

bool FieldCodec<SceneObject>::read(SceneObject& out, const Json& j, ContentContext& ctx) {
    if (j.is_null()) {
        out = {};
        return true;
    }
    if (!j.is_string()) {
        ctx.error("expected an object path");
        return false;
    }
    // The target may not exist yet, so only the path is handed over and out stays as it is until
    // the callback runs. The field must keep its address until then, and true here means only that
    // the value is a text.
    SceneObject* slot = &out;
    ctx.laterObject(j.get<std::string>(), [slot](SceneObject o) { *slot = o; });
    return true;
}

// --- records ---------------------------------------------------------------------------------

namespace {
struct Records {
    std::mutex mutex;
    std::map<std::type_index, std::unique_ptr<RecordInfo>> byType;
    // Every game registers its records again: a record being read elsewhere stays alive.
    std::vector<std::unique_ptr<RecordInfo>> retired;
};
// Built on first use, so it is ready even for registrations made during static initialisation.
Records& records() {
    static Records r;
    return r;
}
}  // namespace

const FieldInfo* RecordInfo::field(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

// The lock covers just the lookup. The pointer outlives it because replaced records move to the
// retired list instead of being destroyed.
const RecordInfo* findRecord(std::type_index type) {
    std::lock_guard lock(records().mutex);
    auto it = records().byType.find(type);
    return it == records().byType.end() ? nullptr : it->second.get();
}

// Hands back a record with only its name set, for the caller to fill. A second registration starts
// empty again and inherits no fields from the first.
RecordInfo& addRecord(std::type_index type, std::string name) {
    std::lock_guard lock(records().mutex);
    auto& slot = records().byType[type];
    if (slot) records().retired.push_back(std::move(slot));
    slot = std::make_unique<RecordInfo>();
    slot->name = std::move(name);
    return *slot;
}

// owner is untyped, so it must point to an object of the type that info describes. Fields absent
// from the JSON keep their present values.
bool readRecordFields(const RecordInfo& info, void* owner, const Json& j, ContentContext& ctx) {
    if (!j.is_object()) {
        ctx.error("expected an object with the fields of " + info.name);
        return false;
    }
    bool ok = true;
    for (auto& [key, value] : j.items()) {
        const FieldInfo* f = info.field(key);
        if (!f) {
            ctx.error("unknown field '" + key + "' of " + info.name);
            ok = false;
            continue;
        }
        // The read stands before && so it still runs after an earlier failure; one pass then
        // reports every bad field.
        ok = f->read(owner, value, ctx) && ok;
    }
    return ok;
}

// --- types -----------------------------------------------------------------------------------

std::string_view opArgKindName(OpArgKind k) {
    switch (k) {
        case OpArgKind::None: return "no argument";
        case OpArgKind::Int: return "an int";
        case OpArgKind::Bool: return "a bool";
        case OpArgKind::Float: return "a float";
        case OpArgKind::Text: return "a text";
    }
    return "?";
}

// With duplicate names the first one registered wins.
const FieldInfo* TypeInfo::field(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const OpInfo* TypeInfo::op(std::string_view n) const {
    for (auto& o : ops)
        if (o.name == n) return &o;
    return nullptr;
}

// The first call for an engine creates the registry and stores it in the services; later calls
// find that same one.
std::shared_ptr<TypeRegistry> sharedTypeRegistry(Engine& engine) {
    if (auto r = engine.services().findShared<TypeRegistry>()) return r;
    auto r = std::make_shared<TypeRegistry>();
    engine.services().set(r);
    return r;
}

TypeRegistry& typeRegistry(Engine& engine) { return *sharedTypeRegistry(engine); }

TypeInfo& TypeRegistry::addType(std::string name, std::type_index cls) {
    auto& slot = types_[name];
    // The same class may register again under its name, but a different class throws and the
    // existing entry stays in place.
    if (slot && slot->cls != cls)
        throw std::logic_error("component type '" + name + "' is already registered for another class");
    // A type registered again keeps its old record alive: bindings made earlier point into it.
    if (slot) retired_.push_back(std::move(slot));
    slot = std::make_unique<TypeInfo>();
    // Moved only now, since the lookup and the error text above still need the name.
    slot->name = std::move(name);
    slot->cls = cls;
    return *slot;
}

// A pointer kept across a new registration stays valid but shows the old description; look the
// name up again to see the current one.
const TypeInfo* TypeRegistry::find(std::string_view name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : it->second.get();
}

std::vector<std::string> TypeRegistry::names() const {
    std::vector<std::string> out;
    for (auto& [n, t] : types_) out.push_back(n);
    return out;
}

void TypeRegistry::remapFields(Component& c, const CloneMap& map) const {
    const TypeInfo* info = find(c.typeName());
    // A component whose type name is not registered is left unchanged.
    if (!info) return;
    for (auto& f : info->fields) f.remap(&c, map);
}

}  // namespace cl

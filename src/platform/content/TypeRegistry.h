#pragma once
// The component types that content files may name, with their designer-set fields and their
// bindable operations. A type registers itself in a few lines next to its class:
//
//   void registerDoorTypes(TypeRegistry& r) {
//       r.add<Door>("Door")
//           .field("OpenClip", &Door::OpenClip)      // audio:door-open
//           .field("Panel", &Door::Panel)            // "/Canvas/Panel"
//           .op("Open", &Door::Open)
//           .op("SetSpeed", &Door::SetSpeed);        // one int, bool, float or text argument
//   }
//
// Field values come from JSON through FieldCodec<M>; references to objects and components are
// resolved by the loader once the whole tree exists (ContentContext::later...).

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <variant>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include "platform/content/Asset.h"
#include "platform/content/ContentJson.h"
#include "platform/core/Object.h"

namespace cl {

class Engine;
class TypeRegistry;

// A colour: JSON "#RRGGBB", "#RRGGBBAA" or [r, g, b(, a)] in 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

// What a field parser may ask of the loader that is filling it.
class ContentContext {
public:
    virtual ~ContentContext() = default;
    // Reports a problem at the value being read (the loader knows its file and JSON pointer).
    virtual void error(const std::string& message) = 0;
    // Resolve an object path once the whole tree exists; done(none) is never called for a
    // path that does not resolve: that is reported as an error instead.
    virtual void laterObject(const std::string& path, std::function<void(SceneObject)> done) = 0;
    // The same for a component of the named type (or derived from it) on the object at path.
    virtual void laterComponent(const std::string& path, std::string_view typeName,
                                std::function<bool(Component*)> accepts,
                                std::function<void(Component*)> done) = 0;
    // Whether a template of that name exists (a loader without a content folder says yes).
    virtual bool templateExists(const std::string& name) const { return true; }
    // The component types that event calls may name; none: no call can be bound.
    virtual const TypeRegistry* registry() const { return nullptr; }
};

// --- field codecs -----------------------------------------------------------------------------

template <class M, class = void>
struct FieldCodec;  // no codec: the field type is not supported (compile error)

#define CL_SIMPLE_CODEC(Type, Label)                                                   \
    template <>                                                                        \
    struct FieldCodec<Type> {                                                          \
        static constexpr std::string_view label = Label;                               \
        static bool read(Type& out, const Json& j, ContentContext& ctx);               \
        static void remap(Type&, const CloneMap&) {}                                   \
    };
CL_SIMPLE_CODEC(int, "int")
CL_SIMPLE_CODEC(float, "float")
CL_SIMPLE_CODEC(double, "float")
CL_SIMPLE_CODEC(bool, "bool")
CL_SIMPLE_CODEC(std::string, "text")
CL_SIMPLE_CODEC(glm::vec2, "vector2")
CL_SIMPLE_CODEC(glm::vec3, "vector3")
CL_SIMPLE_CODEC(glm::vec4, "vector4")
CL_SIMPLE_CODEC(glm::quat, "rotation")  // [x, y, z] degrees, or {"x":..,"y":..,"z":..,"w":..}
CL_SIMPLE_CODEC(Color, "colour")
#undef CL_SIMPLE_CODEC

template <AssetKind K>
struct FieldCodec<Asset<K>> {
    static constexpr std::string_view label = "asset";
    static bool read(Asset<K>& out, const Json& j, ContentContext& ctx) {
        if (j.is_null()) {
            out.name.clear();
            return true;
        }
        std::string want = std::string(assetPrefix(K)) + ":";
        if (!j.is_string() || j.get_ref<const std::string&>().rfind(want, 0) != 0 ||
            j.get_ref<const std::string&>().size() == want.size()) {
            ctx.error("expected an asset name \"" + want + "NAME\"");
            return false;
        }
        out.name = j.get<std::string>().substr(want.size());
        return true;
    }
    static void remap(Asset<K>&, const CloneMap&) {}
};

template <>
struct FieldCodec<SceneObject> {
    static constexpr std::string_view label = "object";
    static bool read(SceneObject& out, const Json& j, ContentContext& ctx);
    static void remap(SceneObject& v, const CloneMap& m) { v = m.map(v); }
};

template <class U>
struct FieldCodec<Ref<U>> {
    static constexpr std::string_view label = "component";
    static bool read(Ref<U>& out, const Json& j, ContentContext& ctx) {
        if (j.is_null()) {
            out = nullptr;
            return true;
        }
        if (!j.is_string()) {
            ctx.error("expected a component reference (an object path)");
            return false;
        }
        Ref<U>* slot = &out;
        ctx.laterComponent(
            j.get<std::string>(), U::kTypeName,
            [](Component* c) { return dynamic_cast<U*>(c) != nullptr; },
            [slot](Component* c) { *slot = dynamic_cast<U*>(c); });
        return true;
    }
    static void remap(Ref<U>& v, const CloneMap& m) { v.remap(m); }
};

template <class E>
struct FieldCodec<std::vector<E>> {
    static constexpr std::string_view label = "list";
    static bool read(std::vector<E>& out, const Json& j, ContentContext& ctx) {
        if (!j.is_array()) {
            ctx.error("expected a list");
            return false;
        }
        // Sized before any element is read, so deferred references keep valid addresses.
        out.assign(j.size(), E{});
        bool ok = true;
        for (std::size_t i = 0; i < j.size(); ++i) ok = FieldCodec<E>::read(out[i], j[i], ctx) && ok;
        return ok;
    }
    static void remap(std::vector<E>& v, const CloneMap& m) {
        for (auto& e : v) FieldCodec<E>::remap(e, m);
    }
};

// --- records (plain structs nested in fields, such as a level entry) ---------------------------

struct FieldInfo {
    std::string name;
    std::string_view label;
    std::function<bool(void* owner, const Json&, ContentContext&)> read;
    std::function<void(void* owner, const CloneMap&)> remap;
};

struct RecordInfo {
    std::string name;
    std::vector<FieldInfo> fields;
    const FieldInfo* field(std::string_view n) const;
};

// Reads every known key of a JSON object into a record's fields; unknown keys are errors.
bool readRecordFields(const RecordInfo& info, void* owner, const Json& j, ContentContext& ctx);

class TypeRegistry;

template <class T, class Self>
class FieldsBuilder {
public:
    template <class M>
    Self& field(std::string name, M T::*member) {
        if (reserved(name))
            throw std::logic_error("field name '" + name + "' is taken by the content format itself");
        FieldInfo f;
        f.name = std::move(name);
        f.label = FieldCodec<M>::label;
        f.read = [member](void* owner, const Json& j, ContentContext& ctx) {
            return FieldCodec<M>::read(static_cast<T*>(owner)->*member, j, ctx);
        };
        f.remap = [member](void* owner, const CloneMap& m) {
            FieldCodec<M>::remap(static_cast<T*>(owner)->*member, m);
        };
        fields().push_back(std::move(f));
        return static_cast<Self&>(*this);
    }

protected:
    virtual std::vector<FieldInfo>& fields() = 0;
    virtual bool reserved(const std::string&) const { return false; }
    ~FieldsBuilder() = default;
};

template <class R>
class RecordBuilder : public FieldsBuilder<R, RecordBuilder<R>> {
public:
    explicit RecordBuilder(RecordInfo& info) : info_(info) {}

protected:
    std::vector<FieldInfo>& fields() override { return info_.fields; }

private:
    RecordInfo& info_;
};

// Records register by C++ type, for the whole process (a record reads the same in every game);
// FieldCodec<R> then works for every field of type R.
const RecordInfo* findRecord(std::type_index type);
RecordInfo& addRecord(std::type_index type, std::string name);

template <class R>
RecordBuilder<R> registerRecord(std::string name) {
    return RecordBuilder<R>(addRecord(std::type_index(typeid(R)), std::move(name)));
}

template <class R>
struct IsAsset : std::false_type {};
template <AssetKind K>
struct IsAsset<Asset<K>> : std::true_type {};

template <class R>
struct FieldCodec<R, std::enable_if_t<std::is_class_v<R> && std::is_aggregate_v<R> &&
                                      !std::is_same_v<R, Color> && !IsAsset<R>::value>> {
    static constexpr std::string_view label = "record";
    static bool read(R& out, const Json& j, ContentContext& ctx) {
        const RecordInfo* info = findRecord(std::type_index(typeid(R)));
        if (!info) {
            ctx.error("record type is not registered");
            return false;
        }
        return readRecordFields(*info, &out, j, ctx);
    }
    static void remap(R& v, const CloneMap& m) {
        if (const RecordInfo* info = findRecord(std::type_index(typeid(R))))
            for (auto& f : info->fields) f.remap(&v, m);
    }
};

// --- component types -------------------------------------------------------------------------

using OpArg = std::variant<std::monostate, int, bool, float, std::string>;
enum class OpArgKind { None, Int, Bool, Float, Text };
std::string_view opArgKindName(OpArgKind k);

struct OpInfo {
    std::string name;
    OpArgKind arg = OpArgKind::None;
    std::function<void(Component&, const OpArg&)> call;
};

struct TypeInfo {
    std::string name;
    std::type_index cls = typeid(void);  // the C++ class registered under the name
    std::function<std::unique_ptr<Component>()> create;
    std::function<bool(const Component&)> isInstance;
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;
    const FieldInfo* field(std::string_view n) const;
    const OpInfo* op(std::string_view n) const;
};

template <class T>
class TypeBuilder : public FieldsBuilder<T, TypeBuilder<T>> {
public:
    TypeBuilder(TypeInfo& info, const TypeRegistry& registry) : info_(info), registry_(registry) {}

    TypeBuilder& op(std::string name, void (T::*fn)()) {
        return add(std::move(name), OpArgKind::None,
                   [fn](Component& c, const OpArg&) { (static_cast<T&>(c).*fn)(); });
    }
    TypeBuilder& op(std::string name, void (T::*fn)(int)) {
        return add(std::move(name), OpArgKind::Int,
                   [fn](Component& c, const OpArg& a) { (static_cast<T&>(c).*fn)(std::get<int>(a)); });
    }
    TypeBuilder& op(std::string name, void (T::*fn)(bool)) {
        return add(std::move(name), OpArgKind::Bool,
                   [fn](Component& c, const OpArg& a) { (static_cast<T&>(c).*fn)(std::get<bool>(a)); });
    }
    TypeBuilder& op(std::string name, void (T::*fn)(float)) {
        return add(std::move(name), OpArgKind::Float,
                   [fn](Component& c, const OpArg& a) { (static_cast<T&>(c).*fn)(std::get<float>(a)); });
    }
    TypeBuilder& op(std::string name, void (T::*fn)(const std::string&)) {
        return add(std::move(name), OpArgKind::Text, [fn](Component& c, const OpArg& a) {
            (static_cast<T&>(c).*fn)(std::get<std::string>(a));
        });
    }
    // Fields and operations of a registered base class apply to this type too.
    template <class Base>
    TypeBuilder& inherits(std::string_view baseName);

protected:
    std::vector<FieldInfo>& fields() override { return info_.fields; }
    // A component's "type" and "enabled" keys belong to the file format.
    bool reserved(const std::string& n) const override { return n == "type" || n == "enabled"; }

private:
    TypeBuilder& add(std::string name, OpArgKind kind, std::function<void(Component&, const OpArg&)> call) {
        info_.ops.push_back(OpInfo{std::move(name), kind, std::move(call)});
        return *this;
    }
    TypeInfo& info_;
    const TypeRegistry& registry_;
};

// The types one game's content may name: a service of its engine (typeRegistry(engine)), or a
// registry of its own for content read without a game (the content check).
class TypeRegistry {
public:
    template <class T>
    TypeBuilder<T> add(std::string name) {
        TypeInfo& info = addType(std::move(name), typeid(T));
        info.create = [] { return std::make_unique<T>(); };
        info.isInstance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
        return TypeBuilder<T>(info, *this);
    }
    const TypeInfo* find(std::string_view name) const;
    std::vector<std::string> names() const;

    // Rewrites the registered reference fields of a copied component (template copies).
    void remapFields(Component& c, const CloneMap& map) const;

private:
    // Registering a name again for the same class replaces its record (fixtures set their types up
    // again for every test); the same name for another class is a mistake and throws.
    TypeInfo& addType(std::string name, std::type_index cls);
    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> types_;
    std::vector<std::unique_ptr<TypeInfo>> retired_;
};

// The engine's registry, made empty on first use.
TypeRegistry& typeRegistry(Engine& engine);
std::shared_ptr<TypeRegistry> sharedTypeRegistry(Engine& engine);

template <class T>
template <class Base>
TypeBuilder<T>& TypeBuilder<T>::inherits(std::string_view baseName) {
    static_assert(std::is_base_of_v<Base, T>);
    if (const TypeInfo* base = registry_.find(baseName)) {
        info_.fields.insert(info_.fields.end(), base->fields.begin(), base->fields.end());
        info_.ops.insert(info_.ops.end(), base->ops.begin(), base->ops.end());
    }
    return *this;
}

}  // namespace cl

/*
 * Checks the tables through which content sets fields and calls operations by name. A class is
 * registered with its fields and operations and looked up by name; each JSON value then goes
 * through the reader of its field, which returns false and leaves a message in the context when
 * the value does not fit. The same registered fields also tell the engine which references to
 * redirect when a template is copied.
 */
#include <gtest/gtest.h>

#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"
#include "support/ImmediateContent.h"

namespace cl {
namespace {

struct Entry {
    std::string label;
    SceneObject start;
    bool flag = false;
};

class Sample : public Behaviour {
    CL_COMPONENT(Sample)
public:
    int count = 0;
    float speed = 0;
    std::string text;
    glm::vec3 offset{0};
    glm::quat turn{1, 0, 0, 0};
    Color tint;
    AudioClip click;
    SceneObject panel;
    Ref<Sample> peer;
    std::vector<Entry> entries;
    int lastArg = -1;
    void Set(int v) { lastArg = v; }
};

TEST(TypeRegistry, FillsEveryKindOfFieldAndCallsOperationsByName) {
    // Records are registered without naming a TypeRegistry; the "entries" array below is read
    // through this registration.
    registerRecord<Entry>("Entry").field("label", &Entry::label).field("start", &Entry::start).field("flag", &Entry::flag);
    TypeRegistry r;
    r.add<Sample>("Sample")
        .field("count", &Sample::count).field("speed", &Sample::speed).field("text", &Sample::text)
        .field("offset", &Sample::offset).field("turn", &Sample::turn).field("tint", &Sample::tint)
        .field("click", &Sample::click).field("panel", &Sample::panel).field("peer", &Sample::peer)
        .field("entries", &Sample::entries)
        .op("Set", &Sample::Set);

    Engine engine;
    SceneObject panel = engine.createObject("Panel");
    SceneObject other = engine.createObject("Other");
    auto* target = other.addComponent<Sample>();
    auto* s = engine.createObject("S").addComponent<Sample>();
    const TypeInfo* info = r.find("Sample");
    ASSERT_NE(info, nullptr);
    // Paths such as "/Panel" are resolved among this engine's objects, so Panel and Other are made
    // before any value is read.
    test::ImmediateContext ctx(&engine);
    Json j = Json::parse(R"({"count": 3, "speed": 2.5, "text": "hi", "offset": [1, 2, 3],
        "turn": [0, 90, 0], "tint": "#FF000080", "click": "audio:click", "panel": "/Panel",
        "peer": "/Other", "entries": [{"label": "L1", "start": "/Panel", "flag": true}]})");
    // The result of field(k) is used directly, so a key added to the JSON needs its field
    // registered above.
    for (auto& [k, v] : j.items()) ASSERT_TRUE(info->field(k)->read(s, v, ctx)) << k;
    EXPECT_TRUE(ctx.errors.empty());
    EXPECT_EQ(s->count, 3);
    EXPECT_FLOAT_EQ(s->speed, 2.5f);
    EXPECT_EQ(s->text, "hi");
    EXPECT_EQ(s->offset, glm::vec3(1, 2, 3));
    // The three numbers are angles in degrees: a quarter turn about y carries +z onto +x.
    // Comparing a turned vector avoids the sign of the quaternion, since q and -q are the same
    // rotation.
    EXPECT_NEAR(glm::distance(s->turn * glm::vec3(0, 0, 1), glm::vec3(1, 0, 0)), 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(s->tint.r, 1.0f);
    // The last two hex digits are alpha: 80 is 128, so about 0.502.
    EXPECT_NEAR(s->tint.a, 128 / 255.0f, 1e-6f);
    EXPECT_EQ(s->click.name, "click");
    EXPECT_EQ(s->panel, panel);
    // The path names an object, but the reference ends up at the Sample component on it.
    EXPECT_EQ(s->peer.get(), target);
    ASSERT_EQ(s->entries.size(), 1u);
    EXPECT_EQ(s->entries[0].start, panel);
    EXPECT_TRUE(s->entries[0].flag);

    info->op("Set")->call(*s, OpArg{42});
    EXPECT_EQ(s->lastArg, 42);
    EXPECT_EQ(info->op("Set")->arg, OpArgKind::Int);
}

class Impostor : public Behaviour {
    CL_COMPONENT(Impostor)
};

// A second class under a name already taken would make every scene that names it build the wrong
// component; registering the same class again (fixtures do, per test) stays allowed.
TEST(TypeRegistry, ANameTakenByAnotherClassIsRefused) {
    TypeRegistry r;
    r.add<Sample>("SampleTaken").field("count", &Sample::count);
    EXPECT_THROW(r.add<Impostor>("SampleTaken"), std::logic_error);
    // The name is asked to build a component, and the cast shows which class it stands for after
    // the refusal.
    auto made = r.find("SampleTaken")->create();
    EXPECT_NE(dynamic_cast<Sample*>(made.get()), nullptr) << "the first registration stands";
    EXPECT_NE(r.find("SampleTaken")->field("count"), nullptr);
    EXPECT_NO_THROW(r.add<Sample>("SampleTaken"));
}

// A type one game registers (a test's fixture type, say) is unknown to another game's content.
TEST(TypeRegistry, EachGameHasItsOwnTypes) {
    Engine a, b;
    typeRegistry(a).add<Sample>("Sample");
    // One engine keeps one registry; a fresh one per call would lose the type just added.
    EXPECT_EQ(&typeRegistry(a), &typeRegistry(a));
    EXPECT_NE(typeRegistry(a).find("Sample"), nullptr);
    EXPECT_EQ(typeRegistry(b).find("Sample"), nullptr);
}

TEST(TypeRegistry, WrongValuesAreReportedNotGuessed) {
    registerRecord<Entry>("Entry").field("label", &Entry::label);
    Engine engine;
    test::ImmediateContext ctx(&engine);
    int i = 0;
    float f = 0;
    AudioClip clip;
    Entry e;
    EXPECT_FALSE(FieldCodec<int>::read(i, Json::parse("2.5"), ctx));
    // Whole, but above 2147483647, the largest 32-bit int, so it is refused and not wrapped.
    EXPECT_FALSE(FieldCodec<int>::read(i, Json::parse("3000000000"), ctx));
    EXPECT_FALSE(FieldCodec<float>::read(f, Json::parse("\"fast\""), ctx));
    // The prefix must match the kind of asset the field holds.
    EXPECT_FALSE(FieldCodec<AudioClip>::read(clip, Json::parse("\"sprite:coin\""), ctx));
    EXPECT_FALSE(FieldCodec<Entry>::read(e, Json::parse(R"({"lable": "x"})"), ctx));
    // One message per failed read, in order, so the last belongs to the misspelt key.
    EXPECT_EQ(ctx.errors.size(), 5u);
    EXPECT_EQ(ctx.errors.back(), "unknown field 'lable' of Entry");
}

TEST(TypeRegistry, TemplateCopiesPointRegisteredReferencesAtTheCopy) {
    Engine engine;
    typeRegistry(engine).add<Sample>("Sample").field("panel", &Sample::panel).field("peer", &Sample::peer);
    // Sample does not override remapReferences, so its references are redirected only through this
    // hook; it has to be set before instantiate.
    engine.setCloneRemapper([&engine](Component& c, const CloneMap& m) { typeRegistry(engine).remapFields(c, m); });
    SceneObject tpl = engine.createObject("Bus");
    SceneObject door = engine.createObject("Door", tpl);
    auto* s = tpl.addComponent<Sample>();
    s->panel = door;
    s->peer = door.addComponent<Sample>();
    SceneObject copy = engine.instantiate(tpl);
    auto* cs = copy.getComponent<Sample>();
    // The copied door, not the template's.
    EXPECT_EQ(cs->panel, copy.child(0));
    EXPECT_EQ(cs->peer.get(), copy.child(0).getComponent<Sample>());
}

}  // namespace
}  // namespace cl

// Scenes and templates written only as files: loading by name and index, template copies with
// overrides, bound events, the checker's messages, and broken files refused without a crash.
#include <gtest/gtest.h>

#include "setup/GameSetup.h"

#include <chrono>
#include <map>
#include <thread>
#include <sstream>

#include "platform/content/ContentLibrary.h"
#include "platform/content/Event.h"
#include "platform/core/Engine.h"
#include "platform/core/HeadlessDriver.h"
#include "platform/core/Log.h"
#include "support/TempDir.h"

namespace cl {
namespace {

namespace fs = std::filesystem;

// Shared by the test components, which write down their start steps and calls in the order they
// happen. It outlives each test, so the fixture empties it before the next one.
std::vector<std::string> journal;

// Has one field of each kind the loader must fill: a whole number, a text, an object, a component
// on another object and a float. Its two start steps go into the journal with the object's path.
class Door : public Behaviour {
    CL_COMPONENT(Door)
public:
    int Number = 0;
    std::string Label;
    SceneObject Panel;
    Ref<Door> Peer;
    float Speed = 0;

protected:
    void awake() override { journal.push_back("awake " + object().path()); }
    void start() override { journal.push_back("start " + object().path()); }
};

// Carries an event whose calls are bound in the scene file.
class TestButton : public Behaviour {
    CL_COMPONENT(TestButton)
public:
    Event onClick;
};

// The receiving end of the button's event: one operation with an argument and one without. It also
// holds a template by name, for copying at run time.
class Counter : public Behaviour {
    CL_COMPONENT(Counter)
public:
    // Starts at -1, a value no scene here passes, so a 7 can have come just from the bound call.
    int last = -1;
    TemplateRef Spawn;
    void Add(int v) {
        last = v;
        journal.push_back("Add " + std::to_string(v));
    }
    void Ping() { journal.push_back("Ping"); }
};

// Ties the names written in the JSON to members. A field or operation not listed here is refused
// by the loader as unknown, even if the class has it.
void registerTestTypes(TypeRegistry& r) {
    r.add<Door>("Door")
        .field("Number", &Door::Number)
        .field("Label", &Door::Label)
        .field("Panel", &Door::Panel)
        .field("Peer", &Door::Peer)
        .field("Speed", &Door::Speed);
    r.add<TestButton>("TestButton").field("onClick", &TestButton::onClick);
    // Operations are named in a scene as "Counter.Add". The argument's type comes from the method
    // itself, so a text given to Add is refused with "takes an int".
    r.add<Counter>("Counter").field("Spawn", &Counter::Spawn).op("Add", &Counter::Add).op("Ping", &Counter::Ping);
}

// The same types without an engine, for the library and the checker when they are used on their
// own.
std::shared_ptr<const TypeRegistry> testTypes() {
    auto r = std::make_shared<TypeRegistry>();
    registerTestTypes(*r);
    return r;
}

// The content folder on an engine that knows the test types.
void installTestContent(Engine& engine, const fs::path& dir) {
    // The types go in before the content, so that they are known by the time a scene is read.
    registerTestTypes(typeRegistry(engine));
    installContent(engine, dir);
}

void writeTree(const fs::path& root, const std::map<std::string, std::string>& files) {
    for (auto& [name, text] : files) {
        // Names may hold folders, such as "templates/stop.json", so the parent folder is made
        // before the file.
        fs::create_directories((root / name).parent_path());
        test::writeFile(root / name, text);
    }
}

// "Sign" has no leading slash and is looked for inside the copy. The two children called "Seat"
// are there so that a scene must write "Seat[1]" to reach the second.
const char* kStop = R"({
    // A stop: written once, placed many times.
    "name": "Stop", "tag": "BusStop",
    "components": [{"type": "Door", "Number": 1, "Label": "stop", "Panel": "Sign"}],
    "children": [{"name": "Sign", "position": [0, 2, 0]}, {"name": "Seat"}, {"name": "Seat"}]
})";

// Uses the template in three ways: as it is, with its number, a seat and the sign changed, and
// without a name but with a child of its own. The counter is disabled, and the button calls it
// twice.
const char* kTown = R"({
  "objects": [
    {"name": "Road", "children": [
      {"name": "Stop1", "template": "stop"},
      {"name": "Stop2", "template": "stop", "position": [10, 0, 0],
       "components": [{"type": "Door", "Number": 2}],
       "children": [{"name": "Sign", "shown": false}, {"name": "Seat[1]", "tag": "Second"}]},
      {"template": "stop", "rotation": [0, 90, 0],
       "components": [{"type": "Door", "Label": "third", "Peer": "/Road/Stop1"}],
       "children": [{"name": "Bench"}]}
    ]},
    {"name": "Counter", "components": [{"type": "Counter", "Spawn": "stop", "enabled": false}]},
    {"name": "Button", "components": [{"type": "TestButton", "onClick": [
        {"target": "/Counter", "call": "Counter.Add", "arg": 7},
        {"target": "/Counter", "call": "Counter.Ping"}]}]}
  ]
})";

// Frames until the load is done; the loader thread runs in real time, not in frame time.
bool stepUntilDone(HeadlessDriver& driver, const AsyncOperation& op) {
    // The limit is in real time, so a load that hangs gives a failed test after 10 s and not an
    // endless one.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!op.isDone() && std::chrono::steady_clock::now() < end) {
        // Progress must not go past 0.9 until the operation is done; the last part is kept for
        // when the scene is in place.
        EXPECT_LE(op.progress(), 0.9f);
        driver.step(1);
        // Gives the loader thread real time to work; without it the loop would race through
        // frames.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return op.isDone();
}

// Writes a small content folder of two scenes and one template for each test. googletest makes a
// new fixture object per test, so files that one test adds are not seen by another.
class ContentLoader : public ::testing::Test {
protected:
    void SetUp() override {
        journal.clear();
        // The order of the list gives the scenes their numbers: Boot is 0 and Town is 1.
        writeTree(dir.path(), {{"build.json", R"({"scenes": ["Boot", "Town"]})"},
                               {"scenes/Boot.json", R"({"objects": [{"name": "BootRoot"}]})"},
                               {"scenes/Town.json", kTown},
                               {"templates/stop.json", kStop}});
    }
    test::TempDir dir;
};

TEST_F(ContentLoader, SceneFileLoadsByNameAndIndexWithTemplateCopiesAndOverrides) {
    Engine engine;
    HeadlessDriver driver(engine);
    installTestContent(engine, dir.path());
    ASSERT_EQ(engine.scenes().buildList(), (std::vector<std::string>{"Boot", "Town"}));

    ASSERT_TRUE(engine.scenes().load(0));
    // The objects are looked for after a frame has run, not straight after load, whose result just
    // says that the request was accepted.
    driver.step(1);
    EXPECT_TRUE(engine.find("/BootRoot").alive());

    ASSERT_TRUE(engine.scenes().load("Town"));
    driver.step(1);
    EXPECT_EQ(engine.scenes().activeBuildIndex(), 1);
    // Loading a scene replaces the one before it, so the objects of Boot are gone.
    EXPECT_FALSE(engine.find("/BootRoot").alive());

    SceneObject road = engine.find("/Road");
    ASSERT_TRUE(road.alive());
    ASSERT_EQ(road.childCount(), 3);
    SceneObject s1 = road.child(0), s2 = road.child(1), s3 = road.child(2);
    EXPECT_EQ(s1.name(), "Stop1");
    EXPECT_EQ(s3.name(), "Stop") << "a copy without a name keeps the template root's";
    EXPECT_EQ(s1.tag(), "BusStop");

    Door* d1 = s1.getComponent<Door>();
    Door* d2 = s2.getComponent<Door>();
    Door* d3 = s3.getComponent<Door>();
    // Stops the test here if a door is missing, since the lines below read through these pointers.
    ASSERT_TRUE(d1 && d2 && d3);
    EXPECT_EQ(s2.getComponents<Door>().size(), 1u) << "an override changes the template's component";
    EXPECT_EQ(d1->Number, 1);
    EXPECT_EQ(d2->Number, 2);
    EXPECT_EQ(d2->Label, "stop") << "fields not overridden keep the template's values";
    EXPECT_EQ(d3->Label, "third");
    // A path inside a template is relative to its copy's root.
    EXPECT_EQ(d1->Panel, s1.find("Sign"));
    // Both copies were written with the same text, "Sign", yet each points at its own child. Were
    // the path looked up from the scene's root, it would find neither.
    EXPECT_EQ(d2->Panel, s2.find("Sign"));
    // A leading slash means a path from the scene's root, even in an override. The field holds a
    // component, so the loader goes from the object at that path to its Door.
    EXPECT_EQ(d3->Peer.get(), d1);
    EXPECT_FALSE(d1->Peer.alive());

    EXPECT_EQ(s2.localPosition(), glm::vec3(10, 0, 0));
    // The scene changes just whether this sign is shown, so its position still comes from the
    // template.
    EXPECT_EQ(s2.find("Sign").localPosition(), glm::vec3(0, 2, 0));
    EXPECT_FALSE(s2.find("Sign").shownSelf());
    EXPECT_TRUE(s1.find("Sign").shownSelf());
    EXPECT_EQ(s2.find("Seat[1]").tag(), "Second");
    // Without a number the name means the first of the two seats, which the override of "Seat[1]"
    // must leave alone.
    EXPECT_EQ(s2.find("Seat").tag(), "Untagged");
    // Rotations are written in degrees: 90 about the y axis turns forward to +x. The comparison is
    // by distance, because the sine and cosine leave a small rounding error.
    EXPECT_NEAR(glm::distance(s3.forward(), glm::vec3(1, 0, 0)), 0.0f, 1e-5f);
    // A child whose name the template lacks is added: the sign, the two seats and the new bench
    // make four.
    EXPECT_EQ(s3.childCount(), 4);
    EXPECT_TRUE(s3.find("Bench").alive());

    // Every first start step of the scene before any second step.
    ASSERT_EQ(journal.size(), 6u);
    // rfind with position 0 looks just at the start of the text, so this asks whether the line
    // begins with the word.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(journal[static_cast<std::size_t>(i)].rfind("awake", 0), 0u) << journal[i];
    for (int i = 3; i < 6; ++i) EXPECT_EQ(journal[static_cast<std::size_t>(i)].rfind("start", 0), 0u) << journal[i];

    // The button's event runs its bound calls in order, with the written argument.
    journal.clear();
    auto* button = engine.find("/Button").getComponent<TestButton>();
    auto* counter = engine.find("/Counter").getComponent<Counter>();
    ASSERT_TRUE(button && counter);
    // Being disabled does not keep a component from taking bound calls, as the invoke below shows.
    EXPECT_FALSE(counter->enabled());
    button->onClick.invoke();
    EXPECT_EQ(counter->last, 7);
    EXPECT_EQ(journal, (std::vector<std::string>{"Add 7", "Ping"}));
}

// Settings read from a scene without making all of it: the one type's components with their
// overrides, nothing else, and a blueprint that never builds (its references were left unresolved).
TEST_F(ContentLoader, OneTypeOfComponentPreparesAloneAndNeverBuilds) {
    // No engine is involved: the library reads the files and prepares a blueprint by itself.
    ContentLibrary lib(dir.path(), testTypes());
    std::vector<ContentProblem> problems;
    auto bp = lib.prepareSceneComponents("Town", "Door", problems);
    ASSERT_TRUE(bp) << (problems.empty() ? "" : problems.front().text());
    std::vector<std::pair<int, std::string>> doors;
    for (const BlueprintNode& node : bp->nodes)
        for (const auto& c : node.components) {
            auto* door = dynamic_cast<const Door*>(c.get());
            // This also proves the filter: a Counter or TestButton from the same scene would fail
            // the cast.
            ASSERT_TRUE(door) << node.name << " has a component that is not a Door";
            doors.emplace_back(door->Number, door->Label);
        }
    // In the order of the scene file, with overrides already applied: the second has its own
    // number and the template's label, the third its own label and the template's number.
    EXPECT_EQ(doors, (std::vector<std::pair<int, std::string>>{{1, "stop"}, {2, "stop"}, {1, "third"}}));
    Engine engine;
    // Building gives back no objects and leaves the engine empty, so this blueprint is good for
    // reading values and nothing more.
    EXPECT_TRUE(lib.build(engine, *bp).empty());
    EXPECT_FALSE(engine.find("/Road").alive());
}

TEST_F(ContentLoader, TemplatesCopiedAtRunTimeKeepTheirReferencesInside) {
    Engine engine;
    HeadlessDriver driver(engine);
    installTestContent(engine, dir.path());
    ASSERT_TRUE(engine.scenes().load("Town"));
    driver.step(1);
    auto* counter = engine.find("/Counter").getComponent<Counter>();
    ASSERT_EQ(counter->Spawn.name, "stop");

    SceneObject road = engine.find("/Road");
    // Copies the template by the name the scene file put in the field, and hangs the copy under
    // the road.
    SceneObject copy = counter->Spawn.instantiate(engine, road);
    ASSERT_TRUE(copy.alive());
    EXPECT_EQ(copy.parent(), road);
    EXPECT_EQ(copy.getComponent<Door>()->Panel, copy.find("Sign"));

    // glm takes w first, so 1, 0, 0, 0 is no turn at all.
    SceneObject placed = content(engine).instantiate(engine, "stop", glm::vec3(5, 0, 5), glm::quat(1, 0, 0, 0));
    EXPECT_EQ(placed.position(), glm::vec3(5, 0, 5));

    // A copy of a copy made by the engine points at its own sign too.
    SceneObject again = engine.instantiate(copy);
    // Here the engine copies a live object, not a template. The reference must be moved over to
    // the new sign, or two objects would share one.
    EXPECT_EQ(again.getComponent<Door>()->Panel, again.find("Sign"));

    // The failure below is expected, so its message is kept off the output. It is still recorded,
    // which is what contains reads. The setting is switched back at the end, as it would otherwise
    // carry on into later tests.
    log::setEcho(false);
    EXPECT_FALSE(content(engine).instantiate(engine, "nothing-here").alive());
    EXPECT_TRUE(log::contains("cannot copy template 'nothing-here'"));
    log::setEcho(true);
}

// An override of the k-th component of a type changes the template's k-th, not its first; ".." in a
// reference steps up out of a nested template's copy, and steps, never stays.
TEST_F(ContentLoader, OverridesPickTheirOwnComponentAndDotDotStepsUp) {
    // The first override of P is empty and just takes the place of the first door, so that the one
    // with 5 falls to the second. The plate has a seat of its own beside its door, so a wrong step
    // in "../Seat" would still find an object, but not the right one.
    writeTree(dir.path(), {{"templates/pair.json", R"({"name": "Pair",
        "components": [{"type": "Door", "Number": 1}, {"type": "Door", "Number": 2}],
        "children": [{"name": "Seat"}, {"name": "Plate", "template": "plate"}]})"},
                           {"templates/plate.json", R"({"name": "Plate",
        "components": [{"type": "Door", "Panel": "../Seat", "Label": "plate"}],
        "children": [{"name": "Seat"}]})"},
                           {"scenes/Pairs.json", R"({"objects": [
        {"name": "P", "template": "pair", "components": [{"type": "Door"}, {"type": "Door", "Number": 5}]}]})"}});
    Engine engine;
    HeadlessDriver driver(engine);
    installTestContent(engine, dir.path());
    // This scene is not in the build list; a file in the scenes folder is enough to load it by
    // name.
    ASSERT_TRUE(engine.scenes().load("Pairs"));
    driver.step(1);

    SceneObject p = engine.find("/P");
    ASSERT_TRUE(p.alive());
    auto doors = p.getComponents<Door>();
    ASSERT_EQ(doors.size(), 2u) << "overrides change the template's components, they add none";
    EXPECT_EQ(doors[0]->Number, 1) << "the first door keeps its value";
    EXPECT_EQ(doors[1]->Number, 5) << "the second override reaches the second door";

    Door* plate = p.find("Plate").getComponent<Door>();
    ASSERT_TRUE(plate);
    EXPECT_EQ(plate->Label, "plate");
    EXPECT_EQ(plate->Panel, p.find("Seat")) << "../Seat is the pair's seat, not the plate's own";
    // Both seats exist, so checking that the reference is alive would not tell them apart.
    EXPECT_NE(plate->Panel, p.find("Plate/Seat"));
}

TEST_F(ContentLoader, AsyncLoadReadsOffTheFrameAndABrokenSceneLeavesTheCurrentOneRunning) {
    Engine engine;
    HeadlessDriver driver(engine);
    installTestContent(engine, dir.path());
    // With waiting switched off, frames go on while the loader thread works, so the test has to
    // step until the operation says it is done.
    engine.scenes().setWaitForPreparation(false);
    ASSERT_TRUE(engine.scenes().load("Boot"));
    driver.step(1);

    auto op = engine.scenes().loadAsync(1);
    // Must hold before the result is read: failed and the final progress are settled once the load
    // has ended.
    ASSERT_TRUE(stepUntilDone(driver, *op));
    EXPECT_FALSE(op->failed());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_TRUE(engine.find("/Road/Stop2").alive());

    // Written after the content was installed and still found, since the loader goes to the file
    // when the scene is asked for.
    test::writeFile(dir / "scenes/Broken.json",
                    R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})");
    log::setEcho(false);
    // Empties the record first, so that the messages looked for below can come just from this
    // load.
    log::clearRecent();
    auto bad = engine.scenes().loadAsync("Broken");
    // A failed load is done as well, so waiting on isDone ends either way; failed tells the two
    // apart.
    ASSERT_TRUE(stepUntilDone(driver, *bad));
    EXPECT_TRUE(bad->failed());
    // The broken scene is turned down while it is prepared, before anything of Town is taken away.
    EXPECT_TRUE(engine.find("/Road/Stop2").alive());
    EXPECT_TRUE(log::contains("scenes/Broken.json:/objects/0/components/0/type: unknown component type 'Nope'"));
    EXPECT_TRUE(log::contains("cannot load scene 'Broken'"));
    // A scene name that climbs out of its folder is refused at once, although a file does lie at
    // the end of that path.
    EXPECT_FALSE(engine.scenes().load("../scenes/Town"));
    log::setEcho(true);
}

TEST_F(ContentLoader, CheckerPrintsEveryProblemWithFileAndPointer) {
    test::TempDir bad;
    writeTree(bad.path(), {{"build.json", R"({"scenes": ["Menu"]})"},
                           {"scenes/Menu.json", R"({"objects": [
        {"name": "A", "components": [{"type": "Nope"}]},
        {"name": "B", "components": [{"type": "Door", "Panel": "/Missing"}]},
        {"name": "C", "components": [{"type": "TestButton",
            "onClick": [{"target": "/D", "call": "Counter.Fly"}]}]},
        {"name": "D", "components": [{"type": "Counter"}]}]})"}});
    std::ostringstream out;
    // The result is 1 for content with problems, however many there are: three here. It is 0 when
    // there are none.
    EXPECT_EQ(checkContent(bad.path(), testTypes(), out), 1);
    // The order is not that of the objects: the unknown operation on object 2 comes before the
    // missing object named by object 1. A scene's types and operations are reported ahead of its
    // references between objects.
    EXPECT_EQ(out.str(),
              "scenes/Menu.json:/objects/0/components/0/type: unknown component type 'Nope'\n"
              "scenes/Menu.json:/objects/2/components/0/onClick: call 0: Counter has no operation 'Fly'\n"
              "scenes/Menu.json:/objects/1/components/0/Panel: no object at '/Missing'\n"
              "1 scenes, 0 templates: 3 problems\n");

    std::ostringstream good;
    // The fixture's own folder is the good example, and even then the summary line is printed.
    EXPECT_EQ(checkContent(dir.path(), testTypes(), good), 0) << good.str();
    EXPECT_EQ(good.str(), "2 scenes, 1 templates: 0 problems\n");
}

// Each broken file gives its message; none crashes or hangs.
TEST_F(ContentLoader, BrokenFilesAreRefusedWithTheirReason) {
    // Objects nested 200 deep, well over the limit of 64, as valid JSON: each opening in the first
    // loop is closed in the second.
    std::string deep;
    for (int i = 0; i < 200; ++i) deep += R"({"name": "n", "children": [)";
    deep += "{\"name\": \"leaf\"}";
    for (int i = 0; i < 200; ++i) deep += "]}";
    // A hundred thousand opened lists, none of them closed. A parser that calls itself for each
    // level could run out of stack on this, so it must end in a message and not in a crash.
    std::string deepArrays(100000, '[');

    // One broken folder per entry, with a piece of the message it must give. The case of too many
    // copies grows twentyfold per template: t1 makes 21 objects, t2 421, t3 8421 and t4 168421,
    // past the limit of 100000, though the files themselves are small.
    struct Case {
        const char* what;
        std::map<std::string, std::string> files;
        std::string expected;
    } cases[] = {
        {"wrong value type", {{"scenes/S.json", R"({"objects": [{"name": "A", "components": [{"type": "Door", "Number": "two"}]}]})"}},
         "scenes/S.json:/objects/0/components/0/Number: expected an integer"},
        {"unknown field", {{"scenes/S.json", R"({"objects": [{"name": "A", "components": [{"type": "Door", "Numbr": 2}]}]})"}},
         "scenes/S.json:/objects/0/components/0/Numbr: unknown field 'Numbr' of Door"},
        {"huge number", {{"scenes/S.json", R"({"objects": [{"name": "A", "components": [{"type": "Door", "Speed": 1e300}]}]})"}},
         "scenes/S.json:/objects/0/components/0/Speed: number out of range"},
        {"huge position", {{"scenes/S.json", R"({"objects": [{"name": "A", "position": [1e39, 0, 0]}]})"}},
         "scenes/S.json:/objects/0/position: expected a 3D vector as a list of 3 numbers"},
        {"missing template", {{"scenes/S.json", R"({"objects": [{"name": "A", "template": "bench"}]})"}},
         "scenes/S.json:/objects/0/template: no template 'bench'"},
        {"template name leaving the folder", {{"scenes/S.json", R"({"objects": [{"name": "A", "template": "../build"}]})"}},
         "scenes/S.json:/objects/0/template: '../build' is not a template name"},
        {"template cycle",
         {{"scenes/S.json", R"({"objects": [{"name": "A", "template": "a"}]})"},
          {"templates/a.json", R"({"name": "A", "children": [{"name": "B", "template": "b"}]})"},
          {"templates/b.json", R"({"name": "B", "children": [{"template": "a"}]})"}},
         "templates/b.json:/children/0/template: template cycle: a -> b -> a"},
        {"copies beyond any scene's size",
         {{"scenes/S.json", R"({"objects": [{"name": "A", "template": "t4"}]})"},
          {"templates/t1.json", R"({"name": "x", "children": [{"name": "y"},{"name": "y"},{"name": "y"},{"name": "y"},{"name": "y"},{"name": "y"},{"name": "y"},{"name": "y"},{"name": "y"},{"name": "y"},{"name": "y"},{"name": "y"},{"name": "y"},{"name": "y"},{"name": "y"},{"name": "y"},{"name": "y"},{"name": "y"},{"name": "y"},{"name": "y"}]})"},
          {"templates/t2.json", R"({"name": "x", "children": [{"template": "t1"},{"template": "t1"},{"template": "t1"},{"template": "t1"},{"template": "t1"},{"template": "t1"},{"template": "t1"},{"template": "t1"},{"template": "t1"},{"template": "t1"},{"template": "t1"},{"template": "t1"},{"template": "t1"},{"template": "t1"},{"template": "t1"},{"template": "t1"},{"template": "t1"},{"template": "t1"},{"template": "t1"},{"template": "t1"}]})"},
          {"templates/t3.json", R"({"name": "x", "children": [{"template": "t2"},{"template": "t2"},{"template": "t2"},{"template": "t2"},{"template": "t2"},{"template": "t2"},{"template": "t2"},{"template": "t2"},{"template": "t2"},{"template": "t2"},{"template": "t2"},{"template": "t2"},{"template": "t2"},{"template": "t2"},{"template": "t2"},{"template": "t2"},{"template": "t2"},{"template": "t2"},{"template": "t2"},{"template": "t2"}]})"},
          {"templates/t4.json", R"({"name": "x", "children": [{"template": "t3"},{"template": "t3"},{"template": "t3"},{"template": "t3"},{"template": "t3"},{"template": "t3"},{"template": "t3"},{"template": "t3"},{"template": "t3"},{"template": "t3"},{"template": "t3"},{"template": "t3"},{"template": "t3"},{"template": "t3"},{"template": "t3"},{"template": "t3"},{"template": "t3"},{"template": "t3"},{"template": "t3"},{"template": "t3"}]})"}},
         "more than 100000 objects"},
        {"deep nesting", {{"scenes/S.json", "{\"objects\": [" + deep + "]}"}}, "objects nested more than 64 deep"},
        {"deep JSON arrays", {{"scenes/S.json", "{\"objects\": " + deepArrays}}, "scenes/S.json:: not valid JSON"},
        {"not JSON", {{"scenes/S.json", R"({"objects": [{"name": "A",}]})"}}, "scenes/S.json:: not valid JSON: parse error at line 1"},
        {"binding to an operation with another argument",
         {{"scenes/S.json", R"({"objects": [{"name": "C", "components": [{"type": "Counter"}, {"type": "TestButton",
            "onClick": [{"target": "/C", "call": "Counter.Add", "arg": "seven"}]}]}]})"}},
         "scenes/S.json:/objects/0/components/1/onClick: call 0: Counter.Add takes an int"},
        {"binding to an object without that component",
         {{"scenes/S.json", R"({"objects": [{"name": "C", "components": [{"type": "TestButton",
            "onClick": [{"target": "/C", "call": "Counter.Ping"}]}]}]})"}},
         "scenes/S.json:/objects/0/components/0/onClick: '/C' has no Counter component"},
        {"template field naming no template",
         {{"scenes/S.json", R"({"objects": [{"name": "C", "components": [{"type": "Counter", "Spawn": "ghost"}]}]})"}},
         "scenes/S.json:/objects/0/components/0/Spawn: no template 'ghost'"},
        {"override of a child that is not there",
         {{"scenes/S.json", R"({"objects": [{"template": "stop", "children": [{"name": "Seat[5]"}]}]})"}, {"templates/stop.json", kStop}},
         "scenes/S.json:/objects/0/children/0/name: no child 'Seat[5]' to override"},
        {"absolute path in a template checked where it is used",
         {{"scenes/S.json", R"({"objects": [{"template": "t"}]})"},
          {"templates/t.json", R"({"name": "T", "components": [{"type": "Door", "Panel": "/Nowhere"}]})"}},
         "templates/t.json:/components/0/Panel: no object at '/Nowhere' (in the copy of 't' at scenes/S.json:/objects/0/template)"},
        {"duplicate scene in the build list",
         {{"build.json", R"({"scenes": ["S", "S"]})"}, {"scenes/S.json", R"({"objects": []})"}},
         "build.json:/scenes/1: scene 'S' is already in the build list at index 0"},
        {"scene in the build list without a file",
         {{"build.json", R"({"scenes": ["S", "Gone"]})"}, {"scenes/S.json", R"({"objects": []})"}},
         "build.json:/scenes/1: scene 'Gone' has no file scenes/Gone.json"},
        {"unknown object key", {{"scenes/S.json", R"({"objects": [{"name": "A", "colour": 1}]})"}},
         "scenes/S.json:/objects/0/colour: unknown key 'colour'"},
        {"field key escaped in its pointer",
         {{"scenes/S.json", R"({"objects": [{"name": "A", "components": [{"type": "Counter", "a/b~c": 1}]}]})"}},
         "scenes/S.json:/objects/0/components/0/a~1b~0c: unknown field 'a/b~c' of Counter"},
        {"object without a name", {{"scenes/S.json", R"({"objects": [{"children": []}]})"}},
         "scenes/S.json:/objects/0: object without a name"},
    };
    for (const Case& c : cases) {
        test::TempDir d;
        std::map<std::string, std::string> files = c.files;
        // A case about a scene or template need not write a build list and gets one naming S. The
        // cases about the list itself bring their own.
        if (!files.count("build.json")) files["build.json"] = R"({"scenes": ["S"]})";
        writeTree(d.path(), files);
        std::ostringstream out;
        EXPECT_EQ(checkContent(d.path(), testTypes(), out), 1) << c.what;
        // Looks for the message anywhere in the output, because the summary line follows it and
        // one fault may lead to further lines.
        EXPECT_NE(out.str().find(c.expected), std::string::npos) << c.what << "\n" << out.str();

        // The game refuses the same scene and keeps running what it has.
        if (!fs::exists(d / "scenes/S.json")) continue;
        std::vector<ContentProblem> problems;
        ContentLibrary lib(d.path(), testTypes());
        // A null blueprint is how the library refuses a scene.
        bool refused = lib.prepareScene("S", problems) == nullptr;
        bool listProblem = c.expected.rfind("build.json", 0) == 0;
        // A fault in build.json is not a fault of scene S: with S listed twice, the check fails
        // but S itself still prepares. In the other cases the scene must be refused.
        EXPECT_EQ(refused, !listProblem) << c.what;
    }
}

TEST(Content, TheGamesOwnContentPassesTheCheck) {
    std::ostringstream out;  // the game's content names the game's types
    // A failure prints the checker's whole output, so the file and place at fault can be read
    // straight from the test log.
    EXPECT_EQ(checkContent(COACHLINE_SOURCE_CONTENT_DIR, gameTypes(), out), 0) << out.str();
    ContentLibrary lib(COACHLINE_SOURCE_CONTENT_DIR, gameTypes());
    std::vector<ContentProblem> problems;
    auto list = lib.readBuildList(problems);
    // Makes sure there is a second entry before the next line reads it. The position matters,
    // since scenes can be loaded by their number in this list.
    ASSERT_GE(list.size(), 2u);
    EXPECT_EQ(list[1], "Main_MenuScene");
}

}  // namespace
}  // namespace cl

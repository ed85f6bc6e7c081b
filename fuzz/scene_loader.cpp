// Fuzzes a scene file through everything the game does with one: parse, template expansion,
// field reading, reference checks, the build into a headless engine, a frame, and its events.
// Every input must end as problems or a scene; never a crash, a leak or a hang.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/content/ContentLibrary.h"
#include "platform/content/Event.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace cl {
namespace {

// Serves both as a single field and as a list element in FuzzThing, so an input can put an object
// reference inside a nested record as well as directly on a component.
struct FuzzRecord {
    std::string Label;
    SceneObject Start;
    int Count = 0;
};

// The component that inputs configure: between them its members cover scalars, vectors, object and
// component references, lists, records, a template and an event. What an input sets is put to use
// in start().
class FuzzThing : public Behaviour {
    CL_COMPONENT(FuzzThing)
public:
    int Count = 0;
    float Speed = 0;
    double Exact = 0;
    bool Flag = false;
    std::string Text;
    glm::vec3 Offset{0};
    glm::vec2 Flat{0};
    glm::vec4 Quad{0};
    glm::quat Turn{1, 0, 0, 0};
    Color Tint;
    AudioClip Click;
    SceneObject Target;
    Ref<FuzzThing> Peer;
    std::vector<int> Numbers;
    std::vector<SceneObject> Targets;
    FuzzRecord Entry;
    std::vector<FuzzRecord> Entries;
    TemplateRef Spawn;
    Event onClick;
    // Not registered as a field, so an input can change it only through Hit or another component's
    // Peer.
    int hits = 0;

    void Hit() { ++hits; }
    void SetCount(int v) { Count = v; }
    void SetFlag(bool v) { Flag = v; }
    void SetSpeed(float v) { Speed = v; }
    void SetText(const std::string& v) { Text = v; }

protected:
    void start() override {
        // What game code does with designer-set values: use them.
        if (Target.alive()) Target.setLocalPosition(Offset);
        // Peer may be this very component, as in the stop template where it is ".", and then it
        // counts a hit on itself.
        if (Peer) Peer->hits++;
        for (SceneObject o : Targets)
            if (o.alive()) o.setShown(Flag);
        // Count defaults to 0, so naming a template is not enough: an input must also set Count to
        // exactly 1 to spawn it, as a child of this object.
        if (Count == 1 && !Spawn.empty()) Spawn.instantiate(engine(), object());
        onClick.invoke(OpArg{Count});
        onClick.invoke();
    }
};

std::filesystem::path contentDir;
std::shared_ptr<cl::TypeRegistry> fuzzTypes;  // the component types the inputs may name

// The temporary stream closes at the end of its statement, so the text is on disk before the
// function returns.
void writeFile(const std::filesystem::path& p, const char* text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

}  // namespace
}  // namespace cl

// libFuzzer calls this once before the first input. The types and contentDir must be set here
// because the library in LLVMFuzzerTestOneInput is built from them on its first call.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    using namespace cl;
    log::setEcho(false);
    log::setLevel(LogLevel::Off);
    registerRecord<FuzzRecord>("FuzzRecord")
        .field("Label", &FuzzRecord::Label)
        .field("Start", &FuzzRecord::Start)
        .field("Count", &FuzzRecord::Count);
    fuzzTypes = std::make_shared<TypeRegistry>();
    fuzzTypes->add<FuzzThing>("FuzzThing")
        .field("Count", &FuzzThing::Count).field("Speed", &FuzzThing::Speed).field("Exact", &FuzzThing::Exact)
        .field("Flag", &FuzzThing::Flag).field("Text", &FuzzThing::Text).field("Offset", &FuzzThing::Offset)
        .field("Flat", &FuzzThing::Flat).field("Quad", &FuzzThing::Quad).field("Turn", &FuzzThing::Turn)
        .field("Tint", &FuzzThing::Tint).field("Click", &FuzzThing::Click).field("Target", &FuzzThing::Target)
        .field("Peer", &FuzzThing::Peer).field("Numbers", &FuzzThing::Numbers).field("Targets", &FuzzThing::Targets)
        .field("Entry", &FuzzThing::Entry).field("Entries", &FuzzThing::Entries).field("Spawn", &FuzzThing::Spawn)
        .field("onClick", &FuzzThing::onClick)
        .op("Hit", &FuzzThing::Hit).op("SetCount", &FuzzThing::SetCount).op("SetFlag", &FuzzThing::SetFlag)
        .op("SetSpeed", &FuzzThing::SetSpeed).op("SetText", &FuzzThing::SetText);

    // A few templates for inputs to use: plain, nested, with references, and a cycle.
    contentDir = std::filesystem::temp_directory_path() / ("coachline-fuzz-" + std::to_string(::getpid()));
    // Two children share the name Seat, so a path to it is ambiguous.
    writeFile(contentDir / "templates/stop.json", R"({"name": "Stop", "components": [{"type": "FuzzThing",
        "Target": "Sign", "Peer": ".", "onClick": [{"target": ".", "call": "FuzzThing.Hit"}]}],
        "children": [{"name": "Sign"}, {"name": "Seat"}, {"name": "Seat"}]})");
    // "../Sign" names a child that only the stop template supplies, and "/Root" depends on the
    // scene that uses the button.
    writeFile(contentDir / "templates/ui/button.json", R"({"name": "Button", "template": "stop",
        "children": [{"name": "Label", "components": [{"type": "FuzzThing", "Target": "../Sign", "Peer": "/Root"}]}]})");
    // a uses b and b uses a, so expansion has to detect the cycle to finish.
    writeFile(contentDir / "templates/a.json", R"({"name": "A", "children": [{"template": "b"}]})");
    writeFile(contentDir / "templates/b.json", R"({"name": "B", "children": [{"template": "a"}]})");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace cl;
    // Built once and shared by every later input, while the engine is new each time.
    static ContentLibrary library(contentDir, fuzzTypes);
    std::vector<ContentProblem> problems;
    auto bp = library.prepareSceneText("scenes/Fuzz.json",
                                       std::string_view(reinterpret_cast<const char*>(data), size), problems);
    if (!bp) {
        if (problems.empty()) std::abort();  // refused without a reason
        for (auto& p : problems) (void)p.text();
        return 0;
    }
    if (!problems.empty()) std::abort();  // accepted despite problems
    Engine engine;
    // The deleter does nothing because the library is static: the engine borrows it and must not
    // free it when it is destroyed at the end of this input.
    engine.services().set(std::shared_ptr<ContentLibrary>(&library, [](ContentLibrary*) {}));
    engine.services().set(fuzzTypes);
    // Installed before the build, so that cloning, from start() or below, can redirect references
    // through the map.
    engine.setCloneRemapper([](Component& c, const CloneMap& m) { fuzzTypes->remapFields(c, m); });
    library.build(engine, *bp);
    engine.frame(1.0f / 60.0f);
    // Clones the root after a frame has run, so the copy is taken from live state; the next frame
    // then runs both. A scene without /Root just gets a second frame.
    if (SceneObject root = engine.find("/Root")) engine.instantiate(root);
    engine.frame(1.0f / 60.0f);
    return 0;
}

#pragma once
// Fills components from JSON the way the scene loader does, but with references resolved at once
// against the live engine: for tests of a type's fields without writing a whole scene file.

#include <functional>
#include <string>
#include <vector>

#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"

namespace cl::test {

struct ImmediateContext : ContentContext {
    Engine* engine = nullptr;
    std::vector<std::string> errors;

    explicit ImmediateContext(Engine* e = nullptr) : engine(e) {}
    void error(const std::string& m) override { errors.push_back(m); }
    void laterObject(const std::string& path, std::function<void(SceneObject)> done) override {
        if (SceneObject o = engine->find(path)) done(o);
        else errors.push_back("no object at " + path);
    }
    void laterComponent(const std::string& path, std::string_view, std::function<bool(Component*)> accepts,
                        std::function<void(Component*)> done) override {
        SceneObject o = engine->find(path);
        for (Component* c : o ? o.components() : std::vector<Component*>{})
            if (accepts(c)) return done(c);
        errors.push_back("no component at " + path);
    }
    const TypeRegistry* registry() const override { return engine ? &typeRegistry(*engine) : nullptr; }
};

}  // namespace cl::test

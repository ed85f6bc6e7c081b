#pragma once
// Where a controller that others reach keeps itself (its class-level instance): a service of
// its engine, so one game never reaches another's controller, and a reference, so a destroyed
// controller reads as none.

#include <memory>

#include "platform/core/Engine.h"

namespace cl {

template <class T>
struct InstanceSlot {
    Ref<T> ref;
};

template <class T>
Ref<T>& instanceSlot(Engine& engine) {
    if (auto* slot = engine.services().find<InstanceSlot<T>>()) return slot->ref;
    return engine.services().set(std::make_shared<InstanceSlot<T>>()).ref;
}

}  // namespace cl

#pragma once
// Small helpers the level parts share: the engine services they reach, and a guarded list lookup
// for indices that come from saved data or content.

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Object.h"

namespace cl {

class SaveStore;
class AudioSystem;
class VehicleService;
class Device;

SaveStore& store(const Component& c);
AudioSystem* audioSystem(const Component& c);
VehicleService* vehicleService(const Component& c);
Device* device(const Component& c);

// list[index], or nullptr with a clear log line naming what was looked up.
template <class T>
T* itemAt(std::vector<T>& list, int index, std::string_view what) {
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) {
        log::error(str(what, ": index ", index, " is outside the list of ", list.size()));
        return nullptr;
    }
    return &list[static_cast<std::size_t>(index)];
}

// A class-level instance lets go of its component when that goes, so it never refers into an
// engine that is gone (tests run many engines one after another).
template <class T>
void clearInstance(Ref<T>& instance, const Component& self) {
    if (instance.engine() == &self.engine() && instance.id() == self.id()) instance = nullptr;
}

}  // namespace cl

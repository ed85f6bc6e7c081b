#pragma once
// Small helpers the level parts share: the engine services they reach, and a guarded list lookup
// for indices that come from saved data or content.

#include <cstddef>
#include <string_view>
#include <vector>

#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/InstanceSlot.h"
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

}  // namespace cl

#pragma once
// Engine services (physics world, audio, store, ads, analytics, ...) by type. A behaviour reaches
// them through its engine, never through globals.

#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace cl {

class Services {
public:
    Services() = default;
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;
    ~Services() { clear(); }

    // Adds or replaces the service of type T.
    template <class T>
    T& set(std::shared_ptr<T> service) {
        T& ref = *service;
        for (auto& e : entries_) {
            if (e.type == std::type_index(typeid(T))) {
                e.ptr = std::move(service);
                return ref;
            }
        }
        entries_.push_back({std::type_index(typeid(T)), std::move(service)});
        return ref;
    }

    template <class T>
    T* find() const {
        for (auto& e : entries_)
            if (e.type == std::type_index(typeid(T))) return static_cast<T*>(e.ptr.get());
        return nullptr;
    }

    // The same, shared: for a holder that may outlive the engine's teardown order.
    template <class T>
    std::shared_ptr<T> findShared() const {
        for (auto& e : entries_)
            if (e.type == std::type_index(typeid(T))) return std::static_pointer_cast<T>(e.ptr);
        return nullptr;
    }

    // The service of type T; a missing one is a wiring fault of the program.
    template <class T>
    T& get() const {
        if (T* p = find<T>()) return *p;
        throw std::logic_error(std::string("engine service not provided: ") + typeid(T).name());
    }

    // Releases services newest first, so later ones may rely on earlier ones while going.
    void clear() {
        while (!entries_.empty()) entries_.pop_back();
    }

private:
    struct Entry {
        std::type_index type;
        std::shared_ptr<void> ptr;
    };
    std::vector<Entry> entries_;
};

}  // namespace cl

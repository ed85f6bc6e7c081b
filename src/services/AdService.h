#pragma once
// The advertising client as the game calls it: one instance per running game, a service of its
// engine, so every scene reaches the same one.
//
//   ads(*this).ShowBanner(0);
//   ads(*this).ShowRewarded(this, &Menu::GiveReward_);  // the reward goes to a live Menu only

#include <functional>
#include <memory>

#include "platform/core/Object.h"

namespace cl {

class Engine;
class AdClient;

class AdService {
public:
    explicit AdService(Engine& engine) : engine_(engine) {}

    // Puts the game's AdService into the engine; it uses the engine's ad client of the moment.
    static AdService& Install(Engine& engine);

    void HideAllBanners();
    // Slots 0..3; any other slot is logged and ignored.
    void ShowBanner(int slot);
    void ShowInterstitial();
    // onRewarded runs only when the reward is earned.
    void ShowRewarded(std::function<void()> onRewarded);
    // The reward goes to owner's operation, and is dropped if owner is gone by then.
    template <class T>
    void ShowRewarded(T* owner, void (T::*op)()) {
        Ref<T> ref(owner);
        ShowRewarded([ref, op] {
            if (T* t = ref.get()) (t->*op)();
        });
    }
    void ShowAppOpen();

private:
    AdClient* client();
    Engine& engine_;
};

// The AdService of the engine that c belongs to.
AdService& ads(const Component& c);

}  // namespace cl

#pragma once
// The keys page of the settings: every action with its key and its pad button. A press on either
// waits for the next key (or pad button) and gives it to the action, unless another action has it,
// which is said and refused; Escape gives up the wait. RESET puts the defaults back. The choices
// are kept in the data folder's bindings.json at once.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/controls/Bindings.h"
#include "platform/core/Object.h"

namespace cl {

class Label;

class KeysPage : public Behaviour {
    CL_COMPONENT(KeysPage)
public:
    // One each per action, in the order of the bindings' actions.
    std::vector<Ref<Label>> KeyLabels;
    std::vector<Ref<Label>> PadLabels;
    Ref<Label> StatusText;
    std::string waitingText = "...";

    void RebindKey(int action);
    void RebindPad(int action);
    void ResetDefaults();

    // Which action waits for its next key or button now, if any.
    std::optional<Action> waitingFor() const { return waiting_; }
    bool waitingForPad() const { return waitingPad_; }

protected:
    void start() override;
    void update() override;
    void onHidden() override;

private:
    void wait(int action, bool pad);
    void show();
    void say(const std::string& text);

    std::optional<Action> waiting_;
    bool waitingPad_ = false;
    std::uint64_t waitFrame_ = 0;
    std::uint64_t shownVersion_ = ~std::uint64_t{0};
};

}  // namespace cl

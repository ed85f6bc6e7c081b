#pragma once
// A key that works a button as a finger would: the key going down starts the button's press
// (its onPointerDown, its pressed look), the key coming up ends it (onPointerUp) and, if the
// button can still be pressed, clicks it. A button that a finger could not press — hidden,
// covered by a panel, not interactable — ignores its key too, so a key never does what the
// screen does not offer. When two buttons that can be pressed share a key, the one drawn on top
// takes it.

#include <string>

#include "platform/content/TypeRegistry.h"
#include "platform/core/Input.h"
#include "platform/core/Object.h"

namespace cl {

class Selectable;

class KeyShortcut : public Behaviour {
    CL_COMPONENT(KeyShortcut)
public:
    std::string key;  // as keyName spells it: "E", "Escape", "Space", "F1"

    void update() override;
    void onHidden() override;

    // The button on this object; null when there is none.
    Selectable* target() const;
    bool holding() const { return holding_; }
    // Takes the key's press (the router chose this shortcut).
    void begin();
    // The key came up: the press ends, and clicks when the button can still be pressed.
    void end();

private:
    bool holding_ = false;
    bool warned_ = false;
};

void registerKeyShortcutTypes(TypeRegistry& registry);

}  // namespace cl

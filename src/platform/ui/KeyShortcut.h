#pragma once
// A key that works a button as a finger would: the key going down starts the button's press
// (its onPointerDown, its pressed look), the key coming up ends it (onPointerUp) and, if the
// button can still be pressed, clicks it. A button that a finger could not press — hidden,
// covered by a panel, not interactable — ignores its key too, so a key never does what the
// screen does not offer. When two buttons that can be pressed share a key, the one drawn on top
// takes it.
//
// A shortcut either names its key or the player's action it stands for ("Horn"): then the key and
// the pad button come from the player's bindings, and follow them when they change. The pad's B
// works every Escape shortcut and its A every Enter one (while no button has the pad's focus),
// so a pad walks back and OK the way the keyboard does.

#include <string>

#include "platform/content/TypeRegistry.h"
#include "platform/core/Input.h"
#include "platform/core/Object.h"

namespace cl {

class Selectable;

class KeyShortcut : public Behaviour {
    CL_COMPONENT(KeyShortcut)
public:
    std::string key;     // as keyName spells it: "E", "Escape", "Space", "F1"
    std::string action;  // one of the player's actions, as the bindings name it: "Horn"
    bool padLost = false;  // also pressed when the game pad goes away (the pause button)

    void update() override;
    void onHidden() override;

    // The button on this object; null when there is none.
    Selectable* target() const;
    bool holding() const { return holding_; }
    // Whether its key or button went down this frame (or, for padLost, the pad went away).
    bool pressedNow(const Input& in, bool padHasFocus) const;
    bool heldNow(const Input& in) const;
    // The key it listens to now: its own, or its action's; Unknown for none.
    Key boundKey() const;
    // Takes the key's press (the router chose this shortcut).
    void begin();
    // The key came up: the press ends, and clicks when the button can still be pressed.
    void end();

private:
    bool holding_ = false;
    bool works(const Input& in, bool down, bool padHasFocus) const;
    bool warned_ = false;
    bool fromPadLost_ = false;
};

void registerKeyShortcutTypes(TypeRegistry& registry);

}  // namespace cl

#pragma once
// Small things every menu screen does with its panels and labels.

#include <string>

#include "platform/core/Object.h"

namespace cl {

// Shows or hides a designer-set object; one left unset is skipped.
inline void showIfSet(const SceneObject& o, bool shown) {
    if (o.alive()) o.setShown(shown);
}

// The menu panels' coin balance: "$" and the number, with one trailing space.
inline std::string balanceText(int coins) { return "$" + std::to_string(coins) + " "; }

}  // namespace cl

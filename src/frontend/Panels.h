#pragma once
// Small things every menu screen does with its labels (panels: setShownIfSet in the engine).

#include <string>

#include "platform/core/Object.h"

namespace cl {

// The menu panels' coin balance: "$" and the number, with one trailing space.
inline std::string balanceText(int coins) { return "$" + std::to_string(coins) + " "; }

}  // namespace cl

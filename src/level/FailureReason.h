#pragma once
// What a failure zone is, in the words the results card uses when the bus ends the level in it:
// "You drove into the bog." A zone without one gets the card's own words.

#include <string>

#include "platform/core/Object.h"

namespace cl {

class FailureReason : public Component {
    CL_COMPONENT(FailureReason)
public:
    std::string reason;
};

}  // namespace cl

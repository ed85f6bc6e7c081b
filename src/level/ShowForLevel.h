#pragma once
// Shows the one of its variants that belongs to the level being played (the saved level index of
// the selected mode) and hides the others, when its object first becomes active: an intro that
// flies over whichever level it opens, say. An index past the list shows the first, with a log line.

#include <vector>

#include "platform/core/Object.h"

namespace cl {

class ShowForLevel : public Behaviour {
    CL_COMPONENT(ShowForLevel)
public:
    std::vector<SceneObject> Variants;

    int shownIndex() const { return shown_; }

protected:
    void awake() override;

private:
    int shown_ = -1;
};

}  // namespace cl

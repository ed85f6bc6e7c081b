#pragma once
// Shows and hides an object from a content binding: a button that closes its own panel, a start
// button that goes away once pressed. The target is the component's own object unless set.

#include "platform/content/TypeRegistry.h"
#include "platform/core/Object.h"

namespace cl {

class ShowHide : public Behaviour {
    CL_COMPONENT(ShowHide)
public:
    SceneObject target;  // none: this object

    void Show() { setShown(true); }
    void Hide() { setShown(false); }
    void SetShown(bool shown) { setShown(shown); }
    void Toggle();

private:
    void setShown(bool shown);
    SceneObject which() const { return target.alive() ? target : object(); }
};

void registerShowHideTypes(TypeRegistry& registry);

}  // namespace cl

/*
 * Each call works out its object anew, so a target that has been destroyed falls back to the
 * component's own object; Toggle flips that object's own flag, whatever its parents show.
 */
#include "platform/controls/ShowHide.h"

namespace cl {

void ShowHide::setShown(bool shown) { which().setShown(shown); }

void ShowHide::Toggle() {
    SceneObject o = which();
    o.setShown(!o.shownSelf());
}

void registerShowHideTypes(TypeRegistry& r) {
    r.add<ShowHide>("ShowHide")
        .field("target", &ShowHide::target)
        .op("Show", &ShowHide::Show)
        .op("Hide", &ShowHide::Hide)
        .op("SetShown", &ShowHide::SetShown)
        .op("Toggle", &ShowHide::Toggle);
}

}  // namespace cl

/*
 * Keeps an image's fill within 0..1 and turns text alignments into factors.
 */
#include "platform/ui/Widgets.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"

namespace cl {

void Image::setFillAmount(float amount) {
    if (!std::isfinite(amount)) {
        log::warn(str("image ", alive() ? object().path() : "", ": fill amount ", amount, " refused"));
        return;
    }
    fillAmount = std::clamp(amount, 0.0f, 1.0f);
}

glm::vec2 alignmentFactors(TextAlign a) {
    // The values run in rows of three: MiddleRight is 5, column 2 of row 1, giving (1, 0.5).
    int i = static_cast<int>(a);
    return {(i % 3) * 0.5f, 1.0f - (i / 3) * 0.5f};
}

}  // namespace cl

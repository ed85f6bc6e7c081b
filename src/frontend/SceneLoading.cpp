/*
 * A load is followed frame by frame, its progress mapped onto the bar, and a null operation counts
 * as a failed load.
 */
#include "frontend/SceneLoading.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/SceneManager.h"
#include "platform/ui/Widgets.h"

namespace cl {

float loadBarFill(float progress) {
    if (!std::isfinite(progress)) return 0.0f;
    // A progress of 0.45 gives 0.5; 0.9 and above fill the bar.
    return std::clamp(progress / 0.9f, 0.0f, 1.0f);
}

TimedSequence followLoad(std::shared_ptr<AsyncOperation> op, Ref<Image> bar, std::function<void()> failed) {
    while (op && !op->isDone()) {
        if (bar) bar->setFillAmount(loadBarFill(op->progress()));
        co_await nextFrame();
    }
    if (!op || op->failed()) {
        if (failed) failed();
        co_return;
    }
    if (bar) bar->setFillAmount(1.0f);
}

}  // namespace cl

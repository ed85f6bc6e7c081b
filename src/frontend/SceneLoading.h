#pragma once
// The loading pattern the splash and level selection share: an asynchronous scene load whose
// progress fills a bar, the engine's 0.9 ("prepared, about to switch") counting as full.

#include <functional>
#include <memory>
#include <string>

#include "platform/core/Object.h"

namespace cl {

class AsyncOperation;
class Image;

// The bar's fill for a load's progress: progress / 0.9, clamped to 0..1.
float loadBarFill(float progress);

// Polls `op` once a frame, filling `bar` (none: no bar), until it is done; then `failed` runs if
// the load failed (a scene the build does not hold: the old scene stays, so the caller decides
// what the player sees then).
TimedSequence followLoad(std::shared_ptr<AsyncOperation> op, Ref<Image> bar, std::function<void()> failed = {});

}  // namespace cl

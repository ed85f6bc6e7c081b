/*
 * Works out from the clock how far a screen cover or a highlight sweep has got. Nothing advances
 * per frame: starting stores a time, and each query measures from it, so both must read the same
 * clock. Playing a transition also registers it with the UiSystem, if there is one.
 */
#include "platform/ui/Effects.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/ui/UiSystem.h"

namespace cl {

double ScreenTransition::now() const {
    if (!alive()) return 0.0;
    const Time& t = engine().time();
    return useUnscaledTime ? t.unscaledTime : t.time;
}

void ScreenTransition::play(float delay) {
    playing_ = true;
    startAt_ = now() + (std::isfinite(delay) ? std::max(delay, 0.0f) : 0.0f);
    if (alive())
        if (auto* ui = engine().services().find<UiSystem>()) ui->addTransition(this);
}

float ScreenTransition::progress() const {
    if (!playing_) return 0.0f;
    double len = std::isfinite(duration) && duration > 0.0f ? duration : 0.0;
    double t = now() - startAt_;
    if (t <= 0.0) return 0.0f;
    if (len <= 0.0) return 1.0f;
    return static_cast<float>(std::min(t / len, 1.0));
}

// The difference is negative during the delay, so a waiting transition counts as playing.
bool ScreenTransition::playing() const { return playing_ && (now() - startAt_) < std::max(0.0f, duration); }

float ScreenTransition::cover() const {
    if (!playing()) return 0.0f;
    float p = progress();
    // Rises and falls evenly: progress 0.25 gives 0.5, 0.5 gives 1, 0.75 gives 0.5 again.
    return 1.0f - std::abs(2.0f * p - 1.0f);
}

UiRect ScreenTransition::coveredRect(glm::vec2 screen) const {
    if (!playing()) return {};
    if (kind == TransitionKind::Fade) return {0, 0, screen.x, screen.y};
    float p = progress();
    // In: the cover's right edge runs across; out: its left edge follows.
    if (p < 0.5f) return {0, 0, screen.x * (p * 2.0f), screen.y};
    float left = screen.x * ((p - 0.5f) * 2.0f);
    return {left, 0, screen.x - left, screen.y};
}

double ShineEffect::now() const {
    if (!alive()) return 0.0;
    const Time& t = engine().time();
    return useUnscaledTime ? t.unscaledTime : t.time;
}

void ShineEffect::Play() { startAt_ = now(); }

float ShineEffect::sweepPosition() const {
    if (!alive() || !activeAndEnabled()) return -1.0f;
    // A negative start means not started, so the first query begins the sweep; hence the mutable
    // field.
    if (startAt_ < 0.0) startAt_ = now();
    float len = std::isfinite(duration) && duration > 0.0f ? duration : 0.0f;
    if (len <= 0.0f) return -1.0f;
    double t = now() - startAt_;
    double period = len + std::max(0.0f, std::isfinite(interval) ? interval : 0.0f);
    // With a duration of 0.8 and an interval of 2, 3.0 seconds wraps to 0.2, a quarter of the way
    // across.
    if (loop) t = std::fmod(t, period);
    if (t < 0.0 || t >= len) return -1.0f;
    return static_cast<float>(t / len);
}

}  // namespace cl

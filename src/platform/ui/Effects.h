#pragma once
// Two presentation effects the renderer draws from data: a full-screen transition (a settings
// object that can be played) and a shine that sweeps a highlight over a widget.

#include "platform/content/TypeRegistry.h"
#include "platform/core/Object.h"
#include "platform/graphics/EnumField.h"
#include "platform/ui/RectTransform.h"

namespace cl {

enum class TransitionKind { Fade, Wipe };
template <>
struct EnumNames<TransitionKind> {
    static constexpr std::pair<TransitionKind, std::string_view> values[] = {
        {TransitionKind::Fade, "Fade"}, {TransitionKind::Wipe, "Wipe"}};
};

// Covers the screen over the first half of `duration` and uncovers it over the second, so
// whatever is switched underneath in the middle appears behind the cover.
class ScreenTransition : public Component {
    CL_COMPONENT(ScreenTransition)
public:
    TransitionKind kind = TransitionKind::Fade;
    Color color{0, 0, 0, 1};
    float duration = 1.0f;  // seconds, cover and uncover together
    bool useUnscaledTime = true;
    bool blocksInput = false;  // while playing, presses land on the cover

    // Starts (or restarts) after `delay` seconds.
    void play(float delay = 0.0f);
    void Play() { play(0.0f); }
    void PlayAfter(float delay) { play(delay); }
    void stop() { playing_ = false; }

    bool playing() const;  // started, waiting for its delay, or running
    float progress() const;  // 0..1 over the whole transition; 0 while waiting
    float cover() const;     // 0 clear .. 1 fully covered
    // The screen area covered now (a wipe runs left to right, in and then out).
    UiRect coveredRect(glm::vec2 screen) const;

private:
    double now() const;
    bool playing_ = false;
    double startAt_ = 0.0;
};

// A highlight band crossing the widget once per `duration`, then resting `interval` seconds.
// It starts over whenever it is switched on or its object is shown.
class ShineEffect : public Behaviour {
    CL_COMPONENT(ShineEffect)
public:
    Color color{1, 1, 1, 0.6f};
    float width = 0.25f;    // of the widget's width
    float angle = 20.0f;    // degrees from vertical
    float duration = 0.8f;  // seconds per sweep
    float interval = 2.0f;  // seconds of rest between sweeps
    bool loop = true;
    bool useUnscaledTime = true;

    // -1 while resting or off; otherwise the band's centre from 0 (left edge) to 1 (right edge).
    float sweepPosition() const;
    void Play();
    void SetEnabled(bool on) { setEnabled(on); }

protected:
    void onShown() override { Play(); }

private:
    double now() const;
    mutable double startAt_ = -1.0;
};

}  // namespace cl

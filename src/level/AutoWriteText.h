#pragma once
// A caption typed into a label one character at a time, `typeSpeed` seconds of game time apart.
// It types Message_ when its object starts; StartTyping replaces whatever is being typed.

#include <string>

#include "platform/core/Object.h"
#include "platform/core/TimedSequence.h"

namespace cl {

class Label;

class AutoWriteText : public Behaviour {
    CL_COMPONENT(AutoWriteText)
public:
    std::string Message_;
    Ref<Label> uiText;
    float typeSpeed = 0.05f;

    void StartTyping(const std::string& message);
    bool typing() const { return typingSequence.running(); }

    AutoWriteText() = default;
    // A copy types nothing yet: the running sequence stays the original's.
    AutoWriteText(const AutoWriteText& o)
        : Behaviour(o), Message_(o.Message_), uiText(o.uiText), typeSpeed(o.typeSpeed) {}

protected:
    void start() override;

private:
    TimedSequence TypeText(std::string message);
    SequenceHandle typingSequence;
};

}  // namespace cl

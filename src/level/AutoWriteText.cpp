#include "level/AutoWriteText.h"

#include "platform/core/Engine.h"
#include "platform/ui/Widgets.h"

namespace cl {
namespace {

// Bytes of the UTF-8 character that starts at s[i]: a lead byte and its continuation bytes, so a
// caption never shows half a letter. A stray continuation byte counts alone.
std::size_t characterLength(const std::string& s, std::size_t i) {
    std::size_t n = 1;
    while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80 && n < 4) ++n;
    return n;
}

}  // namespace

void AutoWriteText::start() { StartTyping(Message_); }

void AutoWriteText::StartTyping(const std::string& message) {
    typingSequence.stop();
    typingSequence = startSequence(TypeText(message));
}

TimedSequence AutoWriteText::TypeText(std::string message) {
    if (Label* l = uiText.get()) l->text.clear();
    for (std::size_t i = 0; i < message.size();) {
        std::size_t n = characterLength(message, i);
        // The label may go while the caption types; the caption then just runs out.
        if (Label* l = uiText.get()) l->text.append(message, i, n);
        i += n;
        co_await waitSeconds(typeSpeed);
    }
}

}  // namespace cl

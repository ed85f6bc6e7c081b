/*
 * Turns a press on an action into a wait that update() polls until a key or button is accepted or
 * the wait is given up. waiting_ and waitingPad_ hold that state, and show() draws the rows from
 * it and from the bindings. The version last drawn tells update() when the bindings have changed
 * by some other route.
 */
#include "frontend/KeysPage.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/Widgets.h"

namespace cl {

void KeysPage::start() { show(); }

void KeysPage::onHidden() {
    // Leaving the page gives up a wait, so a key pressed later elsewhere binds nothing.
    if (waiting_) say("");
    waiting_.reset();
    // The row may still show waitingText; a version that cannot match makes the next update() draw
    // it again.
    shownVersion_ = ~std::uint64_t{0};
}

void KeysPage::RebindKey(int action) { wait(action, false); }
void KeysPage::RebindPad(int action) { wait(action, true); }

void KeysPage::wait(int action, bool pad) {
    if (action < 0 || action >= static_cast<int>(kActionCount)) {
        log::warn(str("KeysPage: there is no action ", action));
        return;
    }
    auto a = static_cast<Action>(action);
    const ActionInfo& info = actionInfo(a);
    // An action on a pad axis takes no button. Returning here leaves a wait already begun for
    // another action running.
    if (pad && !info.axis.empty()) {
        say(str(info.label, " stays on ", info.axis));
        return;
    }
    // A new wait replaces an earlier one, and show() below gives the earlier row its key name
    // back.
    waiting_ = a;
    waitingPad_ = pad;
    // The press that got here may be a key or a button of this very frame: the wait starts after.
    waitFrame_ = time().frameCount;
    show();
    say(str(pad ? "Press a pad button for " : "Press a key for ", info.label, "  (Esc: keep it)"));
}

void KeysPage::ResetDefaults() {
    waiting_.reset();
    bindings(engine()).resetToDefaults();
    show();
    say("Back to the default keys and buttons");
}

void KeysPage::update() {
    Bindings& b = bindings(engine());
    if (waiting_ && time().frameCount > waitFrame_) {
        const Input& in = input();
        // Escape ends both kinds of wait, B a pad wait alone, so neither can be bound in the wait
        // it ends.
        if (in.keyDown(Key::Escape) || (waitingPad_ && in.padButtonDown(PadButton::B))) {
            waiting_.reset();
            say("Kept as it was");
            show();
            return;
        }
        std::optional<Bindings::Outcome> out;
        if (!waitingPad_) {
            // The scan stops at the first key that went down, even a refused one, so two keys
            // pressed in one frame give one attempt, for the lower number.
            for (int k = 1; k < static_cast<int>(Key::Count) && !out; ++k)
                if (in.keyDown(static_cast<Key>(k))) out = b.bindKey(*waiting_, static_cast<Key>(k));
        } else {
            for (int p = 1; p < static_cast<int>(PadButton::Count) && !out; ++p)
                if (in.padButtonDown(static_cast<PadButton>(p))) out = b.bindPad(*waiting_, static_cast<PadButton>(p));
        }
        if (out) {
            // A refused one keeps waiting: the player picks another.
            if (out->ok) waiting_.reset();
            say(out->ok ? out->message : out->message + ": try another");
            show();
        }
    }
    if (b.version() != shownVersion_) show();
}

void KeysPage::show() {
    Bindings& b = bindings(engine());
    shownVersion_ = b.version();
    for (std::size_t i = 0; i < kActionCount; ++i) {
        auto a = static_cast<Action>(i);
        const ActionInfo& info = actionInfo(a);
        bool waitKey = waiting_ == a && !waitingPad_, waitPad = waiting_ == a && waitingPad_;
        // A list shorter than the actions, or an unset label in it, leaves that row out and the
        // others still drawn.
        if (i < KeyLabels.size() && KeyLabels[i]) {
            std::string k(keyName(b.key(a)));
            if (info.alt != Key::Unknown) k += str(" / ", keyName(info.alt));
            KeyLabels[i]->text = waitKey ? waitingText : k;
        }
        if (i < PadLabels.size() && PadLabels[i]) {
            // An axis comes before a button, and a dash marks an action that has neither.
            std::string p = !info.axis.empty()              ? std::string(info.axis)
                            : b.pad(a) == PadButton::Unknown ? std::string("-")
                                                             : std::string(padButtonName(b.pad(a)));
            PadLabels[i]->text = waitPad ? waitingText : p;
        }
    }
}

void KeysPage::say(const std::string& text) {
    if (StatusText) StatusText->text = text;
}

}  // namespace cl

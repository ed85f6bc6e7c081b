/*
 * Fills a text template with the names of the bound keys in one pass and writes the result to the
 * label on the same object. update() compares the bindings' version with the one last drawn, so
 * the text is rebuilt after a change and not every frame.
 */
#include "frontend/KeyHelpText.h"

#include "platform/controls/Bindings.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/Widgets.h"

namespace cl {

std::string fillKeyNames(const std::string& tmpl, const Bindings& bindings, std::string* unknown) {
    std::string out;
    out.reserve(tmpl.size());
    std::size_t i = 0;
    while (i < tmpl.size()) {
        std::size_t open = tmpl.find('{', i);
        // With no opening brace, close becomes npos as well, so a missing or unclosed brace ends
        // the loop with the rest copied unchanged.
        std::size_t close = open == std::string::npos ? open : tmpl.find('}', open);
        if (close == std::string::npos) {
            out.append(tmpl, i);
            break;
        }
        out.append(tmpl, i, open - i);
        std::string_view name(tmpl.data() + open + 1, close - open - 1);
        if (auto a = parseAction(name)) {
            out += keyName(bindings.key(*a));
        } else {
            out.append(tmpl, open, close - open + 1);
            if (unknown) {
                if (!unknown->empty()) *unknown += ", ";
                *unknown += name;
            }
        }
        i = close + 1;
    }
    return out;
}

void KeyHelpText::update() {
    if (bindings(engine()).version() != shownVersion_) show();
}

void KeyHelpText::show() {
    const Bindings& b = bindings(engine());
    // Recorded before the label is looked up, so a missing label is not searched for again until
    // the bindings change.
    shownVersion_ = b.version();
    Label* label = object().getComponent<Label>();
    if (!label) {
        if (!warned_) log::warn(str("KeyHelpText on ", object().path(), ": there is no label to write"));
        warned_ = true;
        return;
    }
    std::string unknown;
    label->SetText(fillKeyNames(Template, b, &unknown));
    if (!unknown.empty() && !warned_) {
        log::warn(str("KeyHelpText on ", object().path(), ": no such action: ", unknown));
        warned_ = true;
    }
}

}  // namespace cl

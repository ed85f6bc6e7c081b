#pragma once
// A label that names the player's keys: its text is `Template` with every {Action} (the bindings'
// action names: {Throttle}, {SteerLeft}, ...) replaced by the key bound to that action now. It is
// written again whenever the bindings change, so the driving help follows a rebind. An unknown
// name stays as written, with one warning.

#include <cstdint>
#include <string>

#include "platform/core/Object.h"

namespace cl {

class Bindings;

class KeyHelpText : public Behaviour {
    CL_COMPONENT(KeyHelpText)
public:
    std::string Template;

protected:
    void start() override { show(); }
    void update() override;

private:
    void show();
    std::uint64_t shownVersion_ = ~std::uint64_t{0};
    bool warned_ = false;
};

// TEMPLATE with each {Action} replaced by its key in BINDINGS; names it does not know are left as
// they stand and listed in UNKNOWN (comma separated) when given.
std::string fillKeyNames(const std::string& tmpl, const Bindings& bindings, std::string* unknown = nullptr);

}  // namespace cl

// What the share buttons share.
#include <gtest/gtest.h>

#include "frontend/Sharing.h"

namespace cl {
namespace {

// A result carries a zero-based level index while the text counts from one: index 4 reads as level
// 5. One coin takes the singular, 9 stars are capped at three, and 0 stars drop the star phrase
// altogether.
TEST(Sharing, TheResultTextNamesTheLevelAsPlayersCountItWithItsCoinsAndStars) {
    struct Case {
        SharedResult result;
        const char* starts;
    };
    const Case cases[] = {
        {{ModeSelected::OffroadWorld, 0, 450, 3}, "I finished off-road level 1 and earned 450 coins with \u2605\u2605\u2605."},
        {{ModeSelected::Parking, 4, 1, 1}, "I finished parking level 5 and earned 1 coin with \u2605\u2606\u2606."},
        {{ModeSelected::CityMode, 2, 400, 0}, "I finished city level 3 and earned 400 coins."},  // an older save: no stars
        {{ModeSelected::CityMode, 2, 400, 9}, "I finished city level 3 and earned 400 coins with \u2605\u2605\u2605."},
    };
    for (const Case& c : cases) {
        std::string body = resultShareBody(c.result);
        // Searching from position 0 can match only at the very start, so this is a prefix test.
        EXPECT_EQ(body.rfind(c.starts, 0), 0u) << body;
        EXPECT_NE(body.find(std::string("Get it at ") + std::string(kGameAddress)), std::string::npos) << body;
    }
}

}  // namespace
}  // namespace cl

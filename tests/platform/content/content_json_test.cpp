#include <gtest/gtest.h>

#include <string>

#include "platform/content/ContentJson.h"

namespace cl {
namespace {

// The library's own parser into its std::map tree is the reference: same values, same order
// of members, same messages for broken text.
std::string reference(std::string_view text) {
    try {
        return nlohmann::json::parse(text.begin(), text.end(), nullptr, true, true).dump();
    } catch (const std::exception& e) {
        return std::string("error: ") + e.what();
    }
}

std::string ours(std::string_view text) {
    try {
        return parseJson(text).dump();
    } catch (const std::exception& e) {
        return std::string("error: ") + e.what();
    }
}

TEST(ContentJson, ParsesAsTheLibraryDoes) {
    const char* cases[] = {
        R"({"objects": [{"name": "A", "position": [1, 2.5, -3], "shown": false, "tag": null}]})",
        R"({"z": 1, "a": {"y": [], "b": {}}, "m": [[1, [2, [3]]], {"k": "v"}], "c": 18446744073709551615})",
        R"({"dup": 1, "x": 0, "dup": {"later": true}, "dup": [3]})",  // the last of a key written twice
        "// a comment\n{\"a\": /* inline */ \"\\u00e9\\n\"} // trailing",
        R"([1, "two", 3.0, true, null, {"k": [{}]}])",
        R"("just text")",
        "42",
        R"({"a": 1,})",           // a trailing comma
        R"({"a": [1, 2})",        // a list not closed
        R"({"a": 1} {"b": 2})",   // text after the value
        "",
        R"({"a": "\ud800"})",     // a lone surrogate
    };
    for (const char* text : cases) EXPECT_EQ(ours(text), reference(text)) << text;
}

TEST(ContentJson, ObjectsStaySortedWhenEdited) {
    Json j = parseJson(R"({"m": 1, "c": 2})");
    j["a"] = 0;
    j["z"] = 3;
    j["m"] = 10;
    EXPECT_EQ(j.dump(), R"({"a":0,"c":2,"m":10,"z":3})");
    EXPECT_EQ(j.erase("c"), 1u);
    EXPECT_EQ(j.erase("nope"), 0u);
    EXPECT_TRUE(j.contains("z"));
    EXPECT_FALSE(j.contains("c"));
    EXPECT_EQ(j.at("m"), 10);
    EXPECT_EQ(Json({{"b", 1}, {"a", 2}}).dump(), R"({"a":2,"b":1})");
    EXPECT_EQ(parseJson(R"({"b": [1], "a": 2})"), Json({{"a", 2}, {"b", {1}}}));
}

}  // namespace
}  // namespace cl

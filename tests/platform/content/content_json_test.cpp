#include <gtest/gtest.h>

#include <string>

#include "platform/content/ContentJson.h"

namespace cl {
namespace {

// Values with their kinds: 1 read as unsigned, -1 as signed and 1.0 as a double all dump alike.
template <class J>
std::string shape(const J& j) {
    switch (j.type()) {
        case nlohmann::json::value_t::object: {
            std::string out = "{";
            for (auto it = j.begin(); it != j.end(); ++it) out += J(it.key()).dump() + ":" + shape(it.value()) + ",";
            return out + "}";
        }
        case nlohmann::json::value_t::array: {
            std::string out = "[";
            for (const auto& v : j) out += shape(v) + ",";
            return out + "]";
        }
        case nlohmann::json::value_t::number_integer: return "i" + j.dump();
        case nlohmann::json::value_t::number_unsigned: return "u" + j.dump();
        case nlohmann::json::value_t::number_float: return "f" + j.dump();
        default: return j.dump();
    }
}

// The library's own parser into its std::map tree is the reference: same values of the same
// kinds, same order of members, same messages for broken text.
std::string reference(std::string_view text) {
    try {
        return shape(nlohmann::json::parse(text.begin(), text.end(), nullptr, true, true));
    } catch (const std::exception& e) {
        return std::string("error: ") + e.what();
    }
}

std::string ours(std::string_view text) {
    try {
        return shape(parseJson(text));
    } catch (const std::exception& e) {
        return std::string("error: ") + e.what();
    }
}

TEST(ContentJson, ParsesAsTheLibraryDoes) {
    const std::string cases[] = {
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
        // numbers at the edges of their kinds
        "[0, -0, 1, -1, 9223372036854775807, -9223372036854775808, -9223372036854775809, 18446744073709551616]",
        "[0.0, -0.0, 1e5, 1E+5, 2.5e-3, 0.1, 1.7976931348623157e308, 4.9e-324, 1e400, -1e-400, 123456789012345678901234567890]",
        "[0.1, 0.2, 0.3, -0.5524, 123.456, 16.343917404447748, 0.30000000000000004, 1.0000000000000002, "
        "999999999999999.9, 9007199254740993.5, 0.0000000000000000000001, 0.00000000000000000000001, 1.5e0]",
        "[01]", "[1.]", "[.5]", "[-]", "[1e]", "[+1]", "[0x10]", "[1e+]", "-", "[NaN]", "[tru]", "[nul]", "[truex]",
        // text: escapes, UTF-8 well formed or not, bytes that may not stand in a string
        R"(["\"\\\/\b\f\n\r\t"])", R"(["\u0041\uD83D\uDE00"])", R"(["\x"])", R"(["\"])", R"(["a\)" "\"]",
        "[\"caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x9a\x8c\"]",
        "[\"\xc3\"]", "[\"\xc0\xaf\"]", "[\"\xed\xa0\x80\"]", "[\"\xf4\x90\x80\x80\"]", "[\"\xe0\x80\xaf\"]",
        "[\"\xff\"]", "[\"a\tb\"]", "[\"a\nb\"]", "[\"\x7f\"]",
        // byte order marks, comments and blanks in every place they may stand
        "\xef\xbb\xbf{\"a\": 1}", "\xef\xbb{}", "\xef{}",
        "/**/[/* a */1/**/,// b\n2\r,\t3 /* c */]//", "[1 /* not closed", "[1 / 2]", "[1] /", "// only a comment",
        "[1, // to the end of the line\r2]", " \n\r\t[ ] \n",
        // nesting deeper than a quick reader goes
        std::string(300, '[') + std::string(300, ']'),
        std::string(300, '[') + std::string(299, ']'),
    };
    for (const std::string& text : cases) EXPECT_EQ(ours(text), reference(text)) << text;
}

// Every one-byte change of a small scene reads as the library reads it: each broken form gives the
// library's message, each form still well made the library's values.
TEST(ContentJson, EditedTextReadsAsTheLibraryReadsIt) {
    const std::string scene =
        "// a scene\n{\"objects\": [{\"name\": \"B\\u00e9 \xc3\xa9\", \"position\": [1, -2.5e1, 0],\n"
        "  \"components\": [{\"type\": \"T\", \"on\": true, \"n\": null, \"k\": 18446744073709551615}],"
        " /* note */ \"children\": []}]}";
    const char replacements[] = {'\0', ' ', '"', '\\', '/', '*', ',', ':', '[', ']', '{', '}', '0', '-', '.', 'e',
                                 'u', 't', '\n', '\x80', '\xc3', '\xff'};
    for (std::size_t i = 0; i < scene.size(); ++i) {
        for (char r : replacements) {
            std::string edited = scene;
            edited[i] = r;
            ASSERT_EQ(ours(edited), reference(edited)) << "byte " << i << " as " << int(r) << ": " << edited;
        }
        std::string cut = scene.substr(0, i);
        ASSERT_EQ(ours(cut), reference(cut)) << cut;
    }
}

// A big scene's list of objects is read in pieces: every shape of the text around where the pieces
// start reads as the library reads it.
TEST(ContentJson, BigScenesReadInPiecesAsTheLibraryReadsThem) {
    // about: a string each object carries, long enough that the places where the pieces are cut
    // fall inside strings more often than not.
    auto scene = [](const std::string& middle, const std::string& tail, const std::string& about = "") {
        std::string s = "// a big scene\n{\n  \"objects\": [\n";
        for (int i = 0; i < 6000; ++i) {
            s += "    {\"name\": \"O" + std::to_string(i) + "\", ";
            if (!about.empty()) s += "\"about\": \"" + about + "\", ";
            s += "\"position\": [" + std::to_string(i) +
                 ".25, -1, 0.5], \"children\": [\n      {\"name\": \"C\"},\n      {\"shown\": false}\n    ]}";
            s += i == 5999 ? "\n" : ",\n";
            if (i == 3000) s += middle;
        }
        return s + "  ]" + tail;
    };
    const std::string cases[] = {
        scene("", "\n}\n"),
        scene("", "\n} // the end\n"),
        scene("    /* a note that looks like a start,\n    {\"name\": \"X\"},\n    */\n", "\n}\n"),
        scene("    // a line that ends like one,\n", "\n}\n"),
        scene("    {\"name\": \"broken\" \"position\": []},\n", "\n}\n"),  // no comma
        scene("    [[[],\n", "\n}\n"),  // a list never closed
        scene("", ",\n  \"more\": 1\n}\n"),      // a key after the list
        scene("", ",\n  \"objects\": []\n}\n"),  // the list written twice: the last stays
        scene("", "\n}\n}\n"),                    // text after the scene
        scene("", "\n"),                          // never closed
        // strings that hold a start of an object, escaped as a well-made string must
        scene("", "\n}\n", std::string(200, 'x') + ",\\n    {\\\"name\\\": [1, {\\\"a\\\": \\\"]}" + std::string(200, 'y')),
        scene("", "\n}\n", std::string(300, ',') + "{" + std::string(300, '}')),
        // and one that holds it with a real line break, which no string may
        scene("", "\n}\n", std::string(200, 'x') + ",\n    {" + std::string(200, 'y')),
    };
    for (const std::string& text : cases) {
        ASSERT_GT(text.size(), 512u << 10);
        EXPECT_EQ(ours(text), reference(text)) << text.substr(text.size() - 40);
    }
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

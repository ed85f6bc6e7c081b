// `coachline save dump|get|reset`: the saved state for players and support.
#include <cstdio>
#include <iostream>
#include <string>

#include "app/Commands.h"
#include "platform/save/SaveStore.h"

namespace cl::app {
namespace {

// Keys and texts may hold tabs and newlines; escaped, every entry stays on one line.
std::string oneLine(std::string_view text) {
    // The backslash is escaped as well, so the output stays unambiguous: a real tab prints as \t,
    // while a backslash followed by the letter t prints as \\t.
    std::string out;
    for (char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
    return out;
}

std::string valueText(const SaveEntry& e) {
    switch (e.type) {
        case SaveType::Int: return std::to_string(e.intValue);
        case SaveType::Float: {
            char buf[32];
            // Nine significant digits are enough to get the same 32-bit float back from the text;
            // 0.1 prints as 0.100000001.
            std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(e.floatValue));
            return buf;
        }
        case SaveType::String: return oneLine(e.stringValue);
    }
    // Reached only by a type outside the three above, which then prints as an empty value;
    // typeText answers with a question mark.
    return {};
}

const char* typeText(SaveType t) {
    switch (t) {
        case SaveType::Int: return "int";
        case SaveType::Float: return "float";
        case SaveType::String: return "string";
    }
    return "?";
}

}  // namespace

std::vector<Command> addSaveCommands(CLI::App& app, AppOptions& options) {
    CLI::App* save = app.add_subcommand("save", "Look at or reset the saved progress and settings");
    // Without a subcommand, `save` alone is a parse error, which main reports with exit code 2.
    save->require_subcommand(1);

    CLI::App* dump = save->add_subcommand("dump", "Print every key as KEY<TAB>TYPE<TAB>VALUE, sorted by key");
    struct Args {
        std::string key;
        bool yes = false;
    };
    // Shared by the parser's bindings and the lambdas below, which run long after this function
    // has returned.
    auto args = std::make_shared<Args>();
    CLI::App* get = save->add_subcommand("get", "Print the value of one key");
    get->add_option("KEY", args->key, "The key")->required();
    CLI::App* reset = save->add_subcommand("reset", "Remove every saved key (asks first)");
    reset->add_flag("--yes,-y", args->yes, "Do not ask for confirmation");

    std::vector<Command> out;
    // dump and get only read, backup included, and say on stderr what was wrong with a file;
    // they change nothing, so they work beside a running game.
    out.push_back({dump, [&options] {
        // The options are captured by reference because dataDir is only filled in after parsing,
        // when main opens the folder just before the run.
        SaveStore store(options.dataDir, nullptr, SaveStore::Access::ReadOnly);
        for (const SaveEntry& e : store.entries())
            std::cout << oneLine(e.key) << '\t' << typeText(e.type) << '\t' << valueText(e) << '\n';
        return 0;
    }, true, DataAccess::Read});
    out.push_back({get, [&options, args] {
        SaveStore store(options.dataDir, nullptr, SaveStore::Access::ReadOnly);
        for (const SaveEntry& e : store.entries()) {
            // The key is compared as stored, not in the escaped form dump prints: one holding a
            // tab has to be given with a real tab.
            if (e.key == args->key) {
                std::cout << valueText(e) << '\n';
                return 0;
            }
        }
        std::cerr << "coachline: no saved value for key '" << args->key << "'\n";
        return 1;
    }, true, DataAccess::Read});
    out.push_back({reset, [&options, args] {
        // Unlike dump and get, this opens the store with its default access, because it has to
        // write.
        SaveStore store(options.dataDir);
        if (!args->yes) {
            std::cout << "Remove all saved progress and settings in " << options.dataDir.string()
                      << "? Type 'yes' to confirm: " << std::flush;
            std::string answer;
            // Only the exact word goes through: "y", "Yes" and an empty line all decline. End of
            // input declines too, so a script without --yes removes nothing.
            if (!std::getline(std::cin, answer) || answer != "yes") {
                std::cout << "Nothing removed.\n";
                return 1;
            }
        }
        store.clear();
        // Clearing alone is not reported as success; the message below waits until the cleared
        // state has been written.
        if (!store.Flush()) {
            std::cerr << "coachline: could not write the cleared save file: " << store.lastSaveError() << '\n';
            return 1;
        }
        std::cout << "Saved progress and settings removed.\n";
        return 0;
    }});
    // The loop covers all three commands, so main skips the content check and they work without a
    // content folder.
    for (Command& c : out) c.needsContent = false;  // saves live in the data folder alone
    return out;
}

}  // namespace cl::app

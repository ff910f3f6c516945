// The option table and the command-line reader built on it.
#include "app/options.h"
#include <charconv>
#include <cstddef>
#include <iterator>
#include "platform/hosts/key_names.h"
#include <cstdlib>

namespace {
// One option. A later option (a scale, a window mode, a key binding) is one more row.
struct OptionRule {
    const char* name;       // "--data-dir"
    const char* shortName;  // "-h", or nullptr
    const char* valueName;  // "DIR" for an option that takes a value, nullptr for a switch
    const char* help;
    // Stores the option in the record; returns what is wrong with the value, or "".
    std::string (*apply)(Options& options, const std::string& value);
};

// --bind's actions, in the key configuration's order.
const char* const kActions[] = {"up", "right", "down", "left", "rear", "front", "dash"};

// A key by name, or by its code (decimal or 0x hex) when the code names a key; 0 for none.
int KeyCode(const std::string& key) {
    // The name is tried first, so a text that is both a key's name and a number means the named
    // key.
    if (const int named = KeyCodeOfName(key); named != 0) return named;
    // More than two characters are needed, so a bare "0x" is read as decimal, stops at the x and
    // is refused below.
    const bool hex = key.size() > 2 && key[0] == '0' && (key[1] == 'x' || key[1] == 'X');
    const char* first = key.data() + (hex ? 2 : 0);
    const char* last = key.data() + key.size();
    int code = 0;
    // For "0x1C" the digits start after the prefix and give 28. A number too large for int sets
    // error, and "12a" leaves end short of last; both count as no key.
    const auto [end, error] = std::from_chars(first, last, code, hex ? 16 : 10);
    if (error != std::errc() || end != last) return 0;
    return NameOfKeyCode(code)[0] != '\0' ? code : 0;
}

// Splits at the first '=' and uses the action's index in kActions as the position, so "left=KEY"
// is stored with position 3. Nothing is added unless both the action and the key are known.
std::string AddBinding(Options& o, const std::string& value) {
    const std::size_t equals = value.find('=');
    const std::string action = value.substr(0, equals);
    for (int i = 0; i < static_cast<int>(std::size(kActions)); ++i) {
        // Without an '=' the action holds the whole text, so every row is skipped and the general
        // message below is returned, even for a plain "up".
        if (equals == std::string::npos || action != kActions[i]) continue;
        const int code = KeyCode(value.substr(equals + 1));
        if (code == 0) return "option '--bind': no key '" + value.substr(equals + 1) + "' (see --help for the keys)";
        o.bindings.push_back({i, code});
        return std::string();
    }
    return "option '--bind' needs ACTION=KEY, ACTION one of up, right, down, left, rear, front, dash";
}

// Both the parser and the help walk this table, so the order of rows is the order of the help. The
// handlers capture nothing, which lets them convert to the plain function pointer in apply.
const OptionRule kRules[] = {
    {"--help", "-h", nullptr, "print this help (options, keys, where the files are) and stop",
     [](Options& o, const std::string&) {
         o.help = true;
         return std::string();
     }},
    {"--version", nullptr, nullptr, "print the version and stop",
     [](Options& o, const std::string&) {
         o.version = true;
         return std::string();
     }},
    {"--data-dir", nullptr, "DIR", "keep the best score and the keys in DIR/Data/ (made if missing)",
     [](Options& o, const std::string& value) {
         // An empty dataDir means the option was not given, so an empty value has to be refused
         // rather than silently ignored.
         if (value.empty()) return std::string("option '--data-dir' needs a folder name");
         o.dataDir = value;
         return std::string();
     }},
    {"--bind", nullptr, "ACTION=KEY", "bind KEY to up, right, down, left, rear, front or dash, then play", AddBinding},
    // The window: its scale and full screen.
    {"--scale", nullptr, "N", "show the picture N times its size (a whole number, 1 to 64); without\n"
                              "                      it, the largest that fits the desktop",
     [](Options& o, const std::string& value) {
         char* end = nullptr;
         const long scale = std::strtol(value.c_str(), &end, 10);
         // strtol skips leading blanks and accepts a sign, so the first character must be a digit:
         // " 2" and "+2" are refused. The end check refuses "2x", and a number too large for long
         // comes back as the largest long and fails the upper limit.
         if (value.empty() || value[0] < '0' || value[0] > '9' || *end != '\0' || scale < 1 || scale > 64) {
             return "option '--scale' needs a whole number from 1 to 64, not '" + value + "'";
         }
         o.scale = static_cast<int>(scale);
         return std::string();
     }},
    {"--window", nullptr, nullptr, "start in a window (the default; F11 or Alt+Enter switches)",
     [](Options& o, const std::string&) {
         o.screen = kit::ScreenChoice::Window;
         return std::string();
     }},
    {"--fullscreen", nullptr, nullptr, "start full screen, the picture enlarged by whole pixels on black",
     [](Options& o, const std::string&) {
         o.screen = kit::ScreenChoice::FullScreen;
         return std::string();
     }},
    {"--no-pause", nullptr, nullptr, "keep playing while the window is behind another one or minimised",
     [](Options& o, const std::string&) {
         o.noPause = true;
         return std::string();
     }},
};

// Names must match in full, so "--scal" finds nothing. The pointer refers to the static table and
// needs no release.
const OptionRule* FindRule(const std::string& name) {
    for (const OptionRule& rule : kRules) {
        if (name == rule.name || (rule.shortName != nullptr && name == rule.shortName)) return &rule;
    }
    return nullptr;
}
}  // namespace

// Reads from left to right and stops at the first mistake; the options read before it stay in the
// record, so error must be checked before they are used.
ParsedOptions ParseOptions(const std::vector<std::string>& args) {
    ParsedOptions parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The game takes no positional arguments; an empty argument and a lone "-" are refused
        // here too.
        if (arg.size() < 2 || arg[0] != '-') {
            parsed.error = "unexpected argument '" + arg + "'";
            return parsed;
        }
        // Only names with two dashes are split at '='. "-h=1" is looked up whole and reported as
        // unknown.
        const std::size_t equals = arg.rfind("--", 0) == 0 ? arg.find('=') : std::string::npos;
        const std::string name = arg.substr(0, equals);
        const OptionRule* rule = FindRule(name);
        if (rule == nullptr) {
            parsed.error = "unknown option '" + name + "'";
            return parsed;
        }
        std::string value;
        if (rule->valueName == nullptr) {
            // Tests for the sign, not for a value, so "--help=" is refused as well.
            if (equals != std::string::npos) {
                parsed.error = "option '" + name + "' takes no value";
                return parsed;
            }
        } else if (equals != std::string::npos) {
            // Only the first '=' separates, so "--bind=up=KEY" passes "up=KEY" on to AddBinding.
            value = arg.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            // Takes the next argument whatever it looks like and steps past it: "--data-dir
            // --help" names a folder called "--help".
            value = args[++i];
        } else {
            parsed.error = "option '" + name + "' needs a value (" + rule->valueName + ")";
            return parsed;
        }
        parsed.error = rule->apply(parsed.options, value);
        if (!parsed.error.empty()) return parsed;
    }
    return parsed;
}

std::string OptionsHelp() {
    std::string text;
    for (const OptionRule& rule : kRules) {
        std::string left = "  ";
        if (rule.shortName != nullptr) left += std::string(rule.shortName) + ", ";
        left += rule.name;
        if (rule.valueName != nullptr) left += std::string(" ") + rule.valueName;
        // The help text starts after 22 characters: "  --data-dir DIR" has 16 and gets 6 blanks. A
        // longer left part is not cut, but would run straight into its help.
        if (left.size() < 22) left.resize(22, ' ');
        text += left + rule.help + "\n";
    }
    return text;
}

std::string KeyNamesHelp() {
    std::string text, line = " ";
    // KeyCodeAt ends the list with 0, so no count is needed.
    for (int i = 0; KeyCodeAt(i) != 0; ++i) {
        const int code = KeyCodeAt(i);
        const std::string item = std::string(" ") + NameOfKeyCode(code) + " (" + std::to_string(code) + ")";
        // The extra 1 is the comma added below, which keeps a wrapped line within 96 characters.
        if (line.size() + item.size() + 1 > 96) {
            text += line + "\n";
            line = " ";
        }
        line += item + ",";
    }
    // Drops the comma after the last key; lines wrapped earlier keep theirs. The line starts with
    // a blank, so there is a character to remove even if the list were empty.
    line.pop_back();
    return text + line + "\n";
}

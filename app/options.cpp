// The option table and the command-line reader built on it.
#include "app/options.h"
#include <cstddef>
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
         if (value.empty()) return std::string("option '--data-dir' needs a folder name");
         o.dataDir = value;
         return std::string();
     }},
    // The window: its scale and full screen.
    {"--scale", nullptr, "N", "show the picture N times its size (a whole number, 1 to 64); without\n"
                              "                      it, the largest that fits the desktop",
     [](Options& o, const std::string& value) {
         char* end = nullptr;
         const long scale = std::strtol(value.c_str(), &end, 10);
         if (value.empty() || value[0] < '0' || value[0] > '9' || *end != '\0' || scale < 1 || scale > 64) {
             return "option '--scale' needs a whole number from 1 to 64, not '" + value + "'";
         }
         o.scale = static_cast<int>(scale);
         return std::string();
     }},
    {"--window", nullptr, nullptr, "start in a window (the default; F11 or Alt+Enter switches)",
     [](Options& o, const std::string&) {
         o.fullscreen = 0;
         return std::string();
     }},
    {"--fullscreen", nullptr, nullptr, "start full screen, the picture enlarged by whole pixels on black",
     [](Options& o, const std::string&) {
         o.fullscreen = 1;
         return std::string();
     }},
};

const OptionRule* FindRule(const std::string& name) {
    for (const OptionRule& rule : kRules) {
        if (name == rule.name || (rule.shortName != nullptr && name == rule.shortName)) return &rule;
    }
    return nullptr;
}
}  // namespace

ParsedOptions ParseOptions(const std::vector<std::string>& args) {
    ParsedOptions parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.size() < 2 || arg[0] != '-') {
            parsed.error = "unexpected argument '" + arg + "'";
            return parsed;
        }
        const std::size_t equals = arg.rfind("--", 0) == 0 ? arg.find('=') : std::string::npos;
        const std::string name = arg.substr(0, equals);
        const OptionRule* rule = FindRule(name);
        if (rule == nullptr) {
            parsed.error = "unknown option '" + name + "'";
            return parsed;
        }
        std::string value;
        if (rule->valueName == nullptr) {
            if (equals != std::string::npos) {
                parsed.error = "option '" + name + "' takes no value";
                return parsed;
            }
        } else if (equals != std::string::npos) {
            value = arg.substr(equals + 1);
        } else if (i + 1 < args.size()) {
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
        if (left.size() < 22) left.resize(22, ' ');
        text += left + rule.help + "\n";
    }
    return text;
}

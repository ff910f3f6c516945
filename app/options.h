// The command line: the options the game takes, read into one plain record.
#pragma once
#include <string>
#include <vector>
#include "platform/kit/kit.h"

// --bind ACTION=KEY: the key configuration's position (0 up ... 6 dash) and the key's code.
struct KeyBinding {
    int position = 0;
    int code = 0;
};

// What the command line asked for. No options: the game runs as it always has.
struct Options {
    bool help = false;     // --help: print the options, keys, mode and folders, then stop
    bool version = false;  // --version: print the version, then stop
    std::string dataDir;   // --data-dir DIR: keep Data/ in DIR/Data/; "" keeps the mode's own
    std::vector<KeyBinding> bindings;  // --bind, each one kept, in order
    int scale = 0;         // --scale N: the window N times 640x480; 0 the largest that fits the desktop
    kit::ScreenChoice screen = kit::ScreenChoice::AsGameAsks;  // --fullscreen, --window
    bool noPause = false;  // --no-pause: run on while the window is behind another or minimised
};

struct ParsedOptions {
    Options options;
    std::string error;  // one line saying what is wrong; "" when the command line is usable
};

// Reads the arguments after the program's name. "--name VALUE" and "--name=VALUE" both work;
// a later option of the same name replaces an earlier one (each --bind is kept).
ParsedOptions ParseOptions(const std::vector<std::string>& args);

// The options for --help, one line each, in the order of the option table.
std::string OptionsHelp();
// The key names --bind takes, with their codes, for --help.
std::string KeyNamesHelp();

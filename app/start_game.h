// The program's start: the command line, the choice of folders, then the game.
#pragma once
#include <string>
#include <vector>
#include "app/game_folders.h"
#include "app/options.h"

// What to do with a command line, decided before anything is changed or opened.
struct StartDecision {
    bool run = false;     // start the game with `plan`
    int exitStatus = 0;   // the program's status when it does not run: 0, 1 (nowhere to run) or 2 (bad command line)
    std::string out;      // for standard output
    std::string err;      // for standard error
    Options options;
    FolderPlan plan;
};

// args: the arguments after the program's name.
StartDecision DecideStart(const std::vector<std::string>& args, const FolderFacts& facts);

// The folders as the system finds them now: the working folder, the executable's installed data
// folder, XDG_DATA_HOME and HOME.
FolderFacts GatherFolderFacts();

// main's whole work: decides, prints, makes the save folder and enters it, then runs the game.
// The exit status: RunGame's, or DecideStart's when the game does not run, or 1 when the
// save folder cannot be made or entered.
int StartGame(int argc, char** argv);

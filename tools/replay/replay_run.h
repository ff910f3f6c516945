// Runs the real game from a parsed replay script through the scripted kit.
#pragma once
#include <functional>
#include <set>
#include <string>
#include "save/replay_script.h"

struct TitleScene;
struct BattleScene;

struct ReplayOptions {
    std::FILE* trace = nullptr;   // JSON lines, one a pass; none when null
    std::set<long> shots;         // passes whose back buffer is written as a picture
    std::string shotDir;
    bool shotPng = false;         // PNG pictures instead of BMP
    int shotScale = 1;            // PNG pictures enlarged by whole pixels
    bool watch = false;           // a real window at the game's pace, with sound
    bool gameFiles = true;        // off: no file opened (ScriptedKitOptions), without pictures
    bool drawPixels = false;      // every pass drawn to pixels, for an observer taking pictures
    // Called after every pass's update and drawing, before any scene switch of that pass.
    std::function<void(long pass, const TitleScene* title, const BattleScene* battle,
                       const std::vector<std::string>& sounds)> observer;
};

struct ReplayResult {
    int status = 0;               // RunGame's exit status
    long passes = 0;
    bool shotFailed = false;      // a picture could not be written
};

ReplayResult RunReplay(const ParsedScript& script, const ReplayOptions& options);

// Where a replay stands in its script.
struct ScriptPlayhead {
    std::size_t stepIndex = 0;  // the step after the one playing
    long stepPassesLeft = 0;    // passes the playing step still holds
};
// Called before each pass (RunHooks::beforePass): gives the scripted kit the script's input for
// the pass and moves the playhead on. The script's last pass closes the window; that pass still
// runs to its end.
void FeedScriptPass(ScriptPlayhead& head, const ParsedScript& script, long pass);

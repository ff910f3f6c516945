// A verified run's pictures (its start, its busiest moment, its end) and its story (distance and
// HP at sampled passes, the moments that mattered), drawn by the replay tool once, on first view,
// under the verifier's limits, then kept as files named by the run's id alone.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>
#include "board/board_limits.h"
#include "board/run_store.h"

struct RunPictures {
    std::string folder;      // FOLDER/ID/{story.json,start.png,busiest.png,end.png}; FOLDER/ID.failed
    std::string replayTool;  // empty: no pictures are drawn
    std::string gameDir;
    BoardLimits limits;
    std::mutex drawing;      // one run drawn at a time; other first views wait for it
};

struct StoryPoint {
    long pass = 0;
    std::uint32_t distance = 0;
    int hp = 0;
};
struct StoryMark {
    long pass = 0;
    std::string kind;        // dash, repair, hit
    std::uint32_t distance = 0;
};
struct StoryView {
    long passes = 0;
    int hpMax = 0;
    std::vector<StoryPoint> samples;
    std::vector<StoryMark> moments;
    long dashes = 0, repairs = 0, hits = 0;
    long lastHit = 0;
    std::uint32_t lastHitDistance = 0;
    long startPass = 0, busiestPass = 0, endPass = 0;  // all 0: too long a run to draw
};

// None: not drawn yet; Off: this board draws none (no replay tool or game folder).
enum class StoryState { Ready, Drawing, Failed, None, Off };
struct StoryLookup {
    StoryState state = StoryState::None;
    StoryView story;
    std::string reason;      // why it could not be drawn
};

// The run's story, drawn now when it never was (a verified run only; `body` its file). Drawing
// when another run is being drawn answers Drawing at once.
StoryLookup RunStoryOf(RunPictures& pictures, const RunRecord& run, const std::string& body);
// The kept story, never drawing.
StoryLookup KeptStory(const RunPictures& pictures, long long id);
// One of the run's kept pictures (start, busiest, end); false when there is none.
bool ReadRunPicture(const RunPictures& pictures, long long id, const std::string& which, std::string& bytes);
// Reads a story.json as the replay tool writes it; false when it is not one.
bool ParseStory(const std::string& text, StoryView& story);

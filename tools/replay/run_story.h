// A run's story as the board shows it: distance and HP at sampled passes, and the moments that
// mattered (dashes, repairs, hits), read from the replay's state after each pass.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct BattleScene;

// Distance and HP at one sampled pass.
struct StorySample {
    long pass = 0;
    std::uint32_t distance = 0;  // hundredths, as the score counts them
    int hp = 0;
};

enum class MomentKind { Dash, Repair, Hit };

struct StoryMoment {
    long pass = 0;
    MomentKind kind = MomentKind::Dash;
    std::uint32_t distance = 0;
};

// The most moments kept; counts go on past it.
inline constexpr std::size_t kMostStoryMoments = 200;
// A chart never needs more points than this.
inline constexpr long kMostStorySamples = 400;

struct RunStory {
    long passes = 0;
    long stride = 0;   // every stride-th pass is sampled, and the last battle pass
    int hpMax = 0;
    std::vector<StorySample> samples;
    std::vector<StoryMoment> moments;
    long dashes = 0, repairs = 0, hits = 0;
    long lastHit = 0;  // 0: never hit
    std::uint32_t lastHitDistance = 0;
    // The passes of the run's pictures: its start of play, its busiest field, the end of play.
    long startPass = 0, busiestPass = 0, endPass = 0;
};

// The sampling stride for a run of `totalPasses`: every second of play (60 passes), wider for
// long runs so a chart holds at most kMostStorySamples points.
long StoryStride(long long totalPasses);

// What the run's story keeps between passes.
struct StoryRecorder {
    RunStory story;
    bool dashing = false;
    int repairTint = 0, damageTint = 0;
    bool seenTint = false;
    StorySample last;  // the latest battle pass, sampled at the end
    bool seenBattle = false;
};

StoryRecorder StartStory(long long totalPasses);
// After each pass; `battle` is null on the title's passes.
void ObserveStory(StoryRecorder& recorder, long pass, const BattleScene* battle);
// The story once the replay ended.
RunStory FinishStory(StoryRecorder& recorder);

// One line of JSON: {"passes","stride","hp_max","samples":[[pass,distance,hp]...],
// "moments":[[pass,"dash|repair|hit",distance]...],"dashes","repairs","hits","last_hit",
// "last_hit_distance","pictures":{"start","busiest","end"}}.
std::string StoryJson(const RunStory& story);
const char* MomentName(MomentKind kind);

// Sampling a replay into a run's story.
#include "tools/replay/run_story.h"
#include "units/battle_records.h"

// Turns a replay into a chart and a list of moments by comparing each battle pass with the one
// before. StartStory fixes the stride, ObserveStory then takes the passes in order, and
// FinishStory closes the samples before StoryJson prints them. The recorder carries the previous
// pass's dash flag and tint timers between calls. The stride widens by whole seconds: 24000 passes
// keep 60 (400 samples), 24060 would give 401 and so take 120.
long StoryStride(long long totalPasses) {
    const long perSecond = 60;
    long stride = perSecond;
    while (totalPasses / stride > kMostStorySamples) stride += perSecond;
    return stride;
}

StoryRecorder StartStory(long long totalPasses) {
    StoryRecorder recorder;
    recorder.story.stride = StoryStride(totalPasses);
    return recorder;
}

namespace {
void AddMoment(RunStory& story, long pass, MomentKind kind, std::uint32_t distance) {
    // Once full, the list keeps the earliest moments and drops later ones.
    if (story.moments.size() < kMostStoryMoments) story.moments.push_back({pass, kind, distance});
}
}  // namespace

void ObserveStory(StoryRecorder& recorder, long pass, const BattleScene* battle) {
    RunStory& story = recorder.story;
    story.passes = pass;
    if (battle == nullptr) return;
    const Golem& golem = battle->golem;
    const std::uint32_t distance = battle->advance.distance;
    story.hpMax = golem.hpMax;
    recorder.seenBattle = true;
    // The tint timers count down by one a pass; one that did not was just set by a repair picked
    // up or a hit taken. They run only in play, so only two passes of play in a row compare.
    const bool playing = battle->sequence.phase == BattlePhase::Play;
    const bool started = recorder.seenTint && playing;
    // Only the pass where the flag turns on counts, so a dash held over many passes is one dash.
    if (golem.dashing && !recorder.dashing) {
        ++story.dashes;
        AddMoment(story, pass, MomentKind::Dash, distance);
    }
    // With 4 remembered, 3 is the plain countdown, while 10 means a new repair.
    if (started && golem.repairTintTimer != recorder.repairTint - 1) {
        ++story.repairs;
        AddMoment(story, pass, MomentKind::Repair, distance);
    }
    if (started && golem.damageTintTimer != recorder.damageTint - 1) {
        ++story.hits;
        story.lastHit = pass;
        story.lastHitDistance = distance;
        AddMoment(story, pass, MomentKind::Hit, distance);
    }
    // Remembered only after the comparisons above, which need the previous pass's values.
    recorder.dashing = golem.dashing;
    recorder.repairTint = golem.repairTintTimer;
    recorder.damageTint = golem.damageTintTimer;
    recorder.seenTint = playing;
    recorder.last = {pass, distance, golem.hp};
    // The stride must not be zero here; StartStory sets it, while a default RunStory holds 0.
    if (pass % story.stride == 0) story.samples.push_back(recorder.last);
}

RunStory FinishStory(StoryRecorder& recorder) {
    RunStory& story = recorder.story;
    // With stride 60, a battle last seen at pass 150 gets that extra sample; one last seen at 120
    // already has it. A second call therefore adds nothing.
    if (recorder.seenBattle && (story.samples.empty() || story.samples.back().pass != recorder.last.pass))
        story.samples.push_back(recorder.last);
    return story;
}

const char* MomentName(MomentKind kind) {
    switch (kind) {
        case MomentKind::Dash: return "dash";
        case MomentKind::Repair: return "repair";
        case MomentKind::Hit: return "hit";
    }
    // Reached only by a value outside the enum.
    return "dash";
}

std::string StoryJson(const RunStory& story) {
    // Widening to long long lets one helper print the signed and the unsigned fields unchanged.
    const auto n = [](long long v) { return std::to_string(v); };
    std::string out = "{\"passes\":" + n(story.passes) + ",\"stride\":" + n(story.stride) +
                      ",\"hp_max\":" + n(story.hpMax) + ",\"samples\":[";
    for (std::size_t i = 0; i < story.samples.size(); ++i) {
        const StorySample& s = story.samples[i];
        out += (i ? ",[" : "[") + n(s.pass) + "," + n(s.distance) + "," + n(s.hp) + "]";
    }
    out += "],\"moments\":[";
    for (std::size_t i = 0; i < story.moments.size(); ++i) {
        const StoryMoment& m = story.moments[i];
        out += (i ? ",[" : "[") + n(m.pass) + ",\"" + MomentName(m.kind) + "\"," + n(m.distance) + "]";
    }
    // The picture passes are not set by the functions above, so they print as 0 unless the caller
    // fills them in.
    out += "],\"dashes\":" + n(story.dashes) + ",\"repairs\":" + n(story.repairs) + ",\"hits\":" + n(story.hits) +
           ",\"last_hit\":" + n(story.lastHit) + ",\"last_hit_distance\":" + n(story.lastHitDistance) + ",\"pictures\":{\"start\":" + n(story.startPass) +
           ",\"busiest\":" + n(story.busiestPass) + ",\"end\":" + n(story.endPass) + "}}";
    return out;
}

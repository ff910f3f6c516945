// Drawing a run's three pictures and sampling its story in one headless replay.
#include "tools/replay/replay_story.h"
#include <cstdio>
#include "battle/battle_scene.h"
#include "platform/hosts/scripted.h"
#include "platform/kit/kit.h"
#include "tools/replay/replay_png.h"
#include "tools/replay/replay_run.h"
#include "save/replay_script.h"
#include "tools/replay/run_story.h"

namespace {
// Replays a run once with an observer that samples the story and, when pictures are wanted, keeps
// three encoded PNGs in memory: the first pass of play, its fullest pass and its end. Busyness,
// the number of objects, troops and effects, decides which pass is the fullest. The script is
// checked before the replay, and the story and pictures go to the folder only after RunReplay has
// returned status 0.
std::size_t Busyness(const BattleScene& battle) {
    return battle.field.objects.size() + battle.field.troops.size() + battle.effects.size();
}
}  // namespace

int WriteRunStory(const std::string& path, const std::string& text, const std::string& dir, bool pictures) {
    if (pictures && !kPngWriting) {
        std::fprintf(stderr, "stonestomp-replay: this build writes no PNG pictures (built without libstb-dev)\n");
        return 2;
    }
    const ParsedScript script = ParseReplayScript(text);
    if (script.errorLine != 0 || script.totalFrames == 0) {
        std::fprintf(stderr, "%s: not a run\n", path.c_str());
        return 2;
    }
    StoryRecorder recorder = StartStory(script.totalFrames);
    std::string start, busiest, end;
    std::size_t mostBusy = 0;
    // Encodes the back buffer as it stands at the moment of the call, so it must run inside the
    // observer, while the wanted pass is still there.
    const auto picture = [] {
        return EncodePng(kit::ScriptBackBuffer(), kit::kScreenWidth, kit::kScreenHeight, 1);
    };
    ReplayOptions options;
    options.drawPixels = pictures;
    // The observer holds this function's locals by reference, which works because RunReplay makes
    // its calls before it returns.
    options.observer = [&](long pass, const TitleScene*, const BattleScene* battle, const std::vector<std::string>&) {
        ObserveStory(recorder, pass, battle);
        // The recorder has already seen the pass by now, so passes without a battle and runs
        // without pictures are still observed.
        if (battle == nullptr || !pictures) return;
        RunStory& story = recorder.story;
        const bool playing = battle->sequence.phase == BattlePhase::Play;
        if (playing && start.empty()) {
            start = picture();
            story.startPass = pass;
        }
        // Only a strictly larger count takes a new picture, so the earliest of equal passes wins:
        // counts of 3, 5, 5, 4 encode twice, at the 3 and at the first 5. An empty field never
        // counts, as the comparison starts from 0.
        if (playing && Busyness(*battle) > mostBusy) {
            mostBusy = Busyness(*battle);
            busiest = picture();
            story.busiestPass = pass;
        }
        // The field as the golem falls, the pass play ends; the script's last pass otherwise.
        const bool ended = battle->sequence.phase != BattlePhase::Start && !playing;
        // An endPass of 0 means that no end has been taken yet, which keeps the first one.
        if (story.endPass == 0 && (ended || pass == script.totalFrames)) {
            end = picture();
            story.endPass = pass;
        }
    };
    const ReplayResult replay = RunReplay(script, options);
    if (replay.status != 0) {
        std::fprintf(stderr, "%s: the game could not be played\n", path.c_str());
        return 1;
    }
    RunStory story = FinishStory(recorder);
    if (!pictures) {
        if (!WriteWholeFile(dir + "/story.json", StoryJson(story) + "\n")) {
            std::fprintf(stderr, "stonestomp-replay: the story could not be written to %s\n", dir.c_str());
            return 1;
        }
        std::printf("story: %ld passes, %zu samples, no pictures\n", story.passes, story.samples.size());
        return 0;
    }
    // No pass of play had anything on the field, so the end picture stands in, and the pass number
    // changes with it to keep story.json in step with the files.
    if (busiest.empty()) {
        busiest = end;
        story.busiestPass = story.endPass;
    }
    if (start.empty()) {
        start = end;
        story.startPass = story.endPass;
    }
    // The chain stops at the first failure. story.json comes last, so it is written only after all
    // three pictures.
    const bool written = !end.empty() && WriteWholeFile(dir + "/start.png", start) &&
                         WriteWholeFile(dir + "/busiest.png", busiest) && WriteWholeFile(dir + "/end.png", end) &&
                         WriteWholeFile(dir + "/story.json", StoryJson(story) + "\n");
    if (!written) {
        std::fprintf(stderr, "stonestomp-replay: the story could not be written to %s\n", dir.c_str());
        return 1;
    }
    std::printf("story: %ld passes, %zu samples\n", story.passes, story.samples.size());
    return 0;
}

// A run's story: which passes are sampled, which moments are counted, and the record the replay
// tool writes read back by the board as it was written; the board's pixel face and charts.
#include <gtest/gtest.h>
#include "board/board_look.h"
#include "board/run_pictures.h"
#include "tools/replay/run_story.h"
#include "units/battle_records.h"

namespace {
// Feeds a hand-made battle to the story recorder pass by pass and checks which samples and moments
// it keeps. The finished story is then written as JSON and read back by the board's parser, which
// must also refuse malformed text. The last tests check the SVG text of the pixel headings and of
// the run chart.
TEST(RunStoryStride, EverySecondOfPlayWidenedForLongRuns) {
    const struct {
        long passes;
        long stride;
    } cases[] = {{1, 60}, {1148, 60}, {24000, 60}, {24060, 120}, {60125, 180}, {250000, 660}};
    // 24000 passes at stride 60 make 400 samples and keep it; 24060 would make 401 and widen to
    // 120. For 250000, a stride of 600 would still give 416, so it becomes 660 with 378.
    for (const auto& c : cases) {
        EXPECT_EQ(StoryStride(c.passes), c.stride) << c.passes;
        EXPECT_LE(c.passes / StoryStride(c.passes), kMostStorySamples) << c.passes;
    }
}

// A battle in play at a distance and HP, its tints counting down as the game counts them.
struct Battle {
    BattleScene scene;
    StoryRecorder recorder = StartStory(600);
    long pass = 0;
    Battle() {
        scene.sequence.phase = BattlePhase::Play;
        scene.golem.hpMax = 5000;
        scene.golem.hp = 5000;
    }
    // The recorder looks after the distance has grown but before the tints count down. A timer set
    // to 15 by a test is therefore seen as 15 on the next pass, then as 14, and so on. The timers
    // are not stopped at 0.
    void Pass(int passes = 1) {
        for (int i = 0; i < passes; ++i) {
            ++pass;
            scene.advance.distance += 100;
            ObserveStory(recorder, pass, &scene);
            --scene.golem.damageTintTimer;
            --scene.golem.repairTintTimer;
        }
    }
};

TEST(RunStoryMoments, DashesRepairsAndHitsCountedWhenTheyBegin) {
    Battle b;
    b.Pass(10);
    b.scene.golem.dashing = true;  // one dash over three passes
    b.Pass(3);
    b.scene.golem.dashing = false;
    b.Pass();
    b.scene.golem.repairTintTimer = 15;  // a repair
    b.Pass(20);
    b.scene.golem.damageTintTimer = 15;  // a hit, then a soldier's hit while its tint still runs
    b.Pass(5);
    // After five passes the countdown has reached 10, so a 1 here is a jump and no ordinary step,
    // and counts as a second hit. Passes so far are 10 + 3 + 1 + 20 + 5 = 39, which puts this hit
    // at pass 40 and distance 4000.
    b.scene.golem.damageTintTimer = 1;
    b.Pass(30);
    const RunStory story = FinishStory(b.recorder);
    EXPECT_EQ(story.dashes, 1);
    EXPECT_EQ(story.repairs, 1);
    EXPECT_EQ(story.hits, 2);
    EXPECT_EQ(story.lastHit, 40);
    EXPECT_EQ(story.lastHitDistance, 4000u);
    // The dash at pass 11, the repair at 15 and the hits at 35 and 40.
    ASSERT_EQ(story.moments.size(), 4u);
    EXPECT_EQ(story.moments[0].pass, 11);
    EXPECT_EQ(story.moments[0].kind, MomentKind::Dash);
    EXPECT_EQ(story.moments[1].kind, MomentKind::Repair);
}

TEST(RunStoryMoments, NothingCountedOutsidePlayWhereTheTintsStandStill) {
    Battle b;
    b.scene.sequence.phase = BattlePhase::Start;
    b.scene.golem.damageTintTimer = 3;
    // Observed directly and not through Pass, which would count the tint down; here it stays at 3.
    for (int i = 0; i < 5; ++i) {
        ++b.pass;
        ObserveStory(b.recorder, b.pass, &b.scene);  // the start sequence runs no tints
    }
    b.scene.sequence.phase = BattlePhase::Play;
    b.Pass(5);
    b.scene.sequence.phase = BattlePhase::GameOver;
    // The tint now stands still again, where in play it would fall by one a pass; that must not
    // look like a new hit.
    for (int i = 0; i < 5; ++i) ObserveStory(b.recorder, ++b.pass, &b.scene);
    EXPECT_EQ(FinishStory(b.recorder).hits, 0);
}

TEST(RunStoryMoments, KeptToTheMostWhileTheCountsGoOn) {
    Battle b;
    b.Pass();  // the first pass of play has none before it to compare with
    for (std::size_t i = 0; i < kMostStoryMoments + 50; ++i) {
        // The countdown would show 14 on the next pass, so setting 15 again makes every pass a new
        // repair.
        b.scene.golem.repairTintTimer = 15;
        b.Pass();
    }
    const RunStory story = FinishStory(b.recorder);
    EXPECT_EQ(story.moments.size(), kMostStoryMoments);
    EXPECT_EQ(story.repairs, static_cast<long>(kMostStoryMoments + 50));
}

TEST(RunStorySamples, EveryStrideAndTheLastBattlePass) {
    Battle b;
    // The title pass takes number 1, so the battle passes run from 2 to 131, and pass 60 is the
    // 59th of them, at distance 5900.
    ObserveStory(b.recorder, ++b.pass, nullptr);  // a title pass is never sampled
    b.Pass(130);
    const RunStory story = FinishStory(b.recorder);
    ASSERT_EQ(story.samples.size(), 3u);
    EXPECT_EQ(story.samples[0].pass, 60);
    EXPECT_EQ(story.samples[0].distance, 5900u);
    EXPECT_EQ(story.samples[1].pass, 120);
    // 131 is no multiple of 60; it is kept because it is the last battle pass.
    EXPECT_EQ(story.samples[2].pass, 131);
    EXPECT_EQ(story.samples[2].distance, 13000u);
    EXPECT_EQ(story.samples[2].hp, 5000);
}

TEST(RunStoryRecord, ReadBackByTheBoardAsWritten) {
    Battle b;
    b.Pass(70);
    // HP below zero must come back with its sign, not as 0 or a huge number.
    b.scene.golem.hp = -2;
    b.scene.golem.damageTintTimer = 15;
    b.Pass(61);
    RunStory story = FinishStory(b.recorder);
    // These passes are filled in by hand, each with its own value, so that a mix-up between them
    // in the JSON would show.
    story.startPass = 3;
    story.busiestPass = 50;
    story.endPass = 131;
    StoryView view;
    ASSERT_TRUE(ParseStory(StoryJson(story), view));
    EXPECT_EQ(view.passes, 131);
    EXPECT_EQ(view.hpMax, 5000);
    ASSERT_EQ(view.samples.size(), story.samples.size());
    EXPECT_EQ(view.samples.back().hp, -2);
    ASSERT_EQ(view.moments.size(), 1u);
    EXPECT_EQ(view.moments[0].kind, "hit");
    EXPECT_EQ(view.lastHit, 71);
    EXPECT_EQ(view.busiestPass, 50);
    EXPECT_EQ(view.endPass, 131);
}

TEST(RunStoryRecord, AnythingElseIsRefused) {
    // The last text carries a tag as a moment's kind; the whole story must be refused.
    for (const char* text : {"", "[]", "{\"passes\":1}", "not json",
                             R"({"passes":5,"stride":60,"hp_max":1,"samples":[],"moments":[[1,"<b>",0]],"dashes":0,)"
                             R"("repairs":0,"hits":0,"last_hit":0,"last_hit_distance":0,"pictures":{"start":0,"busiest":0,"end":0}})"}) {
        StoryView view;
        EXPECT_FALSE(ParseStory(text, view)) << text;
    }
}

TEST(BoardLook, PixelHeadingsNameTheirTextEscaped) {
    const std::string svg = PixelText("<b>\"x'", 2);
    EXPECT_NE(svg.find("aria-label=\"&lt;b&gt;&quot;x&#39;\""), std::string::npos) << svg;
    EXPECT_EQ(svg.find("<b>"), std::string::npos);
    // "I" in the 5x7 face: 3 + 5 + 3 filled pixels, and a shadow of each.
    const std::string i = PixelText("I", 1);
    std::size_t squares = 0;
    // Each pixel is drawn as one unit square with this path piece, so counting the pieces counts
    // the pixels.
    for (std::size_t at = i.find("h1v1h-1z"); at != std::string::npos; at = i.find("h1v1h-1z", at + 1)) ++squares;
    EXPECT_EQ(squares, 2u * 11u);
}

TEST(BoardLook, ChartPointsFollowTheSamples) {
    StoryView story;
    story.passes = 200;
    story.hpMax = 1000;
    story.samples = {{0, 0, 1000}, {100, 5000, 500}, {200, 10000, 0}};
    const std::string svg = RunChartSvg(story);
    EXPECT_NE(svg.find("data-samples=\"0,0,1000 100,5000,500 200,10000,0\""), std::string::npos) << svg;
    // Distance: x runs from 44 to 592 over the 200 passes, so pass 100 lies at 44 + 274 = 318.
    // SVG's y grows downwards: 0 is at 168, the greatest distance at 8, half of it at 88.
    EXPECT_NE(svg.find("points=\"44.0,168.0 318.0,88.0 592.0,8.0 \""), std::string::npos) << svg;
    // HP on the same height: full at 8, half at 88, none at 168.
    EXPECT_NE(svg.find("points=\"44.0,8.0 318.0,88.0 592.0,168.0 \""), std::string::npos) << svg;
}
}  // namespace

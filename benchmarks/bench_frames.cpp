// Frame benchmarks: the floor (one full-screen opaque box), the busiest battle frame, a typical
// play frame of a replayed game, and a title frame in the menu, all drawn with the real pictures
// through the software renderer the window uses.
#include <memory>
#include <benchmark/benchmark.h>
#include "app/run_game.h"
#include "battle/battle_draw.h"
#include "battle/battle_phases.h"
#include "battle/battle_scene.h"
#include "benchmarks/bench_support.h"
#include "platform/kit/kit.h"
#include "platform/hosts/scripted.h"
#include "records/input_state.h"
#include "title/title_draw.h"
#include "tools/replay/replay_run.h"
#include "title/title_scene.h"
#include "title/title_update.h"
#include "units/effects.h"
#include "units/field_units.h"

namespace {

// Whatever the renderer still holds queued is drawn before the clock stops.
void FinishDrawing() { benchmark::DoNotOptimize(kit::ScriptPixel(0, 0)); }

void BM_FullScreenOpaqueBox(benchmark::State& state) {
    ReportFloor(state);
    ScriptedKitRun kit;
    if (!kit.started()) return state.SkipWithError("the scripted kit did not start");
    int shade = 0;
    for (auto _ : state) {
        kit::SetBlendMode(kit::BlendMode::Opaque, 0);
        kit::DrawBox(0, 0, kit::kScreenWidth, kit::kScreenHeight, kit::MakeColor(shade, shade, shade), kit::Fill::Filled);
        FinishDrawing();
        shade = (shade + 1) & 0xFF;
    }
}
BENCHMARK(BM_FullScreenOpaqueBox)->Unit(benchmark::kMicrosecond);

// Runs frames without input until the phase is `phase`; false when it never comes.
bool RunUntilPhase(BattleScene& scene, BattlePhase phase) {
    const InputState input;
    for (int frame = 0; frame < 2000; ++frame) {
        if (scene.sequence.phase == phase) return true;
        UpdateBattleScene(scene, input);
        DrawBattleScene(scene);
    }
    return scene.sequence.phase == phase;
}

// Adds units of one type spread over the screen; the sprite takes the given scale.
void AddUnits(BattleScene& scene, UnitList& list, UnitType type, int count, float scale, int& seed) {
    for (int i = 0; i < count; ++i, ++seed) {
        std::unique_ptr<Unit> unit = CreateUnit(scene.field, scene.pictures, type);
        if (!unit) return;
        unit->sprite.scale = scale;
        // A fixed scatter over the screen and a little beyond its edges.
        unit->hit.posX = ((seed * 137) % 700 - 60) * 100;
        unit->hit.posY = ((seed * 89) % 540 - 60) * 100;
        list.push_back(std::move(unit));
    }
}

// The busiest screen the game can show: the result screen over a full field of 201 units and
// 101 explosions, the 800-pixel one among them, with the white flash, a half fade and the HUD.
// The game's own sequences place the HUD and the result overlay; the crowd is added on top.
bool BuildBusiestScene(BattleScene& scene) {
    LoadBattleScene(scene);
    if (!RunUntilPhase(scene, BattlePhase::Play)) return false;
    scene.golem.hp = 0;
    if (!RunUntilPhase(scene, BattlePhase::Result)) return false;
    scene.field.objects.clear();
    scene.field.troops.clear();
    scene.effects.clear();
    int seed = 1;
    AddUnits(scene, scene.field.objects, UnitType::Mountain, 30, 3.0f, seed);
    AddUnits(scene, scene.field.objects, UnitType::Castle, 10, 1.0f, seed);
    AddUnits(scene, scene.field.objects, UnitType::Fortress, 10, 1.0f, seed);
    AddUnits(scene, scene.field.objects, UnitType::RepairItem, 5, 2.0f, seed);
    AddUnits(scene, scene.field.troops, UnitType::BombSoldier, 46, 1.0f, seed);
    AddUnits(scene, scene.field.troops, UnitType::Soldier, 100, 1.0f, seed);
    // The big blast of the game over, its four smaller ones, then the hits of a long fight.
    SpawnEffect(scene.effects, 0, 150, 380, 800, 125, scene.sounds.explosionSound, 255);
    for (int i = 0; i < 4; ++i) SpawnEffect(scene.effects, 0, 100 + 60 * i, 330 + 40 * i, 100, 25, scene.sounds.explosionSound, 255);
    const int radii[] = {13, 37, 80, 100, 150, 300};
    for (int i = 0; scene.effects.size() < 101; ++i) {
        SpawnEffect(scene.effects, 0, (i * 211) % kit::kScreenWidth, (i * 113) % kit::kScreenHeight, radii[i % 6], 10,
                    scene.sounds.explosionSound, 200);
    }
    scene.sequence.flashAlpha = 255;
    scene.sequence.fadeAlpha = 128;
    scene.hud.cursorVisible = true;
    scene.golem.aimX = 400;
    scene.golem.aimY = 200;
    return scene.field.objects.size() + scene.field.troops.size() == 201 && scene.effects.size() == 101;
}

// Every explosion back at its full size for one more frame: a handful of stores.
void RearmEffects(BattleScene& scene) {
    for (auto& effect : scene.effects) {
        effect->state = EffectState::Growing;
        effect->timer = 1;
        effect->visible = true;
    }
}

// The timed body on its own, so a profiler can single it out (--toggle-collect=*BusiestFrame*).
[[gnu::noinline]] void BusiestFrame(BattleScene& scene, const InputState& input) {
    RearmEffects(scene);
    UpdateBattleScene(scene, input);
    DrawBattleScene(scene);
    FinishDrawing();
    kit::StartPass();  // as every pass of the game ends
}

void BM_BusiestBattleFrame(benchmark::State& state) {
    ReportFloor(state);
    BenchGameFolder folder;
    ScriptedKitRun kit;
    auto scene = std::make_unique<BattleScene>();
    if (!kit.started() || !BuildBusiestScene(*scene)) {
        DestroyBattleScene(*scene);
        return state.SkipWithError("the busiest scene could not be built");
    }
    const InputState input;
    for (auto _ : state) BusiestFrame(*scene, input);
    state.counters["units"] = static_cast<double>(scene->field.objects.size() + scene->field.troops.size());
    state.counters["effects"] = static_cast<double>(scene->effects.size());
    DestroyBattleScene(*scene);
}
BENCHMARK(BM_BusiestBattleFrame)->Unit(benchmark::kMillisecond);

// A typical play frame: full_game.txt is replayed through the real frame loop, and from pass
// 400 on (mid-play) each timed iteration is one whole pass: FrameStep with its clearing, then
// UpdateBattleScene with its drawing. The frames differ, as they do in play; the mean is typical.
constexpr long kFirstTimedPass = 400;
constexpr long kTimedPasses = 500;

struct PlayProbe {
    benchmark::State* state = nullptr;
    const ParsedScript* script = nullptr;
    ScriptPlayhead playhead;
    bool finished = false;      // the benchmark has all its iterations
    long notPlayPasses = 0;     // timed passes that were not play frames
};

void ProbeBeforePass(void* context, long pass) {
    auto& probe = *static_cast<PlayProbe*>(context);
    FeedScriptPass(probe.playhead, *probe.script, pass);
    if (pass >= kFirstTimedPass && !probe.finished && !probe.state->KeepRunning()) {
        probe.finished = true;
        kit::ScriptCloseWindow();
    }
}

void ProbeAfterPass(void* context, long pass, const InputState&, const TitleScene*, const BattleScene* battle) {
    auto& probe = *static_cast<PlayProbe*>(context);
    if (pass >= kFirstTimedPass && !probe.finished && (battle == nullptr || battle->sequence.phase != BattlePhase::Play)) {
        ++probe.notPlayPasses;
    }
    FinishDrawing();
}

void BM_TypicalPlayFrame(benchmark::State& state) {
    ReportFloor(state);
    BenchGameFolder folder;
    const ParsedScript script = LoadReplayScript("full_game.txt");
    if (script.steps.empty()) return state.SkipWithError("no replay script");
    kit::UseScriptedKit({.drawPixels = true, .recordDrawCalls = false});
    PlayProbe probe;
    probe.state = &state;
    probe.script = &script;
    RunHooks hooks;
    hooks.context = &probe;
    hooks.beforePass = ProbeBeforePass;
    hooks.afterPass = ProbeAfterPass;
    RunGame(hooks);
    if (!probe.finished) return state.SkipWithError("the replay ended before the timed passes did");
    if (probe.notPlayPasses > 0) return state.SkipWithError("a timed pass was not a play frame");
}
BENCHMARK(BM_TypicalPlayFrame)->Iterations(kTimedPasses)->Unit(benchmark::kMillisecond);

// The timed body on its own, for a profiler (--toggle-collect=*TitleMenuPass*).
[[gnu::noinline]] void TitleMenuPass(TitleScene& scene, const InputState& input) {
    UpdateTitleMenu(scene, input);
    DrawTitleScene(scene);
    FinishDrawing();
    kit::StartPass();  // as every pass of the game ends
}

// The title's menu after its intro has run by itself: one menu update and the title's drawing.
void BM_TitleMenuFrame(benchmark::State& state) {
    ReportFloor(state);
    BenchGameFolder folder;
    ScriptedKitRun kit;
    auto scene = std::make_unique<TitleScene>();
    LoadTitleScene(*scene);
    kit::ScriptSetMouse(320, 300);
    const InputState input;
    for (int frame = 0; frame < 2000 && scene->state == TitleState::Intro; ++frame) {
        UpdateTitleIntro(*scene, input);
        DrawTitleScene(*scene);
    }
    if (!kit.started() || scene->state != TitleState::Menu) return state.SkipWithError("the title never reached its menu");
    for (auto _ : state) TitleMenuPass(*scene, input);
}
BENCHMARK(BM_TitleMenuFrame)->Unit(benchmark::kMillisecond);

}  // namespace

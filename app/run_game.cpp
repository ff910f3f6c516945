// Start-up, the frame loop with its scene switches, and shutdown.
#include "app/run_game.h"
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include "app/best_run.h"
#include "app/input_recorder.h"
#include "app/frame_step.h"
#include "battle/battle_draw.h"
#include "battle/battle_phases.h"
#include "battle/battle_scene.h"
#include "platform/kit/kit.h"
#include "save/best_run_file.h"
#include "save/key_config.h"
#include "title/title_draw.h"
#include "title/title_scene.h"
#include "title/title_update.h"

namespace {
constexpr int kEscapeKey = 1;

// Which scene the main loop runs.
enum class SceneMode { Title, Battle };

void UpdateTitle(TitleScene& title, const InputState& input) {
    switch (title.state) {
        case TitleState::Intro: UpdateTitleIntro(title, input); break;
        case TitleState::Menu: UpdateTitleMenu(title, input); break;
        case TitleState::Manual: UpdateTitleManual(title, input); break;
        case TitleState::Leaving: UpdateTitleLeaving(title); break;
        default: break;
    }
}

std::unique_ptr<TitleScene> NewTitle() {
    auto title = std::make_unique<TitleScene>();
    LoadTitleScene(*title);
    return title;
}

// Saves the run of the game that has just set a new best, before the best itself is stored.
void SaveBestRun(void* context, std::uint32_t distance) {
    char date[16] = "unknown";
    const std::time_t now = std::time(nullptr);
    if (const std::tm* utc = std::gmtime(&now)) std::strftime(date, sizeof date, "%Y-%m-%d", utc);
    // A run that cannot be written is passed over like a score that cannot: the game goes on.
    WriteBestRunFile(FormatBestRun(*static_cast<const BestRun*>(context), distance, STONESTOMP_VERSION, date));
}

std::unique_ptr<BattleScene> NewBattle(BestRun& run) {
    auto battle = std::make_unique<BattleScene>();
    LoadBattleScene(*battle);
    battle->sequence.newBest = NewBestHook{SaveBestRun, &run};
    return battle;
}

int Buttons(const InputState& input) { return input.mouseLeft | input.mouseRight | input.mouseMiddle; }
}  // namespace

bool ApplyStartupSettings() {
    kit::SetWindowTitle("StoneStomp");
    // The kit's defaults, kept as the one place that names the game's own window: 1x, windowed.
    kit::SetWindowScale(1.0);
    kit::ChangeWindowMode(kit::WindowMode::Windowed);
    const bool started = kit::PlatformInit() == 0;
    kit::SetTransparentColor(128, 128, 255);
    kit::SeedRandom(0);
    return started;
}

int RunGame() { return RunGame(RunHooks{}); }

int RunGame(const RunHooks& hooks) {
    auto input = std::make_unique<InputState>();
    if (!ApplyStartupSettings()) {
        // Without a window there is nothing to play: say why instead of looping blind.
        std::fprintf(stderr, "stonestomp: cannot start: %s\n", kit::PlatformError());
        kit::PlatformEnd();
        return 1;
    }
    KeyConfig keys;
    LoadKeyConfig(keys);
    kit::SetPlayKeys(keys.keyList.data(), static_cast<int>(keys.keyList.size()));
    SceneMode sceneMode = SceneMode::Title;
    FramePacing pacing;
    // A replay of a best run starts where its game began.
    kit::SkipRandom(hooks.randomDraws);
    input->mouseLeft = hooks.heldButtons & 1;
    input->mouseRight = hooks.heldButtons & 2;
    input->mouseMiddle = hooks.heldButtons & 4;
    BestRun run;
    StartBestRun(run, kit::RandomDrawCount(), Buttons(*input));
    std::unique_ptr<TitleScene> title = NewTitle();
    std::unique_ptr<BattleScene> battle;

    // Opt-in only: without the variable the game writes nothing of its own.
    InputRecorder recorder;
    const char* recordPath = std::getenv("STONESTOMP_RECORD");
    if (recordPath != nullptr && *recordPath != '\0') OpenInputRecorder(recorder, recordPath);

    bool quit = false;
    for (long pass = 1;; ++pass) {
        if (hooks.beforePass != nullptr) hooks.beforePass(hooks.context, pass);
        if (FrameStep(*input, pacing) == -1) quit = true;
        RecordPassStart(recorder);
        int x = 0, y = 0;
        kit::GetMousePosition(&x, &y);
        AddBestRunPass(run, x, y, Buttons(*input));

        if (sceneMode == SceneMode::Title) {
            UpdateTitle(*title, *input);
            DrawTitleScene(*title);
            if (title->state == TitleState::Quit) quit = true;
            if (hooks.afterPass != nullptr) hooks.afterPass(hooks.context, pass, *input, title.get(), nullptr);
            if (title->state == TitleState::StartGame) {
                kit::FreeAllImages();
                kit::FreeAllSounds();
                title.reset();
                battle = NewBattle(run);
                sceneMode = SceneMode::Battle;
            }
        } else {
            UpdateBattleScene(*battle, *input);
            DrawBattleScene(*battle);
            if (hooks.afterPass != nullptr) hooks.afterPass(hooks.context, pass, *input, nullptr, battle.get());
            if (battle->sequence.phase == BattlePhase::Done) {
                kit::FreeAllImages();
                kit::FreeAllSounds();
                DestroyBattleScene(*battle);
                battle.reset();
                title = NewTitle();
                sceneMode = SceneMode::Title;
                StartBestRun(run, kit::RandomDrawCount(), Buttons(*input));
            }
        }

        const bool escape = kit::IsKeyDown(kEscapeKey);
        RecordPassEnd(recorder, *input, escape);
        if (escape || quit) break;
    }
    CloseInputRecorder(recorder);

    kit::FreeAllImages();
    kit::FreeAllSounds();
    if (sceneMode == SceneMode::Title) {
        title.reset();
    } else {
        DestroyBattleScene(*battle);
        battle.reset();
    }
    input.reset();
    kit::PlatformEnd();
    return 0;
}

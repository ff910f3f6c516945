// A battle scene as the play phase finds it, with the game's own frame step, for tests.
#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "app/frame_step.h"
#include "battle/battle_scene.h"
#include "records/input_state.h"
#include "tests/support/temp_dir.h"

// Golem's top-left corner after the start sequence walked it in: (-90, 336) in pixels.
inline constexpr int kPlayGolemX = -9000;
inline constexpr int kPlayGolemY = 33600;

// Loads the scene, moves the golem to its play position, sets the phase to Play, gives the
// unit pictures distinct handles and the sounds silent files written into soundFolder, so that
// they are heard by name.
void PrepareBattleForPlay(BattleScene& scene, const std::filesystem::path& soundFolder);

// The next pass's FrameStep with these buttons down (1 left, 2 right, 4 middle): the game's own
// snapshot, which moves the current buttons to the previous ones.
void NextFrame(InputState& input, FramePacing& pacing, int mask);

// Sounds started since the last call, as bare file names ("03_se_atack.wav").
std::vector<std::string> TakeSoundNames();

// A test on a scene ready for play, with the scripted kit started and the generator at seed 0.
class PlayTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    BattleScene scene;
    InputState input;
    FramePacing pacing;

private:
    // The working folder: it has no Data/, so loading never writes a score file.
    std::unique_ptr<TempWorkDir> folder_;
};

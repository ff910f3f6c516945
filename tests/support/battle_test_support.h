// Shared helpers of the battle tests: a scripted kit, a scratch working folder, frame running.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "battle/battle_scene.h"
#include "records/input_state.h"
#include "tests/support/temp_dir.h"

// A fresh working folder with its own Data/ and, when asked, the game's pictures and sounds.
class BattleWorkDir : public TempWorkDir {
public:
    explicit BattleWorkDir(bool linkGameFiles = true) {
        if (linkGameFiles) LinkGameFiles(path());
    }
};

// Data/Score.dat of the working folder: the stored value, or -1 when it cannot be read.
std::int64_t ReadScoreFileValue();
void WriteScoreFileValue(std::uint32_t value);

// Whether the sound names (as ScriptTakeSounds gives them) end with this file name.
bool SoundIs(const std::string& name, const std::string& file);
// The sounds of the list whose names end with the file name.
int CountSound(const std::vector<std::string>& names, const std::string& file);

// Runs UpdateBattleScene once with the given input (no buttons by default).
void RunBattleFrame(BattleScene& scene, const InputState& input = {});
// Runs frames until the phase changes; the number of frames run, or -1 after `limit` frames.
int RunUntilPhaseChanges(BattleScene& scene, int limit);

// Scripted kit set up per test: window-less, seeded as the game seeds it.
class BattleKitTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Override in a fixture to record draw calls or pixels.
    virtual bool RecordDrawCalls() const { return false; }
    virtual bool DrawPixels() const { return false; }
};

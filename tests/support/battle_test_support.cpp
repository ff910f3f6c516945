// Shared helpers of the battle tests: a scripted kit, a scratch working folder, frame running.
#include "tests/support/battle_test_support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include "battle/battle_draw.h"
#include "battle/battle_phases.h"
#include "platform/kit/kit.h"
#include "platform/hosts/scripted.h"


// Drives the battle scene frame by frame against the scripted kit and lets tests check the score
// file and the sounds. The score helpers name a path under the working folder, so a test enters
// its own folder first. The file's four bytes, lowest first, become an unsigned value widened to
// 64 bits, so even 4294967295 stays distinct from -1.
std::int64_t ReadScoreFileValue() {
    std::ifstream in("Data/Score.dat", std::ios::binary);
    unsigned char bytes[4];
    if (!in.read(reinterpret_cast<char*>(bytes), 4)) return -1;
    return static_cast<std::int64_t>(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) |
                                     (static_cast<std::uint32_t>(bytes[3]) << 24));
}

void WriteScoreFileValue(std::uint32_t value) {
    // The stream makes no folders, so Data/ must already exist.
    std::ofstream out("Data/Score.dat", std::ios::binary | std::ios::trunc);
    const char bytes[4] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
                           static_cast<char>((value >> 16) & 0xFF),
                           static_cast<char>((value >> 24) & 0xFF)};
    out.write(bytes, 4);
}

bool SoundIs(const std::string& name, const std::string& file) {
    // The size test comes first because the subtraction is unsigned: "sound/03_se_atack.wav"
    // against "03_se_atack.wav" compares from 21 - 15 = 6.
    return name.size() >= file.size() && name.compare(name.size() - file.size(), file.size(), file) == 0;
}

int CountSound(const std::vector<std::string>& names, const std::string& file) {
    int count = 0;
    for (const std::string& name : names) count += SoundIs(name, file) ? 1 : 0;
    return count;
}

void RunBattleFrame(BattleScene& scene, const InputState& input) {
    kit::StartPass();  // keeps the draw record to one frame
    UpdateBattleScene(scene, input);
    DrawBattleScene(scene);
}

int RunUntilPhaseChanges(BattleScene& scene, int limit) {
    const BattlePhase phase = scene.sequence.phase;
    // Counting starts at 1, so a change in the very first frame returns 1.
    for (int frame = 1; frame <= limit; ++frame) {
        RunBattleFrame(scene);
        if (scene.sequence.phase != phase) return frame;
    }
    return -1;
}

void BattleKitTest::SetUp() {
    // The virtual choices are read here, not in a constructor, so a derived fixture's overrides
    // count.
    kit::UseScriptedKit({.drawPixels = DrawPixels(), .recordDrawCalls = RecordDrawCalls()});
    kit::PlatformInit();
    kit::SetTransparentColor(128, 128, 255);
    kit::SeedRandom(0);
}

void BattleKitTest::TearDown() {
    // Pictures and sounds go while the platform is still up.
    kit::FreeAllImages();
    kit::FreeAllSounds();
    kit::PlatformEnd();
}

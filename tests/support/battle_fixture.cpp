// A battle scene as the play phase finds it, and a play frame driven step by step, for tests.
#include "tests/support/battle_fixture.h"
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include "app/frame_step.h"
#include "platform/kit/kit.h"
#include "platform/hosts/scripted.h"

namespace {

// Builds a battle in the play phase on the scripted kit, with silent WAV files written for its
// sounds and plain numbers for its pictures. PlayTest sets this up before each test and takes it
// down afterwards. In between, a test steps the game with NextFrame and asks TakeSoundNames what
// was played.
void PutLe(std::ofstream& out, std::uint32_t value, int bytes) {
    // Lowest byte first: 882 in four bytes, which is 0x372, goes out as 72 03 00 00.
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A short silent 16-bit mono PCM WAV.
void WriteSilentWav(const std::filesystem::path& path) {
    // At 22050 samples a second this lasts 20 milliseconds.
    constexpr std::uint32_t samples = 441;
    constexpr std::uint32_t dataBytes = samples * 2;
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    // The RIFF size counts what follows it: 4 bytes for "WAVE", 24 for the format chunk, 8 for the
    // data chunk's header, then the samples; 918 here.
    PutLe(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);        // PCM
    PutLe(out, 1, 2);        // mono
    PutLe(out, 22050, 4);
    // Bytes per second, then bytes per sample frame, then bits per sample; the three must agree
    // with one channel of 16 bits.
    PutLe(out, 22050 * 2, 4);
    PutLe(out, 2, 2);
    PutLe(out, 16, 2);
    out.write("data", 4);
    PutLe(out, dataBytes, 4);
    for (std::uint32_t i = 0; i < dataBytes; ++i) out.put(0);
}

int LoadTestSound(const std::filesystem::path& folder, const char* name) {
    const std::filesystem::path path = folder / name;
    WriteSilentWav(path);
    return kit::LoadSound(path.string().c_str(), 3);
}

}  // namespace

void PrepareBattleForPlay(BattleScene& scene, const std::filesystem::path& folder) {
    LoadBattleScene(scene);
    scene.golem.hit.posX = kPlayGolemX;
    scene.golem.hit.posY = kPlayGolemY;
    scene.sequence.phase = BattlePhase::Play;
    scene.sequence.step = BattleStep::StartDone;
    scene.hud.cursorVisible = true;

    // Distinct numbers with no picture loaded behind them.
    scene.pictures.mountainImage = 101;
    scene.pictures.fortressImage = 102;
    scene.pictures.castleImage = 103;
    scene.pictures.soldierImages[0] = 104;
    scene.pictures.soldierImages[1] = 105;
    scene.pictures.bombSoldierImages[0] = 106;
    scene.pictures.bombSoldierImages[1] = 107;
    scene.pictures.itemImage = 108;

    // These file names are what TakeSoundNames returns, so tests compare against them.
    scene.sounds.startSound1 = LoadTestSound(folder, "00_se_game_start1.wav");
    scene.sounds.startSound2 = LoadTestSound(folder, "01_se_game_start2.wav");
    scene.sounds.dashSound = LoadTestSound(folder, "02_se_dush.wav");
    scene.sounds.attackSound = LoadTestSound(folder, "03_se_atack.wav");
    scene.sounds.explosionSound = LoadTestSound(folder, "04_se_explosion.wav");
    scene.sounds.damageSound = LoadTestSound(folder, "05_se_damage.wav");
    scene.sounds.gameOverSound = LoadTestSound(folder, "06_se_game_over.wav");
    scene.sounds.clickSound = LoadTestSound(folder, "07_se_crick.wav");
    scene.sounds.repairSound = LoadTestSound(folder, "08_se_repair.wav");
}

void NextFrame(InputState& input, FramePacing& pacing, int mask) {
    // The buttons must be set before the step, or this frame would not see them.
    kit::ScriptSetButtons(mask);
    FrameStep(input, pacing);
}

std::vector<std::string> TakeSoundNames() {
    std::vector<std::string> names;
    for (const std::string& played : kit::ScriptTakeSounds()) {
        // The folder differs from run to run, so only the file name is kept.
        names.push_back(std::filesystem::path(played).filename().string());
    }
    return names;
}

void PlayTest::SetUp() {
    kit::UseScriptedKit({.drawPixels = false});
    kit::PlatformInit();
    // A fixed seed makes the random numbers the same in every test.
    kit::SeedRandom(0);
    // The folder must exist before the battle is prepared, which writes the sound files into it.
    folder_ = std::make_unique<TempWorkDir>(false);
    PrepareBattleForPlay(scene, folder_->path());
    kit::ScriptSetMouse(320, 240);
    TakeSoundNames();  // nothing from loading counts
}

void PlayTest::TearDown() {
    // The scene and the sounds go while the platform is still up; the folder with the sound files
    // goes last.
    DestroyBattleScene(scene);
    kit::FreeAllSounds();
    kit::PlatformEnd();
    folder_.reset();
}

// The scripted kit: its clock, scripted input, closing, the sound and music record, and runs
// started one after another.
#include <gtest/gtest.h>
#include <SDL.h>
#include <climits>
#include "platform/kit/kit.h"
#include "platform/hosts/scripted.h"
#include "tests/support/kit_test_files.h"

namespace {

class KitScript : public ::testing::Test {
protected:
    void SetUp() override {
        UseScriptedKit({.drawPixels = false, .recordDrawCalls = true});
        ASSERT_EQ(PlatformInit(), 0);
    }
    void TearDown() override { PlatformEnd(); }
    TempFolder folder;
};

TEST_F(KitScript, ClockMovesOnlyBySleepingAndWraps) {
    EXPECT_EQ(GetMillis(0), 0);
    Sleep(16);
    Sleep(0);
    Sleep(-5);
    EXPECT_EQ(GetMillis(0), 16);
    ScriptAdvanceClock(4);
    EXPECT_EQ(GetMillis(0), 20);
    EXPECT_EQ(ScriptTotalSleep(), 16);

    ScriptSetClock(INT_MAX - 5);
    Sleep(10);
    EXPECT_EQ(GetMillis(0), 4);
    EXPECT_EQ(ScriptTotalSleep(), 26);

    PlatformEnd();
    ASSERT_EQ(PlatformInit(), 0);  // a new run starts the clock again
    EXPECT_EQ(ScriptClock(), 0);
}

TEST_F(KitScript, MouseEscapeAndCloseComeFromTheScript) {
    int x = 1, y = 1;
    GetMousePosition(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    ScriptSetMouse(-30, 700);
    GetMousePosition(&x, &y);
    EXPECT_EQ(x, -30);  // not confined: the game does that itself
    EXPECT_EQ(y, 700);
    SetMousePosition(x, y);
    GetMousePosition(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 480);
    SetMousePosition(641, -1);
    GetMousePosition(&x, &y);
    EXPECT_EQ(x, 640);
    EXPECT_EQ(y, 0);

    ScriptSetButtons(2 | 4);
    ScriptSetEscape(true);
    EXPECT_EQ(GetMouseButtons(), 6);
    EXPECT_EQ(IsKeyDown(1), 1);
    EXPECT_EQ(IsKeyDown(2), 0);

    EXPECT_EQ(PumpMessages(), 0);
    ScriptCloseWindow();
    EXPECT_EQ(PumpMessages(), -1);
    EXPECT_EQ(PumpMessages(), -1);

    // Input given before a run stays through PlatformInit; UseScriptedKit starts afresh.
    PlatformEnd();
    ASSERT_EQ(PlatformInit(), 0);
    EXPECT_EQ(PumpMessages(), -1);
    EXPECT_EQ(IsKeyDown(1), 1);
    UseScriptedKit({.drawPixels = false});
    ASSERT_EQ(PlatformInit(), 0);
    EXPECT_EQ(PumpMessages(), 0);
    EXPECT_EQ(IsKeyDown(1), 0);
    EXPECT_EQ(GetMouseButtons(), 0);
}

TEST_F(KitScript, SoundsAndMusicAreRecordedByFileName) {
    WriteWav(folder.File("hit.wav"), 50);
    WriteText(folder.File("noise.wav"), "not a wave");
    WriteText(folder.File("tune.mp3"), "any bytes");
    const std::string hit = folder.File("hit.wav");
    const int sound = LoadSound(hit.c_str(), 3, -1);
    ASSERT_GT(sound, 0);
    EXPECT_EQ(LoadSound(folder.File("noise.wav").c_str(), 3, -1), -1);
    EXPECT_EQ(LoadSound(folder.File("gone.wav").c_str(), 3, -1), -1);
    const std::string upper = folder.File("HIT.WAV");  // kept as the game wrote it
    const int sameFile = LoadSound(upper.c_str(), 3, -1);
    ASSERT_GT(sameFile, sound);
    EXPECT_EQ(ScriptLiveSounds(), 2);

    PlaySound(sound, 1, 1);
    PlaySound(-1, 1, 1);
    PlaySound(0, 1, 1);
    PlaySound(sameFile, 1, 1);
    PlaySound(sound, 1, 1);
    EXPECT_EQ(ScriptTakeSounds(), (std::vector<std::string>{hit, upper, hit}));
    EXPECT_TRUE(ScriptTakeSounds().empty());

    const std::string tune = folder.File("tune.mp3");
    EXPECT_EQ(PlayMusic(tune.c_str(), 3), 0);
    EXPECT_EQ(ScriptCurrentMusic(), tune);
    StopMusic();
    EXPECT_EQ(ScriptCurrentMusic(), "");
    EXPECT_EQ(PlayMusic(tune.c_str(), 3), 0);
    EXPECT_EQ(PlayMusic(folder.File("gone.mp3").c_str(), 3), -1);  // the old music stops too
    EXPECT_EQ(ScriptCurrentMusic(), "");

    EXPECT_EQ(PlayMusic(tune.c_str(), 3), 0);
    FreeAllSounds(0);
    EXPECT_EQ(ScriptCurrentMusic(), "");
    EXPECT_EQ(ScriptLiveSounds(), 0);
    PlaySound(sound, 1, 1);
    EXPECT_TRUE(ScriptTakeSounds().empty());
}

TEST_F(KitScript, ImagesWithoutPixelsStillHaveSizesAndEndFreesEverything) {
    WriteBmp(folder.File("a.bmp"), 5, 3, std::vector<std::uint32_t>(15, 0xFF0000));
    const int image = LoadImage(folder.File("a.bmp").c_str(), 0);
    int width = 0, height = 0;
    ASSERT_TRUE(ScriptImageSize(image, &width, &height));
    EXPECT_EQ(width, 5);
    EXPECT_EQ(height, 3);
    DrawImage(0, 0, image, 1);
    EXPECT_EQ(ScriptPixel(0, 0), 0u);
    EXPECT_EQ(ScriptDrawCalls().size(), 1u);

    WriteWav(folder.File("a.wav"), 10);
    ASSERT_GT(LoadSound(folder.File("a.wav").c_str(), 3, -1), 0);
    PlatformEnd();
    PlatformEnd();
    EXPECT_EQ(ScriptLiveImages(), 0);
    EXPECT_EQ(ScriptLiveSounds(), 0);
    EXPECT_FALSE(ScriptImageSize(image, &width, &height));
    EXPECT_EQ(LoadImage(folder.File("a.bmp").c_str(), 0), -1);  // no kit, no images
}

TEST(KitScriptPixels, BackBufferOutlivesTheRunAndSavesAs24BitBmp) {
    TempFolder folder;
    for (int run = 0; run < 3; ++run) {  // runs one after another, each with its own surface
        UseScriptedKit({.drawPixels = true});
        ASSERT_EQ(PlatformInit(), 0);
        ASSERT_EQ(PlatformInit(), 0);  // a second start restarts
        EXPECT_EQ(ScriptPixel(7, 9), 0xFF000000u);
        DrawBox(7, 9, 8, 10, MakeColor(10, 20, 30 + run), 1);
        PlatformEnd();
    }
    EXPECT_EQ(ScriptPixel(7, 9), 0xFF0A1420u);
    EXPECT_EQ(ScriptPixel(-1, 9), 0u);
    EXPECT_EQ(ScriptBackBuffer().size(), 640u * 480u);

    const std::string path = folder.File("shot.bmp");
    ASSERT_TRUE(ScriptSaveBackBuffer(path.c_str()));
    SDL_Surface* shot = SDL_LoadBMP(path.c_str());
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->w, 640);
    EXPECT_EQ(shot->h, 480);
    EXPECT_EQ(shot->format->BitsPerPixel, 24);
    Uint8 r = 0, g = 0, b = 0;
    const Uint8* pixel = static_cast<const Uint8*>(shot->pixels) + 9 * shot->pitch + 7 * 3;
    SDL_GetRGB(static_cast<Uint32>(pixel[0] | pixel[1] << 8 | pixel[2] << 16), shot->format, &r, &g, &b);
    EXPECT_EQ(r, 10);
    EXPECT_EQ(g, 20);
    EXPECT_EQ(b, 32);
    SDL_FreeSurface(shot);
    EXPECT_FALSE(ScriptSaveBackBuffer((folder.File("no/such/folder.bmp")).c_str()));
}

}  // namespace

// The scripted kit: its clock, scripted input, closing, the sound and music record, and runs
// started one after another.
#include <gtest/gtest.h>
#include <SDL.h>
#include <climits>
#include "platform/kit/kit.h"
#include "platform/hosts/scripted.h"
#include "tests/support/kit_test_files.h"

namespace {

// Drives the kit through its scripted host, where the clock, pointer, buttons, Escape and closing
// are set by Script calls, and checks what the game-facing functions then return. The fixture
// selects the host and starts it before each of its tests, with draw calls recorded but no pixels
// drawn, and ends it afterwards. Tests that need a second run call PlatformEnd and PlatformInit
// themselves, which resets the clock but keeps the scripted input. The last test stands outside
// the fixture because it needs real pixels.
class KitScript : public ::testing::Test {
protected:
    void SetUp() override {
        kit::UseScriptedKit({.drawPixels = false, .recordDrawCalls = true});
        ASSERT_EQ(kit::PlatformInit(), 0);
    }
    void TearDown() override { kit::PlatformEnd(); }
    TempFolder folder;
};

// Only positive sleeps count: 16, 0 and -5 move the clock and the sleep total by 16.
// ScriptAdvanceClock moves the clock to 20 but leaves the total alone, so the two can be told
// apart.
TEST_F(KitScript, ClockMovesOnlyBySleepingAndWraps) {
    EXPECT_EQ(kit::GetMillis(), 0);
    kit::Sleep(16);
    kit::Sleep(0);
    kit::Sleep(-5);
    EXPECT_EQ(kit::GetMillis(), 16);
    kit::ScriptAdvanceClock(4);
    EXPECT_EQ(kit::GetMillis(), 20);
    EXPECT_EQ(kit::ScriptTotalSleep(), 16);

    // The clock wraps to zero rather than going negative: INT_MAX - 5 + 10 is 2^31 + 4, which
    // reads as 4. The sleep total is not touched by setting the clock, so it goes from 16 to 26.
    kit::ScriptSetClock(INT_MAX - 5);
    kit::Sleep(10);
    EXPECT_EQ(kit::GetMillis(), 4);
    EXPECT_EQ(kit::ScriptTotalSleep(), 26);

    kit::PlatformEnd();
    ASSERT_EQ(kit::PlatformInit(), 0);  // a new run starts the clock again
    EXPECT_EQ(kit::ScriptClock(), 0);
}

TEST_F(KitScript, MouseEscapeAndCloseComeFromTheScript) {
    int x = 1, y = 1;
    kit::GetMousePosition(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    kit::ScriptSetMouse(-30, 700);
    kit::GetMousePosition(&x, &y);
    EXPECT_EQ(x, -30);  // not confined: the game does that itself
    EXPECT_EQ(y, 700);
    // SetMousePosition does confine, to 0..640 and 0..480 with both ends included: (-30, 700)
    // becomes (0, 480), and (641, -1) becomes (640, 0).
    kit::SetMousePosition(x, y);
    kit::GetMousePosition(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 480);
    kit::SetMousePosition(641, -1);
    kit::GetMousePosition(&x, &y);
    EXPECT_EQ(x, 640);
    EXPECT_EQ(y, 0);

    // The button bits come back as they were set, 2 | 4 = 6. Key code 1 answers for the scripted
    // Escape, and code 2 stays up.
    kit::ScriptSetButtons(2 | 4);
    kit::ScriptSetEscape(true);
    EXPECT_EQ(kit::GetMouseButtons(), 6);
    EXPECT_TRUE(kit::IsKeyDown(1));
    EXPECT_FALSE(kit::IsKeyDown(2));

    EXPECT_EQ(kit::PumpMessages(), 0);
    // Closing sticks: one ScriptCloseWindow makes this and later calls of PumpMessages return -1.
    kit::ScriptCloseWindow();
    EXPECT_EQ(kit::PumpMessages(), -1);
    EXPECT_EQ(kit::PumpMessages(), -1);

    // Input given before a run stays through PlatformInit; UseScriptedKit starts afresh.
    kit::PlatformEnd();
    ASSERT_EQ(kit::PlatformInit(), 0);
    EXPECT_EQ(kit::PumpMessages(), -1);
    EXPECT_TRUE(kit::IsKeyDown(1));
    kit::UseScriptedKit({.drawPixels = false});
    ASSERT_EQ(kit::PlatformInit(), 0);
    EXPECT_EQ(kit::PumpMessages(), 0);
    EXPECT_FALSE(kit::IsKeyDown(1));
    EXPECT_EQ(kit::GetMouseButtons(), 0);
}

TEST_F(KitScript, SoundsAndMusicAreRecordedByFileName) {
    WriteWav(folder.File("hit.wav"), 50);
    WriteText(folder.File("noise.wav"), "not a wave");
    WriteText(folder.File("tune.mp3"), "any bytes");
    const std::string hit = folder.File("hit.wav");
    const int sound = kit::LoadSound(hit.c_str(), 3);
    ASSERT_GT(sound, 0);
    EXPECT_EQ(kit::LoadSound(folder.File("noise.wav").c_str(), 3), -1);
    EXPECT_EQ(kit::LoadSound(folder.File("gone.wav").c_str(), 3), -1);
    // The file on disk is hit.wav, so loading works whatever the case of the name. The second load
    // gets its own, higher handle even though the file is the same, which makes two live sounds.
    const std::string upper = folder.File("HIT.WAV");  // kept as the game wrote it
    const int sameFile = kit::LoadSound(upper.c_str(), 3);
    ASSERT_GT(sameFile, sound);
    EXPECT_EQ(kit::ScriptLiveSounds(), 2);

    kit::PlaySound(sound, kit::PlayType::Once);
    // Handles -1 and 0 name no sound, so these two calls leave nothing in the record. Five calls
    // thus give three names, in playing order.
    kit::PlaySound(-1, kit::PlayType::Once);
    kit::PlaySound(0, kit::PlayType::Once);
    kit::PlaySound(sameFile, kit::PlayType::Once);
    kit::PlaySound(sound, kit::PlayType::Once);
    EXPECT_EQ(kit::ScriptTakeSounds(), (std::vector<std::string>{hit, upper, hit}));
    // Taking the record empties it, so a later check sees only what was played since.
    EXPECT_TRUE(kit::ScriptTakeSounds().empty());

    const std::string tune = folder.File("tune.mp3");
    EXPECT_EQ(kit::PlayMusic(tune.c_str(), kit::PlayType::Loop), 0);
    EXPECT_EQ(kit::ScriptCurrentMusic(), tune);
    kit::StopMusic();
    EXPECT_EQ(kit::ScriptCurrentMusic(), "");
    EXPECT_EQ(kit::PlayMusic(tune.c_str(), kit::PlayType::Loop), 0);
    EXPECT_EQ(kit::PlayMusic(folder.File("gone.mp3").c_str(), kit::PlayType::Loop), -1);  // the old music stops too
    EXPECT_EQ(kit::ScriptCurrentMusic(), "");

    // Music is started again so that FreeAllSounds has some to stop; the failed load above left
    // none.
    EXPECT_EQ(kit::PlayMusic(tune.c_str(), kit::PlayType::Loop), 0);
    kit::FreeAllSounds();
    EXPECT_EQ(kit::ScriptCurrentMusic(), "");
    EXPECT_EQ(kit::ScriptLiveSounds(), 0);
    // The handle is no longer valid after FreeAllSounds, and playing it records nothing.
    kit::PlaySound(sound, kit::PlayType::Once);
    EXPECT_TRUE(kit::ScriptTakeSounds().empty());
}

TEST_F(KitScript, ImagesWithoutPixelsStillHaveSizesAndEndFreesEverything) {
    WriteBmp(folder.File("a.bmp"), 5, 3, std::vector<std::uint32_t>(15, 0xFF0000));
    const int image = kit::LoadImage(folder.File("a.bmp").c_str());
    int width = 0, height = 0;
    ASSERT_TRUE(kit::ScriptImageSize(image, &width, &height));
    EXPECT_EQ(width, 5);
    EXPECT_EQ(height, 3);
    // With pixels off the call is still recorded, while the back buffer reads as 0.
    kit::DrawImage(0, 0, image);
    EXPECT_EQ(kit::ScriptPixel(0, 0), 0u);
    EXPECT_EQ(kit::ScriptDrawCalls().size(), 1u);

    WriteWav(folder.File("a.wav"), 10);
    ASSERT_GT(kit::LoadSound(folder.File("a.wav").c_str(), 3), 0);
    kit::PlatformEnd();
    // A second PlatformEnd must do no harm; TearDown adds a third.
    kit::PlatformEnd();
    EXPECT_EQ(kit::ScriptLiveImages(), 0);
    EXPECT_EQ(kit::ScriptLiveSounds(), 0);
    EXPECT_FALSE(kit::ScriptImageSize(image, &width, &height));
    EXPECT_EQ(kit::LoadImage(folder.File("a.bmp").c_str()), -1);  // no kit, no images
}

TEST(KitScriptPixels, BackBufferOutlivesTheRunAndSavesAs24BitBmp) {
    TempFolder folder;
    for (int run = 0; run < 3; ++run) {  // runs one after another, each with its own surface
        kit::UseScriptedKit({.drawPixels = true});
        ASSERT_EQ(kit::PlatformInit(), 0);
        ASSERT_EQ(kit::PlatformInit(), 0);  // a second start restarts
        // The box drawn by the run before must be gone: a new run starts with opaque black.
        EXPECT_EQ(kit::ScriptPixel(7, 9), 0xFF000000u);
        kit::DrawBox(7, 9, 8, 10, kit::MakeColor(10, 20, 30 + run), kit::Fill::Filled);
        kit::PlatformEnd();
    }
    // The picture left by the last run, where run is 2: 10, 20 and 30 + 2 are 0x0A, 0x14 and 0x20
    // under a full alpha byte.
    EXPECT_EQ(kit::ScriptPixel(7, 9), 0xFF0A1420u);
    // Outside the screen the answer is 0, which differs from black on the screen because its alpha
    // is 0 too.
    EXPECT_EQ(kit::ScriptPixel(-1, 9), 0u);
    EXPECT_EQ(kit::ScriptBackBuffer().size(), 640u * 480u);

    const std::string path = folder.File("shot.bmp");
    ASSERT_TRUE(kit::ScriptSaveBackBuffer(path.c_str()));
    SDL_Surface* shot = SDL_LoadBMP(path.c_str());
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->w, 640);
    EXPECT_EQ(shot->h, 480);
    EXPECT_EQ(shot->format->BitsPerPixel, 24);
    Uint8 r = 0, g = 0, b = 0;
    // Row 9 is reached by the pitch, since BMP rows may be padded, and column 7 by three bytes a
    // pixel, which holds only for the 24 bits checked above.
    const Uint8* pixel = static_cast<const Uint8*>(shot->pixels) + 9 * shot->pitch + 7 * 3;
    // The three bytes are joined lowest first, and SDL_GetRGB then sorts out the channels by the
    // surface's own format, so the test does not assume their order in the file.
    SDL_GetRGB(static_cast<Uint32>(pixel[0] | pixel[1] << 8 | pixel[2] << 16), shot->format, &r, &g, &b);
    EXPECT_EQ(r, 10);
    EXPECT_EQ(g, 20);
    EXPECT_EQ(b, 32);
    SDL_FreeSurface(shot);
    EXPECT_FALSE(kit::ScriptSaveBackBuffer((folder.File("no/such/folder.bmp")).c_str()));
}

}  // namespace

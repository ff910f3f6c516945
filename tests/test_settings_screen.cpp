// The settings screen alone: moving between rows, changing values within their ranges, binding
// keys (swapped when another action has them, refused when the window keeps them, back to the
// defaults), the mouse, and the mixer's volumes following what it sets.
#include <gtest/gtest.h>
#include <SDL_mixer.h>
#include <cstdlib>
#include <vector>
#include "platform/hosts/player_settings.h"
#include "platform/hosts/settings_picture.h"
#include "platform/hosts/settings_screen.h"
#include "platform/hosts/scripted.h"
#include "platform/kit/kit.h"
#include "platform/kit/sound_mute.h"
#include "tests/support/temp_dir.h"

namespace {
// Drives a settings screen in memory, with no window: it is opened on default settings, fed
// commands, key codes or mouse points, and then asked for its row, its shown values and the
// pending edit in screen.change. Changes pile up in that edit, so a test that needs a clean start
// opens a fresh screen. The last test leaves the screen aside and hands settings to
// UsePlayerSettings, then asks SDL_mixer what volumes it really has.
constexpr int kA = 0x1E, kZ = 0x2C, kX = 0x2D, kF12 = 0x58, kEscape = 0x01;

// The 3 is the largest window scale on offer, which is why the scale test sees 1x, 2x, 3x and then
// Fit. Passing false for desktop leaves out the rows that only make sense for a window.
SettingsScreen Opened(bool desktop = true) {
    SettingsScreen screen;
    OpenSettingsScreen(screen, PlayerSettings{}, kDefaultPlayKeys, desktop, 3);
    return screen;
}

// Walks with Down as a player would, so it also relies on Down wrapping when the wanted row lies
// above. The loop stops after kSettingsRows presses, so a row that cannot be reached fails instead
// of looping for ever. The ASSERT leaves only this helper; the calling test carries on.
void GoTo(SettingsScreen& screen, SettingsRow row) {
    for (int i = 0; i < kSettingsRows && screen.row != row; ++i) CommandSettingsScreen(screen, ScreenCommand::Down);
    ASSERT_EQ(screen.row, row);
}
}  // namespace

TEST(SettingsScreen, VolumesStepWithinTheirRangeAndSayWhatChanged) {
    SettingsScreen screen = Opened();
    GoTo(screen, SettingsRow::Effects);
    ScreenEffect effect = CommandSettingsScreen(screen, ScreenCommand::More);
    EXPECT_EQ(effect.applied, 0u) << "already at 100 %";
    // Each step is 10, so seven of them take 100 down to 30.
    for (int i = 0; i < 7; ++i) effect = CommandSettingsScreen(screen, ScreenCommand::Less);
    EXPECT_EQ(screen.change.settings.effectsVolume, 30);
    EXPECT_TRUE(effect.sample) << "the new volume is heard";
    EXPECT_EQ(SettingsRowValue(screen, SettingsRow::Effects), "30%");
    CommandSettingsScreen(screen, ScreenCommand::Up);
    // Ten steps reach 0 from 100; the last two must stay there and not go negative.
    for (int i = 0; i < 12; ++i) CommandSettingsScreen(screen, ScreenCommand::Less);
    EXPECT_EQ(screen.change.settings.musicVolume, 0);
    // The bits add up over the whole visit: the effects volume was changed first, on another row,
    // and is still marked.
    EXPECT_EQ(screen.change.changed, kMusicBit | kEffectsBit);
    CommandSettingsScreen(screen, ScreenCommand::Up);  // wraps round to Close
    EXPECT_EQ(screen.row, SettingsRow::Close);
    CommandSettingsScreen(screen, ScreenCommand::Choose);
    EXPECT_TRUE(SettingsScreenDone(screen));
}

TEST(SettingsScreen, TheWindowScaleGoesFromOneToTheLargestThenFit) {
    SettingsScreen screen = Opened();
    GoTo(screen, SettingsRow::Scale);
    EXPECT_EQ(SettingsRowValue(screen, SettingsRow::Scale), "Fit");
    std::vector<std::string> shown;
    // Five choices go once round the four values and one further, which proves the wrap from Fit
    // back to 1x.
    for (int i = 0; i < 5; ++i) {
        CommandSettingsScreen(screen, ScreenCommand::Choose);
        shown.push_back(SettingsRowValue(screen, SettingsRow::Scale));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"1x", "2x", "3x", "Fit", "1x"}));
    // The loop ended on 1x. Choose wraps round, but Less stops at the end of the range and has
    // nothing to apply.
    EXPECT_EQ(CommandSettingsScreen(screen, ScreenCommand::Less).applied, 0u) << "1x is the least";
}

TEST(SettingsScreen, KeysAreBoundByPressingThemSwappedOrRefused) {
    struct Case {
        const char* name;
        int code;
        std::vector<int> keys;  // the seven after the press on the left arm's row
        // One bit for each entry of keys that got a new code. A free key sets only bit 4, the
        // chosen row's entry; a swap also sets bit 5, because the other action receives the old
        // key.
        unsigned rebound;
    };
    // In the swap, entry 4 takes kX and entry 5 gets kZ in return, so no two actions end up on one
    // key. The last three cases must leave the seven codes as they were.
    const Case cases[] = {
        {"a free key", kA, {200, 205, 208, 203, kA, kX, 42}, 1u << 4},
        {"the right arm's key: swapped", kX, {200, 205, 208, 203, kX, kZ, 42}, 1u << 4 | 1u << 5},
        {"its own key", kZ, {200, 205, 208, 203, kZ, kX, 42}, 0u},
        {"F12, the window's", kF12, {200, 205, 208, 203, kZ, kX, 42}, 0u},
        {"Escape", kEscape, {200, 205, 208, 203, kZ, kX, 42}, 0u},
    };
    for (const Case& c : cases) {
        SettingsScreen screen = Opened();
        GoTo(screen, SettingsRow::KeyRearArm);
        EXPECT_EQ(PressSettingsKey(screen, kA).applied, 0u) << "a key binds only once the row is chosen";
        CommandSettingsScreen(screen, ScreenCommand::Choose);
        EXPECT_EQ(SettingsRowValue(screen, SettingsRow::KeyRearArm), "Press a key");
        PressSettingsKey(screen, c.code);
        // Waiting ends after a refused key too, so the screen cannot get stuck on this row.
        EXPECT_FALSE(screen.waitingForKey) << c.name;
        EXPECT_EQ(std::vector<int>(screen.change.keys, screen.change.keys + kSettingKeys), c.keys) << c.name;
        EXPECT_EQ(screen.change.keysChanged, c.rebound) << c.name;
        if (c.code == kX || c.code == kF12) {
            EXPECT_FALSE(screen.note.empty()) << c.name << ": the player is told";
        }
    }
    SettingsScreen screen = Opened();
    GoTo(screen, SettingsRow::KeyDash);
    CommandSettingsScreen(screen, ScreenCommand::Choose);
    // Moves one key off its default first; otherwise the reset below would have nothing to undo.
    PressSettingsKey(screen, kA);
    GoTo(screen, SettingsRow::DefaultKeys);
    CommandSettingsScreen(screen, ScreenCommand::Choose);
    EXPECT_EQ(std::vector<int>(screen.change.keys, screen.change.keys + kSettingKeys),
              std::vector<int>(std::begin(kDefaultPlayKeys), std::end(kDefaultPlayKeys)));
}

TEST(SettingsScreen, TheMouseChoosesARowAndItsArrows) {
    SettingsScreen screen = Opened();
    const int musicMiddle = SettingsRowTop(screen, SettingsRow::Music) + kSettingsRowHigh / 2;
    // The click lands on a row that was not chosen beforehand: it works on the row under the
    // pointer, taking 100 to 90.
    ClickSettingsScreen(screen, kSettingsLessLeft + 2, musicMiddle);
    EXPECT_EQ(screen.change.settings.musicVolume, 90);
    ClickSettingsScreen(screen, kSettingsMoreLeft + 4, musicMiddle);
    EXPECT_EQ(screen.change.settings.musicVolume, 100);
    const int muteMiddle = SettingsRowTop(screen, SettingsRow::Mute) + kSettingsRowHigh / 2;
    // Pointing only moves the choice; it takes the click below to switch the mute.
    PointSettingsScreen(screen, 200, muteMiddle);
    EXPECT_EQ(screen.row, SettingsRow::Mute);
    ClickSettingsScreen(screen, 200, muteMiddle);
    EXPECT_TRUE(screen.change.settings.mute);
    ClickSettingsScreen(screen, 200, SettingsRowTop(screen, SettingsRow::Close) + 1);
    EXPECT_TRUE(SettingsScreenDone(screen));
}

TEST(SettingsScreen, ThePageShowsNoWindowRows) {
    SettingsScreen screen = Opened(false);
    // This many presses is at least one full round, since two of the rows are left out.
    for (int i = 0; i < kSettingsRows; ++i) {
        CommandSettingsScreen(screen, ScreenCommand::Down);
        EXPECT_NE(screen.row, SettingsRow::Scale);
        EXPECT_NE(screen.row, SettingsRow::Fullscreen);
    }
    // Left-out rows take up no height, so Pause moves up to where Scale would have been.
    EXPECT_EQ(SettingsRowTop(screen, SettingsRow::Pause), SettingsRowTop(screen, SettingsRow::Scale));
}

TEST(SettingsScreen, ThePictureIsTheLastOneDimmedUnderTheRows) {
    SettingsScreen screen = Opened();
    // Starts all white so the dimming can be read off exactly: each colour byte falls from 0xFF to
    // 0x3F, a quarter, while alpha stays 0xFF. Any pixel still fully white afterwards was drawn by
    // the screen itself.
    std::vector<std::uint32_t> picture(static_cast<std::size_t>(kit::kScreenWidth) * kit::kScreenHeight, 0xFFFFFFFFu);
    DrawSettingsPicture(picture.data(), kit::kScreenWidth, kit::kScreenHeight, kit::kScreenWidth, screen, "F1: close");
    EXPECT_EQ(picture[5], 0xFF3F3F3Fu) << "a corner, dimmed";
    int white = 0;
    for (std::uint32_t pixel : picture) white += pixel == 0xFFFFFFFFu ? 1 : 0;
    EXPECT_GT(white, 1000) << "the title and the chosen row";
}

// The mixer's own volumes, read back from SDL_mixer, follow the settings: the music's, each
// effects channel's (also those made for sounds loaded later), and the mute.
TEST(SoundLevels, TheMixersVolumesFollowTheSettings) {
    // SDL's dummy drivers need no display or sound card. They are read when SDL starts, so they
    // must be set before PlatformInit.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    TempWorkDir work;
    LinkGameFiles(work.path());
    kit::UseWindowKit();
    PlayerSettings settings;
    settings.musicVolume = 0;
    settings.effectsVolume = 30;
    // Given before the mixer is open, so the volumes must be remembered and applied once it is.
    UsePlayerSettings(settings);
    ASSERT_EQ(kit::PlatformInit(), 0) << kit::PlatformError();
    // Whole-number arithmetic on SDL_mixer's scale of 128: 30 * 128 / 100 = 38.
    const int thirty = 30 * MIX_MAX_VOLUME / 100;
    // An argument of -1 asks for the volume without changing it.
    EXPECT_EQ(Mix_VolumeMusic(-1), 0);
    // Four loads asking for 3 each must bring the mixer to at least 12 channels, more than it
    // opens with by default, so the loop below also covers channels added after the settings were
    // given.
    for (int i = 0; i < 4; ++i) ASSERT_GT(kit::LoadSound("sound/03_se_atack.wav", 3), 0);
    ASSERT_GE(Mix_AllocateChannels(-1), 12);
    for (int channel = 0; channel < Mix_AllocateChannels(-1); ++channel) EXPECT_EQ(Mix_Volume(channel, -1), thirty) << channel;
    EXPECT_EQ(Mix_MasterVolume(-1), MIX_MAX_VOLUME);
    SetSoundMute(true);
    EXPECT_EQ(Mix_MasterVolume(-1), 0);
    EXPECT_EQ(Mix_VolumeMusic(-1), 0);
    settings.musicVolume = 70;
    // The mute field was left at its default, so applying these settings also lifts the mute set
    // directly above.
    UsePlayerSettings(settings);
    EXPECT_EQ(Mix_VolumeMusic(-1), 70 * MIX_MAX_VOLUME / 100);
    EXPECT_EQ(Mix_MasterVolume(-1), MIX_MAX_VOLUME);
    kit::PlatformEnd();
    // The settings outlive the platform, so the defaults are put back for whichever test runs next
    // in this process.
    UsePlayerSettings(PlayerSettings{});
}

// The settings file: what each line sets, hostile files read as the defaults, and the screen's
// changes stored over the file as it is then, the command line's choices never.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <fstream>
#include "save/key_config.h"
#include "save/settings_file.h"
#include "tests/support/temp_dir.h"

namespace {
namespace fs = std::filesystem;
using namespace std::string_literals;

// Comparing the formatted text means that a setting FormatSettings leaves out would not be noticed
// here.
bool Same(const PlayerSettings& a, const PlayerSettings& b) { return FormatSettings(a) == FormatSettings(b); }

// Binary mode keeps line ends and control bytes as given. The temporary stream closes at the end
// of the statement, so the text is in the file on return. An existing file is emptied first, and a
// link is followed.
void WriteText(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
}  // namespace

TEST(SettingsFile, EachLineSetsItsSettingWithinItsRange) {
    PlayerSettings all;
    all.musicVolume = 0;
    all.effectsVolume = 30;
    all.mute = true;
    all.scale = 3;
    all.fullscreen = true;
    all.pauseInBackground = false;
    all.deadZone = 12000;
    all.pointerSpeed = 250;
    // Formatting and parsing must undo each other. The music volume of 0 also shows that zero is a
    // valid setting and is not mistaken for an absent one.
    EXPECT_TRUE(Same(ParseSettings(FormatSettings(all)), all)) << FormatSettings(all);

    struct Case { std::string text; int music; int effects; int pointer; };
    // A line counts only if it fits exactly. "4x", two spaces before the 5 and a name without a
    // value are skipped, while leading zeros pass, so 0300 is 300. Names are case-sensitive, and a
    // number too large for an int leaves the default. The s suffix on the last row keeps its zero
    // bytes, which would otherwise end the string early.
    const Case cases[] = {
        {"", 100, 100, 100},
        {"music 40\r\neffects 7\r\n", 40, 7, 100},
        {"music 40\nmusic 60\n", 60, 100, 100},              // the last line of a name wins
        {"music 101\neffects -1\npointer 24\n", 100, 100, 100},  // out of range: the default
        {"music 4x\neffects  5\nmusic\npointer 0300\n", 100, 100, 300},
        {"music 9999999999999999999\n", 100, 100, 100},
        {"MUSIC 5\n# effects 5\nvolume 5\n", 100, 100, 100},
        {"\xff\xfe\x00\x01garbage\nmusic 20\n\x00\x00"s, 20, 100, 100},
    };
    for (const Case& c : cases) {
        const PlayerSettings s = ParseSettings(c.text);
        EXPECT_EQ(s.musicVolume, c.music) << c.text;
        EXPECT_EQ(s.effectsVolume, c.effects) << c.text;
        EXPECT_EQ(s.pointerSpeed, c.pointer) << c.text;
    }
}

// What stands in Data/Settings.txt; the game reads the defaults (or the good lines) and writes nothing.
TEST(SettingsFile, HostileFilesReadAsTheDefaultsAndAreLeftAlone) {
    struct Case {
        const char* name;
        void (*plant)(const fs::path& outside);
        int music;  // what is read
    };
    // The linked file holds a valid "music 5", so reading 100 proves that the link was not
    // followed. In the oversized row the '#' bytes alone fill the size that is read, leaving the
    // good line just beyond it.
    const Case cases[] = {
        {"missing", [](const fs::path&) {}, 100},
        {"garbage", [](const fs::path&) { WriteBytes(kSettingsPath, {0xde, 0xad, 0x00, 0xff, 0x0a, 0x0d}); }, 100},
        {"a link out of Data/", [](const fs::path& outside) {
             WriteText(outside / "elsewhere", "music 5\n");
             fs::create_symlink(outside / "elsewhere", kSettingsPath);
         }, 100},
        {"a link to nothing", [](const fs::path& outside) { fs::create_symlink(outside / "none", kSettingsPath); }, 100},
        {"a FIFO", [](const fs::path&) { ASSERT_EQ(mkfifo(kSettingsPath, 0600), 0); }, 100},
        {"a folder", [](const fs::path&) { fs::create_directory(kSettingsPath); }, 100},
        {"good lines past the size read", [](const fs::path&) {
             WriteText(kSettingsPath, std::string(kMostSettingsBytes, '#') + "\nmusic 5\n");
         }, 100},
        {"a good line among garbage", [](const fs::path&) { WriteText(kSettingsPath, "\x01\x02\nmusic 5\n\xff"); }, 5},
    };
    for (const Case& c : cases) {
        TempWorkDir dir;
        const fs::path outside = dir.path() / "outside";
        fs::create_directory(outside);
        c.plant(outside);
        // The type is taken from the name itself, not from a link's target. For the missing row it
        // is not_found both times, which shows that reading creates no file.
        const auto before = fs::symlink_status(kSettingsPath).type();
        EXPECT_EQ(ReadSettingsFile().musicVolume, c.music) << c.name;
        EXPECT_EQ(fs::symlink_status(kSettingsPath).type(), before) << c.name;
        EXPECT_FALSE(fs::exists("Data/Settings.txt.new")) << c.name;
        // Only the row with the link out of Data/ creates this file.
        if (fs::exists(outside / "elsewhere")) {
            EXPECT_EQ(ReadText(outside / "elsewhere"), "music 5\n") << c.name;
        }
    }
}

// A link out of Data/ is replaced by the new file, never written through.
TEST(SettingsFile, ChangesGoOverTheFileAsItIsThenAndNeverThroughALink) {
    TempWorkDir dir;
    WriteText("outside", "music 5\n");
    fs::create_symlink(dir.path() / "outside", kSettingsPath);
    // Another game stored its pointer speed since this one read the file.
    SettingsChange change;
    change.settings.effectsVolume = 30;
    change.settings.musicVolume = 0;
    change.settings.scale = 4;  // the command line's, not changed on the screen
    // Only settings whose bit is set are stored. The scale of 4 has no bit here, so it must not
    // reach the file.
    change.changed = kEffectsBit | kMusicBit;
    ASSERT_TRUE(SaveSettingsChanges(change));
    EXPECT_EQ(ReadText("outside"), "music 5\n");
    EXPECT_FALSE(fs::is_symlink(kSettingsPath));
    // The last line of a name wins, so appending is enough to play the other game, even if a
    // pointer line is already there.
    WriteText(kSettingsPath, ReadText(kSettingsPath) + "pointer 50\n");
    // This is the stale value the first game still holds. Without its bit it must not overwrite
    // the 50 now in the file.
    change.settings.pointerSpeed = 100;
    change.settings.mute = true;
    // The earlier bits are gone, so the music and effects checked below can only come from the
    // first save, kept through the second.
    change.changed = kMuteBit;
    ASSERT_TRUE(SaveSettingsChanges(change));
    const PlayerSettings stored = ReadSettingsFile();
    EXPECT_EQ(stored.musicVolume, 0);
    EXPECT_EQ(stored.effectsVolume, 30);
    EXPECT_TRUE(stored.mute);
    EXPECT_EQ(stored.pointerSpeed, 50) << "another game's setting is kept";
    EXPECT_EQ(stored.scale, 0) << "the command line's scale is not stored";
}

TEST(SettingsFile, ReboundKeysGoToTheKeyFileOnly) {
    TempWorkDir dir;
    SettingsChange change;
    std::copy(std::begin(kDefaultPlayKeys), std::end(kDefaultPlayKeys), change.keys);
    change.keys[4] = 0x1E;  // the rear arm on A
    change.changed = kKeysBit;
    // Bit n marks keys[n], so 1u << 4 marks the fifth code alone. With no key file yet, the other
    // six come from the defaults.
    change.keysChanged = 1u << 4;
    ASSERT_TRUE(SaveSettingsChanges(change));
    KeyConfig keys;
    LoadKeyConfig(keys);
    EXPECT_EQ(keys.keyList, (std::vector<std::int32_t>{200, 205, 208, 203, 0x1E, 45, 42}));
    // A change of keys alone must not create a settings file.
    EXPECT_FALSE(fs::exists(kSettingsPath));
}

TEST(SettingsFile, TheCommandLineWinsForTheRun) {
    PlayerSettings stored;
    stored.scale = 2;
    stored.fullscreen = true;
    // 0, -1 and false mean that nothing was given, so the stored settings pass through unchanged.
    const PlayerSettings none = WithCommandLine(stored, 0, -1, false);
    EXPECT_TRUE(Same(none, stored));
    // Fullscreen needs -1 for "not given" because 0 is a real choice: it turns off the stored
    // true. The last argument, when true, clears pauseInBackground.
    const PlayerSettings run = WithCommandLine(stored, 3, 0, true);
    EXPECT_EQ(run.scale, 3);
    EXPECT_FALSE(run.fullscreen);
    EXPECT_FALSE(run.pauseInBackground);
}

// The command line and the choice of folders: options, exit statuses, modes, private folders.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <filesystem>
#include "app/options.h"
#include "app/start_game.h"
#include "platform/kit/asset_folder.h"
#include "platform/system/system_folders.h"
#include "tests/support/temp_dir.h"

namespace {
namespace fs = std::filesystem;

// Checks how arguments and facts about the machine become a decision to run or stop, and which
// folders a run would use. ParseOptions reads the arguments, PlanFolders picks the mode and
// folders from a FolderFacts, and DecideStart takes both inputs and answers with a run flag, an
// exit status and the texts to print. Installed and Portable make up the facts, so the expected
// paths do not depend on the real machine. The last two tests differ: one makes real folders, the
// other changes the shared asset folder and has to clear it again.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// A machine with the game installed under /opt/ss and a player whose home is /home/p.
FolderFacts Installed() {
    FolderFacts facts;
    facts.workingFolder = "/home/p/work";
    facts.installedData = "/opt/ss/share/stonestomp";
    facts.installedDataFound = true;
    facts.home = "/home/p";
    return facts;
}

// Built on Installed, so the installed copy is still found: game files in the working folder have
// to win over it, not merely stand in when it is absent.
FolderFacts Portable() {
    FolderFacts facts = Installed();
    facts.workingFolder = "/games/stonestomp";
    facts.gameFilesHere = true;
    return facts;
}
}  // namespace

// Runs a table of command lines. Status 2 means the arguments were not understood, with the
// message on err and nothing on out; status 0 covers both a normal start and a text that was asked
// for, and `run` tells those two apart.
TEST(GameStart, CommandLinesGiveTheirStatusAndFirstLine) {
    struct Case {
        std::vector<std::string> args;
        bool run;
        int status;
        std::string firstOut, firstErr;
    };
    const std::string hint = "Try 'stonestomp --help' for the options.";
    // Quotes the key exactly as typed, so an empty key after "dash=" shows up as '' in the
    // message.
    const auto NoKey = [](const std::string& key) {
        return "stonestomp: option '--bind': no key '" + key + "' (see --help for the keys)";
    };
    const std::string kBadAction =
        "stonestomp: option '--bind' needs ACTION=KEY, ACTION one of up, right, down, left, rear, front, dash";
    // The rows pin some fine points. In "--bind=rear=left shift" the first '=' ends the option
    // name and the second splits action from key. --help wins over --version even when it comes
    // later. Numbers must be whole and clean: " 2" and "2.5" are refused, and values too big for
    // an int, such as 99999999999, are reported as typed instead of wrapping into the valid range.
    const Case cases[] = {
        {{}, true, 0, "", ""},
        {{"--version"}, false, 0, "stonestomp " STONESTOMP_VERSION, ""},
        {{"--help"}, false, 0, "Usage: stonestomp [OPTION]...", ""},
        {{"-h"}, false, 0, "Usage: stonestomp [OPTION]...", ""},
        {{"--version", "--help"}, false, 0, "Usage: stonestomp [OPTION]...", ""},
        {{"--data-dir", "saves"}, true, 0, "", ""},
        {{"--data-dir=saves"}, true, 0, "", ""},
        {{"--bogus"}, false, 2, "", "stonestomp: unknown option '--bogus'"},
        {{"--bogus=1"}, false, 2, "", "stonestomp: unknown option '--bogus'"},
        {{"-x"}, false, 2, "", "stonestomp: unknown option '-x'"},
        {{"-"}, false, 2, "", "stonestomp: unexpected argument '-'"},
        {{"game"}, false, 2, "", "stonestomp: unexpected argument 'game'"},
        {{""}, false, 2, "", "stonestomp: unexpected argument ''"},
        {{"--data-dir"}, false, 2, "", "stonestomp: option '--data-dir' needs a value (DIR)"},
        {{"--data-dir="}, false, 2, "", "stonestomp: option '--data-dir' needs a folder name"},
        {{"--version=2"}, false, 2, "", "stonestomp: option '--version' takes no value"},
        {{"--bind", "dash=Space"}, true, 0, "", ""},
        {{"--bind=rear=left shift"}, true, 0, "", ""},
        {{"--bind", "up=0x11", "--bind", "left=30"}, true, 0, "", ""},
        {{"--bind"}, false, 2, "", "stonestomp: option '--bind' needs a value (ACTION=KEY)"},
        {{"--bind", "Space"}, false, 2, "", kBadAction},
        {{"--bind", "jump=Space"}, false, 2, "", kBadAction},
        {{"--bind", "=Space"}, false, 2, "", kBadAction},
        {{"--bind", "dash=Spacebar"}, false, 2, "", NoKey("Spacebar")},
        {{"--bind", "dash="}, false, 2, "", NoKey("")},
        {{"--bind", "dash=84"}, false, 2, "", NoKey("84")},
        {{"--bind", "dash=-42"}, false, 2, "", NoKey("-42")},
        {{"--bind", "dash=0x"}, false, 2, "", NoKey("0x")},
        {{"--bind", "dash=99999999999"}, false, 2, "", NoKey("99999999999")},
        {{"--scale", "2"}, true, 0, "", ""},
        {{"--scale=3", "--fullscreen"}, true, 0, "", ""},
        {{"--window"}, true, 0, "", ""},
        {{"--scale"}, false, 2, "", "stonestomp: option '--scale' needs a value (N)"},
        {{"--scale", "0"}, false, 2, "", "stonestomp: option '--scale' needs a whole number from 1 to 64, not '0'"},
        {{"--scale=-1"}, false, 2, "", "stonestomp: option '--scale' needs a whole number from 1 to 64, not '-1'"},
        {{"--scale", "2.5"}, false, 2, "", "stonestomp: option '--scale' needs a whole number from 1 to 64, not '2.5'"},
        {{"--scale", "x"}, false, 2, "", "stonestomp: option '--scale' needs a whole number from 1 to 64, not 'x'"},
        {{"--scale", " 2"}, false, 2, "", "stonestomp: option '--scale' needs a whole number from 1 to 64, not ' 2'"},
        {{"--scale", "65"}, false, 2, "", "stonestomp: option '--scale' needs a whole number from 1 to 64, not '65'"},
        {{"--scale", "99999999999999999999"}, false, 2, "",
         "stonestomp: option '--scale' needs a whole number from 1 to 64, not '99999999999999999999'"},
        {{"--fullscreen=1"}, false, 2, "", "stonestomp: option '--fullscreen' takes no value"},
        // A bad option anywhere wins over --help: nothing half-understood is acted on.
        {{"--help", "--bogus"}, false, 2, "", "stonestomp: unknown option '--bogus'"},
    };
    for (const Case& c : cases) {
        std::string line;
        // The brackets keep an empty argument visible on failure: {""} prints as [], while no
        // arguments at all print nothing.
        for (const auto& a : c.args) line += "[" + a + "]";
        // Portable facts always yield a usable folder plan, so a refusal here can come only from
        // the arguments.
        const StartDecision d = DecideStart(c.args, Portable());
        EXPECT_EQ(d.run, c.run) << line;
        EXPECT_EQ(d.exitStatus, c.status) << line;
        EXPECT_EQ(FirstLine(d.out), c.firstOut) << line;
        EXPECT_EQ(FirstLine(d.err), c.firstErr) << line;
        if (c.status == 2) {
            // The newline on both sides demands the hint as a whole line of its own below the
            // error, which FirstLine has already checked.
            EXPECT_NE(d.err.find("\n" + hint + "\n"), std::string::npos) << line;
        }
    }
}

// Keys by name (case and spaces aside) or by code; the digit keys' names win over codes 0-9.
TEST(GameStart, BindingsNameTheirPositionAndKey) {
    const ParsedOptions parsed = ParseOptions({"--bind", "up=W", "--bind=left=a", "--bind", "dash=LEFTSHIFT",
                                               "--bind", "rear=57", "--bind", "front=0xC8", "--bind", "down=1",
                                               "--bind", "right=Keypad 0", "--bind", "dash=space"});
    ASSERT_EQ(parsed.error, "");
    std::vector<std::pair<int, int>> got;
    for (const KeyBinding& b : parsed.options.bindings) got.emplace_back(b.position, b.code);
    // Positions follow the order in the --bind message: up 0, right 1, down 2, left 3, rear 4,
    // front 5, dash 6. "down=1" gives 0x02, the code of the key named 1, not code 1, which is
    // Escape; "rear=57" names no key, so it is read as a code, 0x39. Both dash bindings stay in
    // the list, in the order given, so repeated bindings add up instead of replacing each other.
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{
                       {0, 0x11}, {3, 0x1E}, {6, 0x2A}, {4, 0x39}, {5, 0xC8}, {2, 0x02}, {1, 0x52}, {6, 0x39}}));
    const std::string help = DecideStart({"--help"}, Portable()).out;
    // The help prints codes in decimal: Left Shift (42) is the 0x2A and Up (200) the 0xC8 of the
    // bindings above.
    for (const char* key : {"Escape (1)", "Left Shift (42)", "Space (57)", "Up (200)", "Delete (211)"})
        EXPECT_NE(help.find(key), std::string::npos) << key;
}

TEST(GameStart, LaterOptionsReplaceEarlierOnes) {
    const ParsedOptions parsed = ParseOptions({"--data-dir", "a", "--data-dir=b"});
    EXPECT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.dataDir, "b");
    // The value after --data-dir is taken as it stands, even when it looks like an option.
    EXPECT_EQ(ParseOptions({"--data-dir", "--help"}).options.dataDir, "--help");
    // The word taken as the folder name must not count a second time as an option.
    EXPECT_FALSE(ParseOptions({"--data-dir", "--help"}).options.help);
    EXPECT_TRUE(ParseOptions({"--no-pause"}).options.noPause);
    EXPECT_FALSE(ParseOptions({"--window"}).options.noPause);

    // No window options: the fitted scale and the game's own window; the last mode given wins.
    EXPECT_EQ(ParseOptions({}).options.scale, 0);
    EXPECT_EQ(ParseOptions({}).options.screen, kit::ScreenChoice::AsGameAsks);
    // Scale and mode are mixed on purpose: each is replaced only by a later option of its own
    // kind, so scale goes from 4 to 1 and the mode from full screen to window.
    const ParsedOptions window = ParseOptions({"--fullscreen", "--scale", "4", "--window", "--scale=1"});
    EXPECT_EQ(window.options.scale, 1);
    EXPECT_EQ(window.options.screen, kit::ScreenChoice::Window);
    // The reverse order shows that the last mode wins, rather than Window taking precedence over
    // FullScreen.
    EXPECT_EQ(ParseOptions({"--window", "--fullscreen"}).options.screen, kit::ScreenChoice::FullScreen);
}

TEST(GameStart, HelpListsEveryOptionAndKeyAndTheFolders) {
    const StartDecision d = DecideStart({"--help"}, Installed());
    for (const char* word : {"--help", "--version", "--data-dir DIR", "--scale N", "--window", "--fullscreen", "F11",
                             "Alt+Enter", "right button", "left button",
                             "middle button", "Escape", "STONESTOMP_RECORD", "XDG_DATA_HOME", "--no-pause", "F12",
                             "left stick", "right trigger", "left shoulder", "Data/gamecontrollerdb.txt",
                             "SDL_GAMECONTROLLERCONFIG"}) {
        EXPECT_NE(d.out.find(word), std::string::npos) << word;
    }
    // The run of spaces is part of the match, so changing the column width of the help text breaks
    // this check and the similar ones below.
    EXPECT_NE(d.out.find("mode                installed"), std::string::npos) << d.out;
    EXPECT_NE(d.out.find("/opt/ss/share/stonestomp/image/"), std::string::npos) << d.out;
    EXPECT_NE(d.out.find("/home/p/.local/share/stonestomp/Data/ (made if missing)"), std::string::npos) << d.out;

    const StartDecision portable = DecideStart({"--help"}, Portable());
    EXPECT_NE(portable.out.find("mode                portable"), std::string::npos) << portable.out;
    // This wording goes with a plan whose makeSaveFolder is false, as "(made if missing)" above
    // goes with one where it is true.
    EXPECT_NE(portable.out.find("/games/stonestomp/Data/ (kept only if that folder exists)"), std::string::npos)
        << portable.out;
}

TEST(GameStart, FoldersForEachMode) {
    struct Case {
        const char* name;
        FolderFacts facts;
        std::string dataDir;
        FolderMode mode;
        std::string assets, saves;  // "" for the working folder
        // In each row this is true just when `saves` is not empty: a save folder named by the plan
        // may be created, while the working folder is left as it is.
        bool make;
    };
    // Home stays set in this copy, so the row shows XDG_DATA_HOME going before HOME, not just
    // filling in for it.
    FolderFacts xdg = Installed();
    xdg.dataHome = "/xdg/data";
    FolderFacts relativeXdg = Installed();
    relativeXdg.dataHome = "xdg/data";  // ignored: only absolute XDG folders count
    FolderFacts both = Portable();
    both.installedDataFound = false;
    FolderFacts windows = xdg;  // Windows sets APPDATA; it goes before XDG_DATA_HOME and HOME
    windows.appData = "/users/p/AppData/Roaming";
    // A relative APPDATA is passed over like a relative XDG_DATA_HOME, and the choice falls
    // through to HOME.
    FolderFacts relativeAppData = Installed();
    relativeAppData.appData = "AppData";
    FolderFacts portableWindows = Portable();
    portableWindows.appData = windows.appData;
    // Relative --data-dir values are joined to the working folder and tidied: "../saves" from
    // /games/stonestomp gives /games/saves. Once portable saves go elsewhere, the assets are no
    // longer "" but the full working folder. An absolute value is kept as typed, trailing slash
    // included. The folder added under APPDATA is spelled StoneStomp, the one under the XDG and
    // HOME paths stonestomp.
    const Case cases[] = {
        {"portable as always", Portable(), "", FolderMode::Portable, "", "", false},
        {"portable, saves elsewhere", Portable(), "../saves", FolderMode::Portable, "/games/stonestomp",
         "/games/saves", true},
        {"portable without an installed copy", both, "", FolderMode::Portable, "", "", false},
        {"installed, HOME", Installed(), "", FolderMode::Installed, "/opt/ss/share/stonestomp",
         "/home/p/.local/share/stonestomp", true},
        {"installed, XDG_DATA_HOME", xdg, "", FolderMode::Installed, "/opt/ss/share/stonestomp",
         "/xdg/data/stonestomp", true},
        {"installed, relative XDG_DATA_HOME", relativeXdg, "", FolderMode::Installed,
         "/opt/ss/share/stonestomp", "/home/p/.local/share/stonestomp", true},
        {"installed, relative --data-dir", Installed(), "s", FolderMode::Installed,
         "/opt/ss/share/stonestomp", "/home/p/work/s", true},
        {"installed, absolute --data-dir", Installed(), "/tmp/s/", FolderMode::Installed,
         "/opt/ss/share/stonestomp", "/tmp/s/", true},
        {"installed, APPDATA", windows, "", FolderMode::Installed, "/opt/ss/share/stonestomp",
         "/users/p/AppData/Roaming/StoneStomp", true},
        {"installed, relative APPDATA", relativeAppData, "", FolderMode::Installed, "/opt/ss/share/stonestomp",
         "/home/p/.local/share/stonestomp", true},
        {"installed, --data-dir over APPDATA", windows, "s", FolderMode::Installed, "/opt/ss/share/stonestomp",
         "/home/p/work/s", true},
        {"portable, APPDATA set", portableWindows, "", FolderMode::Portable, "", "", false},
    };
    for (const Case& c : cases) {
        const FolderPlan plan = PlanFolders(c.facts, c.dataDir);
        EXPECT_EQ(plan.error, "") << c.name;
        EXPECT_EQ(plan.mode, c.mode) << c.name;
        EXPECT_EQ(plan.assetFolder, c.assets) << c.name;
        EXPECT_EQ(plan.saveFolder, c.saves) << c.name;
        EXPECT_EQ(plan.makeSaveFolder, c.make) << c.name;
    }
}

TEST(GameStart, NowhereToRunIsSaidAndNothingRuns) {
    FolderFacts none = Installed();
    // With no game files in the working folder either, neither mode is possible.
    none.installedDataFound = false;
    StartDecision d = DecideStart({}, none);
    EXPECT_FALSE(d.run);
    // 1, not 2: the command line was fine, but the machine offers nothing to run.
    EXPECT_EQ(d.exitStatus, 1);
    EXPECT_EQ(FirstLine(d.err), "stonestomp: no game files: start it in a folder that holds image/ and sound/, "
                                "or install it (looked in /opt/ss/share/stonestomp)");

    // The game files are found here, but with no home, XDG_DATA_HOME or APPDATA there is no place
    // for the saves. An absolute --data-dir needs none of the three.
    FolderFacts homeless = Installed();
    homeless.home = "";
    d = DecideStart({}, homeless);
    EXPECT_EQ(d.exitStatus, 1);
    EXPECT_NE(d.err.find("use --data-dir DIR"), std::string::npos) << d.err;
    // ... which is the way out.
    EXPECT_TRUE(DecideStart({"--data-dir", "/tmp/s"}, homeless).run);
    // --help still helps, and says why the game would not run.
    d = DecideStart({"--help"}, none);
    // Help that was asked for is a success even where the game could not start; the reason moves
    // from err into the mode line on out.
    EXPECT_EQ(d.exitStatus, 0);
    EXPECT_NE(d.out.find("mode                none: no game files"), std::string::npos) << d.out;
}

TEST(GameStart, PrivateFoldersAreMadeForTheOwnerOnly) {
    TempWorkDir dir(false);
    const fs::path deep = dir.path() / "a" / "b" / "Data";
    fs::create_directory(dir.path() / "a");
    // Replaces whatever rights the umask left with 0750, so the later check can tell an untouched
    // folder from one cut down to 0700.
    fs::permissions(dir.path() / "a", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    EXPECT_EQ(MakePrivateFolders(deep.string()), "");
    EXPECT_TRUE(fs::is_directory(deep));
    // Both new levels are checked, because a private Data inside an open b would still leave b
    // readable to others.
    for (const fs::path& made : {dir.path() / "a" / "b", deep}) {
        struct stat info {};
        // ASSERT, since `info` says nothing about the folder if stat fails.
        ASSERT_EQ(stat(made.c_str(), &info), 0);
        // st_mode also carries the file type bits; the mask leaves just the nine permission bits.
        EXPECT_EQ(info.st_mode & 0777, 0700u) << made;
    }
    // A folder that was there keeps its rights.
    EXPECT_EQ(fs::status(dir.path() / "a").permissions() & fs::perms::group_read, fs::perms::group_read);
    EXPECT_EQ(MakePrivateFolders(deep.string()), "") << "making it again changes nothing";

    WriteBytes(dir.path() / "file", {1});
    // The message names the part of the path that is in the way, not the deeper folder that was
    // asked for.
    EXPECT_EQ(MakePrivateFolders((dir.path() / "file" / "Data").string()), (dir.path() / "file").string() + " is not a folder");
}

TEST(GameStart, AssetFolderGoesBeforeRelativeNamesOnly) {
    EXPECT_EQ(InAssetFolder("image/a.bmp"), "image/a.bmp");
    // The folder stays set for later calls, so the plain result above relies on nothing having set
    // it before.
    SetAssetFolder("/opt/ss/share/stonestomp");
    EXPECT_EQ(InAssetFolder("image/a.bmp"), "/opt/ss/share/stonestomp/image/a.bmp");
    EXPECT_EQ(InAssetFolder("/abs/a.wav"), "/abs/a.wav");
    EXPECT_EQ(InAssetFolder(""), "");
    // A null or empty name gives an empty string even while a folder is set, so a missing name
    // never turns into the asset folder itself.
    EXPECT_EQ(InAssetFolder(nullptr), "");
    // Clearing it also keeps the setting from leaking into tests that run later in the same
    // process.
    SetAssetFolder("");
    EXPECT_EQ(InAssetFolder("sound/a.wav"), "sound/a.wav");
}

// The program's start: reads the command line, chooses the folders, then runs the game.
#include "app/start_game.h"
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include "app/run_game.h"
#include "platform/kit/kit.h"
#include "platform/kit/asset_folder.h"
#include "platform/system/system_folders.h"
#include "platform/hosts/player_settings.h"
#include "save/key_config.h"
#include "save/settings_file.h"

namespace {
namespace fs = std::filesystem;

const char kControls[] =
    "Controls (mouse):\n"
    "  right button        front arm: hold to charge the fist (1 HP a frame), release to punch\n"
    "                      at the cursor (100 HP)\n"
    "  left button         rear arm: the same\n"
    "  middle button       dash for two seconds (10 HP a frame)\n"
    "  left click          title: skip the intro, choose Start / Manual / Quit; manual: next\n"
    "                      page; result screen: back to the title\n"
    "  right click         manual: close it\n"
    "  Escape              quit at once, as does the window's close box\n"
    "  F11, Alt+Enter      full screen and back to the window\n"
    "  F1                  settings: volumes, mute, window, keys, pad, pause (Data/Settings.txt)\n"
    "  F12                 save the picture as a PNG in Screenshots/ beside Data/\n"
    "  (behind another window or minimised the game pauses; --no-pause keeps it running)\n"
    "\n"
    "Controls (keys, as Data/KeyConfig.dat binds them; these are the defaults):\n"
    "  arrow keys          move the pointer (faster while held)\n"
    "  Z                   left button (rear arm)\n"
    "  X                   right button (front arm)\n"
    "  Left Shift          middle button (dash)\n"
    "  M                   mute or unmute all sound and music (unless M is bound to play)\n"
    "\n"
    "Controls (gamepad; SDL's mappings, Data/gamecontrollerdb.txt, SDL_GAMECONTROLLERCONFIG):\n"
    "  left stick, D-pad   move the pointer (the stick: faster the further it is tilted)\n"
    "  right trigger or    front arm (right button): hold to charge, release to punch\n"
    "    right shoulder\n"
    "  left trigger or     rear arm (left button)\n"
    "    left shoulder\n"
    "  A                   left button (title: click)\n"
    "  B                   right button (manual: close it)\n"
    "  X                   dash (middle button)\n"
    "  Start, Back         settings (the D-pad and A change them)\n";

const char kBindings[] =
    "Keys for --bind ACTION=KEY (KEY by name, or by its code as Data/KeyConfig.dat stores it):\n";

const char kEnvironment[] =
    "Environment:\n"
    "  XDG_DATA_HOME       the installed game keeps Data/ in XDG_DATA_HOME/stonestomp/\n"
    "  HOME                ... else in HOME/.local/share/stonestomp/\n"
    "  APPDATA             on Windows, the installed game keeps Data/ in APPDATA\\StoneStomp\\\n"
    "  STONESTOMP_RECORD   a file to keep this run's input in, as a replay script\n";

// An unset variable and an empty one both give "". The value is copied, so a later change to the
// environment does not affect it.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// Both folders must be there. The error_code overloads return false instead of throwing, so a
// folder that cannot be examined counts as missing.
bool HoldsGameFiles(const fs::path& folder) {
    std::error_code error;
    return fs::is_directory(folder / "image", error) && fs::is_directory(folder / "sound", error);
}
}  // namespace

// Turns the arguments and facts into texts, an exit status and a plan, without printing or
// changing a folder itself; StartGame carries the decision out. A bad command line is answered
// first, then help, version and a folder error, and only what passes all four sets run.
StartDecision DecideStart(const std::vector<std::string>& args, const FolderFacts& facts) {
    StartDecision decision;
    const ParsedOptions parsed = ParseOptions(args);
    if (!parsed.error.empty()) {
        // Status 2 is kept for a command line that cannot be used; a start that fails for another
        // reason gives 1.
        decision.exitStatus = 2;
        decision.err = "stonestomp: " + parsed.error + "\nTry 'stonestomp --help' for the options.\n";
        return decision;
    }
    decision.options = parsed.options;
    // Planned before the help is answered, because the help describes these folders.
    decision.plan = PlanFolders(facts, parsed.options.dataDir);
    // Help and version come before the folder error, so both work where no game files are found.
    // With both options given, help wins.
    if (parsed.options.help) {
        decision.out = "Usage: stonestomp [OPTION]...\n"
                       "StoneStomp " STONESTOMP_VERSION ": a stone golem stomps across a battlefield;"
                       " the distance is the score.\n\n"
                       "Options:\n" + OptionsHelp() + "\n" + kControls + "\n" + kBindings + KeyNamesHelp() +
                       "\nFiles:\n" +
                       DescribeFolders(facts, decision.plan) + "\n" + kEnvironment;
        return decision;
    }
    if (parsed.options.version) {
        decision.out = "stonestomp " STONESTOMP_VERSION "\n";
        return decision;
    }
    if (!decision.plan.error.empty()) {
        decision.exitStatus = 1;
        decision.err = "stonestomp: " + decision.plan.error + "\n";
        return decision;
    }
    decision.run = true;
    return decision;
}

// Has to run before StartGame enters the save folder, since the working folder and the "." below
// would then mean another place.
FolderFacts GatherFolderFacts() {
    FolderFacts facts;
    std::error_code error;
    facts.workingFolder = fs::current_path(error).string();
    facts.gameFilesHere = HoldsGameFiles(".");
    const std::string executable = ExecutableFolder();
    if (!executable.empty()) {
        // The path is folded as text, without asking the disk: /usr/bin joined with ../share/x
        // would give /usr/share/x.
        const fs::path installed = (fs::path(executable) / STONESTOMP_DATA_FROM_BIN).lexically_normal();
        // Kept even when no game files are there, so that the plan's error can name the folder
        // that was tried.
        facts.installedData = installed.string();
        facts.installedDataFound = HoldsGameFiles(installed);
    }
    facts.dataHome = Environment("XDG_DATA_HOME");
    facts.home = Environment("HOME");
    facts.appData = RoamingAppData();
    return facts;
}

// Carries out the decision in a fixed order: make and enter the save folder, store the key
// bindings, read the settings, then run the game. The later steps use names relative to the folder
// entered, so moving one ahead of that would read or write Data/ in the wrong place.
int StartGame(int argc, char** argv) {
    // Leaves out the program's name: an argc of 3 copies argv[1] and argv[2]. An argc of 0 gives
    // an empty range instead of starting past the end.
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
    const FolderFacts facts = GatherFolderFacts();
    const StartDecision decision = DecideStart(args, facts);
    // Both texts are written without a test, as an empty one prints nothing.
    std::fputs(decision.out.c_str(), stdout);
    std::fputs(decision.err.c_str(), stderr);
    if (!decision.run) return decision.exitStatus;

    const FolderPlan& plan = decision.plan;
    if (!plan.saveFolder.empty()) {
        if (plan.makeSaveFolder) {
            // The folder must exist before it can be entered below. The result is the reason for a
            // failure, empty on success.
            const std::string why = MakePrivateFolders((fs::path(plan.saveFolder) / "Data").string());
            if (!why.empty()) {
                std::fprintf(stderr, "stonestomp: cannot make the folder for the best score: %s\n", why.c_str());
                return 1;
            }
        }
        // A relative recording name means the folder the player started in, not the save folder.
        const std::string record = Environment("STONESTOMP_RECORD");
        if (!record.empty() && fs::path(record).is_relative()) {
            // RunGame reads the variable from the environment itself, so the full name has to be
            // put back there. Started in /home/a, "run.txt" becomes /home/a/run.txt.
            SetEnvironmentValue("STONESTOMP_RECORD", (fs::path(facts.workingFolder) / record).string());
        }
        std::error_code error;
        fs::current_path(plan.saveFolder, error);
        if (error) {
            std::fprintf(stderr, "stonestomp: cannot enter %s: %s\n", plan.saveFolder.c_str(), error.message().c_str());
            return 1;
        }
    }
    // A binding that cannot be stored is said before any window opens.
    for (const KeyBinding& binding : decision.options.bindings) {
        // Stored before RunGame loads the key configuration, so the bindings already count in this
        // run. They are applied in the order given, and the first failure ends the start.
        if (BindKeyConfig(binding.position, binding.code) != 0) {
            std::fputs("stonestomp: cannot store the key binding in Data/KeyConfig.dat\n", stderr);
            return 1;
        }
    }
    // Must be set before RunGame, which loads the title's pictures. It is empty when the game
    // stays in its own working folder.
    SetAssetFolder(plan.assetFolder);
    // The command line's choices win for this run; only what the settings screen changes is stored.
    const Options& options = decision.options;
    // Scale 0 and AsGameAsks are the values left when the command line chose nothing. The screen
    // choice is passed on as a plain int.
    const PlayerSettings settings = WithCommandLine(ReadSettingsFile(), options.scale, static_cast<int>(options.screen), options.noPause);
    UsePlayerSettings(settings);
    SetSettingsSaver([](const SettingsChange& change) { SaveSettingsChanges(change); });
    // By now the choice is settled, so the kit is told either full screen or window, not
    // AsGameAsks. It is set ahead of RunGame, which starts the kit.
    kit::SetDisplayChoice(settings.scale, settings.fullscreen ? kit::ScreenChoice::FullScreen : kit::ScreenChoice::Window);
    kit::SetBackgroundPause(settings.pauseInBackground);
    // A status of 1 from here means the kit could not start; main then looks for the kit's error
    // text to show the player.
    return RunGame();
}

// Where the game reads its pictures and sounds and keeps Data/: the portable and installed modes.
#pragma once
#include <string>

// Portable: the working folder holds image/ and sound/ and keeps Data/ (if it has one).
// Installed: the pictures and sounds come from the installed data folder beside the executable,
// and Data/ lives in the player's own data folder (on Windows %APPDATA%\StoneStomp\).
enum class FolderMode { Portable, Installed };

// What the system says, gathered before the game changes anything. Paths are absolute.
struct FolderFacts {
    std::string workingFolder;
    bool gameFilesHere = false;       // the working folder holds image/ and sound/
    std::string installedData;        // share/stonestomp beside the executable ("" if unknown)
    bool installedDataFound = false;  // ... and it holds image/ and sound/
    std::string dataHome;             // XDG_DATA_HOME as set ("" when unset)
    std::string home;                 // HOME as set ("" when unset)
    std::string appData;              // APPDATA as set on Windows ("" when unset, and elsewhere)
};

struct FolderPlan {
    FolderMode mode = FolderMode::Portable;
    // The folder holding image/ and sound/; "" for the working folder.
    std::string assetFolder;
    // The folder to make the working folder, which holds Data/; "" keeps the working folder.
    std::string saveFolder;
    // Make saveFolder and saveFolder/Data with owner-only rights if they are missing. Never
    // set for the working folder: there the game keeps Data/ only if the player made one.
    bool makeSaveFolder = false;
    std::string error;  // one line when the game has nowhere to run from; "" otherwise
};

// dataDir: the --data-dir value ("" when not given), relative to the working folder.
FolderPlan PlanFolders(const FolderFacts& facts, const std::string& dataDir);

// Lines for --help: which mode runs, where the pictures and sounds are read, where Data/ is kept.
std::string DescribeFolders(const FolderFacts& facts, const FolderPlan& plan);

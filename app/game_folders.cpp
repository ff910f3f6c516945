// Choosing the portable or installed mode and the folders each one uses.
#include "app/game_folders.h"
#include <filesystem>

namespace {
namespace fs = std::filesystem;

// Only absolute folders count, as with every XDG variable: a relative one is ignored.
bool UsableBase(const std::string& folder) { return !folder.empty() && fs::path(folder).is_absolute(); }

// Adds a slash only where the text does not end in one, so "/" stays "/"; an empty path also
// becomes "/".
std::string Slashed(const fs::path& folder) {
    std::string text = folder.string();
    if (text.empty() || text.back() != '/') text += '/';
    return text;
}
}  // namespace

// Settles the mode first, then the save folder. Game files in the working folder win over
// installed data when both exist. Each error returns at once, so a caller must look at error
// before using the other fields: mode still reads Portable when no game files were found.
FolderPlan PlanFolders(const FolderFacts& facts, const std::string& dataDir) {
    FolderPlan plan;
    if (facts.gameFilesHere) {
        plan.mode = FolderMode::Portable;
    } else if (facts.installedDataFound) {
        plan.mode = FolderMode::Installed;
        plan.assetFolder = facts.installedData;
    } else {
        plan.error = "no game files: start it in a folder that holds image/ and sound/, or install it";
        if (!facts.installedData.empty()) plan.error += " (looked in " + facts.installedData + ")";
        return plan;
    }

    if (!dataDir.empty()) {
        // An absolute dataDir replaces the working folder in this join. From /games/a, "saves"
        // gives /games/a/saves and "../b" gives /games/b.
        plan.saveFolder = (fs::path(facts.workingFolder) / dataDir).lexically_normal().string();
        plan.makeSaveFolder = true;
    } else if (plan.mode == FolderMode::Installed) {
        fs::path folder;
        if (UsableBase(facts.appData)) {
            folder = fs::path(facts.appData) / "StoneStomp";  // as Windows players look for it
        } else if (UsableBase(facts.dataHome)) {
            folder = fs::path(facts.dataHome) / "stonestomp";
        } else if (UsableBase(facts.home)) {
            folder = fs::path(facts.home) / ".local" / "share" / "stonestomp";
        } else {
            // Reached only when none of the three variables holds an absolute path; --data-dir is
            // taken before them and so needs none.
            plan.error = "cannot tell where to keep the best score (HOME is not set); use --data-dir DIR";
            return plan;
        }
        plan.saveFolder = folder.lexically_normal().string();
        plan.makeSaveFolder = true;
    }
    // Leaving the working folder for the save folder takes the pictures' folder along by name.
    if (plan.mode == FolderMode::Portable && !plan.saveFolder.empty()) plan.assetFolder = facts.workingFolder;
    // Portable mode without --data-dir leaves both folders empty, which keeps the game where it
    // was started.
    return plan;
}

std::string DescribeFolders(const FolderFacts& facts, const FolderPlan& plan) {
    // Checked before the mode, which would otherwise be described as portable in a plan that
    // failed.
    if (!plan.error.empty()) return "  mode                none: " + plan.error + "\n";
    // An empty folder in the plan stands for the working folder, so it is replaced here to print a
    // full path.
    const fs::path assets = plan.assetFolder.empty() ? facts.workingFolder : plan.assetFolder;
    const fs::path saves = plan.saveFolder.empty() ? facts.workingFolder : plan.saveFolder;
    std::string text = plan.mode == FolderMode::Portable
                           ? "  mode                portable: the working folder holds image/ and sound/\n"
                           : "  mode                installed: the working folder holds no image/ and sound/\n";
    text += "  pictures, sounds    " + Slashed(assets / "image") + ", " + Slashed(assets / "sound") + "\n";
    text += "  best score, keys    " + Slashed(saves / "Data");
    text += plan.makeSaveFolder ? " (made if missing)\n" : " (kept only if that folder exists)\n";
    return text;
}

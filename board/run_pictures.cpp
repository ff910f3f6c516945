// Drawing a run's pictures and story in a limited child, keeping them, and reading them back.
#include "board/run_pictures.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <tuple>
#include <nlohmann/json.hpp>
#include "board/limited_child.h"

namespace fs = std::filesystem;

namespace {
// A run's story and pictures are made by running the replay tool in a limited child, and the
// outcome, good or bad, is kept on disk. RunStoryOf looks for a kept outcome first and calls Draw
// only for a verified run, while holding the drawing lock. Draw works in a scratch folder and
// renames the result into place, where KeptStory and ReadRunPicture find it. ParseStory judges the
// tool's output both when it is drawn and when it is read back.
constexpr std::uintmax_t kMostStoryBytes = 1 << 20;
constexpr std::uintmax_t kMostPictureBytes = 4 << 20;

bool ReadSmallFile(const fs::path& path, std::uintmax_t most, std::string& out) {
    std::error_code error;
    // The size is checked before reading, so an oversized file is never loaded into memory. A
    // missing file also ends here, without an exception.
    if (!fs::is_regular_file(path, error) || fs::file_size(path, error) > most || error) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool WriteSmallFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Flushing first brings a failed write to light here, as buffered text may not have reached
    // the file yet.
    return static_cast<bool>(out.flush());
}

fs::path RunFolder(const RunPictures& pictures, long long id) { return fs::path(pictures.folder) / std::to_string(id); }
fs::path FailedFile(const RunPictures& pictures, long long id) {
    return fs::path(pictures.folder) / (std::to_string(id) + ".failed");
}

// Draws into a scratch folder beside the kept ones, then moves the finished set into place in one
// rename, so a set is there whole or not at all.
StoryLookup Draw(RunPictures& pictures, long long id, const std::string& body) {
    StoryLookup lookup;
    std::error_code error;
    fs::create_directories(pictures.folder, error);
    // The scratch folder lies inside the pictures folder so that the later rename stays within one
    // directory tree.
    std::string pattern = (fs::path(pictures.folder) / ".drawing-XXXXXX").string();
    // mkdtemp replaces the X's in the string's own buffer, so pattern holds the real folder name
    // afterwards.
    if (mkdtemp(pattern.data()) == nullptr) return lookup;
    const fs::path scratch = pattern;
    bool ready = WriteSmallFile(scratch / "run.txt", body) && fs::create_directory(scratch / "Data", error);
    for (const char* part : {"image", "sound"}) {
        if (ready) fs::create_directory_symlink(fs::path(pictures.gameDir) / part, scratch / part, error);
        // A later success clears error, so each step's result is gathered into ready at once.
        ready = ready && !error;
    }
    if (!ready) {
        fs::remove_all(scratch, error);
        return lookup;
    }
    // A run too long to draw within the limits still gets its chart, from a replay without pixels.
    const auto draw = [&](bool withPictures) {
        std::vector<std::string> args = {pictures.replayTool, "--story", (scratch / "run.txt").string(),
                                         (scratch / "out").string()};
        if (!withPictures) args.push_back("--no-pictures");
        // The second attempt must not find files left by the first, or half-drawn pictures could
        // be kept with its story.
        fs::remove_all(scratch / "out", error);
        fs::create_directory(scratch / "out", error);
        const ChildResult child = RunLimitedChild(args, scratch.string(), scratch.string(), pictures.limits, 4096);
        std::string text;
        // ParseStory appends to the story's lists, so the second attempt needs an empty one.
        lookup.story = StoryView{};
        // The order matters: the status is looked at only for a child that started, and its exit
        // code only once WIFEXITED says it ended by itself. An exit code of 0 is not enough, since
        // the story must also parse.
        const bool drawn = child.started && !child.overtime && WIFEXITED(child.status) &&
                           WEXITSTATUS(child.status) == 0 &&
                           ReadSmallFile(scratch / "out" / "story.json", kMostStoryBytes, text) &&
                           ParseStory(text, lookup.story);
        return std::pair{child, drawn};
    };
    // The board's own fault (no tool, no game folder) is not kept: a later view tries again.
    const auto ours = [](const ChildResult& child) {
        // A child ended by a signal has no exit code and so counts as the run's own cost.
        return !child.started || (WIFEXITED(child.status) && WEXITSTATUS(child.status) >= 126);
    };
    auto [child, drawn] = draw(true);
    // Without a working tool a second attempt would fare no better, so only a failure of the run
    // itself is tried again without pictures.
    if (!drawn && !ours(child)) std::tie(child, drawn) = draw(false);
    if (drawn) {
        fs::rename(scratch / "out", RunFolder(pictures, id), error);
        // If the rename fails the state is None and no failure is written, so a later view draws
        // again.
        lookup.state = error ? StoryState::None : StoryState::Ready;
    } else if (!ours(child)) {
        // The run's own cost (too long, too much memory) is kept, so it is not drawn again.
        lookup.state = StoryState::Failed;
        lookup.reason = child.overtime ? "replaying it took longer than " +
                                             std::to_string(pictures.limits.verifyWallSeconds) + " seconds"
                                       : "the replay tool could not replay it";
        WriteSmallFile(FailedFile(pictures, id), lookup.reason);
    }
    // After a successful rename this clears what is left, the run file and the links. remove_all
    // deletes symlinks themselves and does not follow them into the game's folders.
    fs::remove_all(scratch, error);
    return lookup;
}
}  // namespace

bool ParseStory(const std::string& text, StoryView& story) {
    // With false as the last argument bad JSON gives a discarded value instead of an exception,
    // and the object check below turns it away.
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (!doc.is_object()) return false;
    // A missing key, a short array or a value of the wrong type throws from at or get, and the
    // catch turns that into false. The story may be partly filled by then, so callers must go by
    // the result.
    try {
        story.passes = doc.at("passes").get<long>();
        story.hpMax = doc.at("hp_max").get<int>();
        for (const auto& s : doc.at("samples"))
            story.samples.push_back({s.at(0).get<long>(), s.at(1).get<std::uint32_t>(), s.at(2).get<int>()});
        for (const auto& m : doc.at("moments")) {
            const std::string kind = m.at(1).get<std::string>();
            if (kind != "dash" && kind != "repair" && kind != "hit") return false;
            story.moments.push_back({m.at(0).get<long>(), kind, m.at(2).get<std::uint32_t>()});
        }
        story.dashes = doc.at("dashes").get<long>();
        story.repairs = doc.at("repairs").get<long>();
        story.hits = doc.at("hits").get<long>();
        story.lastHit = doc.at("last_hit").get<long>();
        story.lastHitDistance = doc.at("last_hit_distance").get<std::uint32_t>();
        const auto& shots = doc.at("pictures");
        story.startPass = shots.at("start").get<long>();
        story.busiestPass = shots.at("busiest").get<long>();
        story.endPass = shots.at("end").get<long>();
    } catch (const nlohmann::json::exception&) {
        return false;
    }
    return story.passes > 0;
}

StoryLookup KeptStory(const RunPictures& pictures, long long id) {
    StoryLookup lookup;
    std::string text;
    if (ReadSmallFile(RunFolder(pictures, id) / "story.json", kMostStoryBytes, text)) {
        // A story that is there but does not parse leaves the state at None, and the failure file
        // is not looked at.
        if (ParseStory(text, lookup.story)) lookup.state = StoryState::Ready;
    } else if (ReadSmallFile(FailedFile(pictures, id), 4096, lookup.reason)) {
        lookup.state = StoryState::Failed;
    }
    return lookup;
}

StoryLookup RunStoryOf(RunPictures& pictures, const RunRecord& run, const std::string& body) {
    StoryLookup lookup = KeptStory(pictures, run.id);
    // Kept outcomes are returned whatever the run's status; the status only decides whether a new
    // drawing may start.
    if (lookup.state != StoryState::None || run.status != "verified") return lookup;
    if (pictures.replayTool.empty()) {
        lookup.state = StoryState::Off;
        return lookup;
    }
    // Does not block: a request that finds the lock taken answers Drawing, even if another run is
    // the one being drawn. The lock is held until this function returns, so it covers the second
    // look and the whole of Draw.
    std::unique_lock lock(pictures.drawing, std::try_to_lock);
    if (!lock) {
        lookup.state = StoryState::Drawing;
        return lookup;
    }
    lookup = KeptStory(pictures, run.id);  // drawn while this request waited
    return lookup.state != StoryState::None ? lookup : Draw(pictures, run.id, body);
}

bool ReadRunPicture(const RunPictures& pictures, long long id, const std::string& which, std::string& bytes) {
    // The name becomes part of a path, so only these three words get that far.
    if (which != "start" && which != "busiest" && which != "end") return false;
    return ReadSmallFile(RunFolder(pictures, id) / (which + ".png"), kMostPictureBytes, bytes);
}

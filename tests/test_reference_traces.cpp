// Every whole-game script replays to its committed reference trace, field by field.
#include <gtest/gtest.h>
#include <zlib.h>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>
#include "save/run_file.h"
#include "tests/support/temp_dir.h"
#include "tools/replay/replay_run.h"

namespace {
namespace fs = std::filesystem;

// Replays scripts into temporary files and compares the resulting text with the gzipped reference
// beside each script. Replay produces the text, ReadGzip the reference, and CompareTraces pairs
// them line by line, one line a frame; only a pair that differs is taken apart by Flattener, to
// name the field. A second test ties a checksum over all references to the rules version, and a
// third checks the comparison on small literal traces. ReferenceScripts gives both whole-game
// tests the same sorted list.
const fs::path kReplays = fs::path(STONESTOMP_SOURCE_DIR) / "tests/replays";
constexpr const char* kAccept =
    "if the change is meant, run tools/replay/make_reference_traces.sh BUILD_DIR and commit the new references";

// The whole content of a gzip file; false when it cannot be read to its end.
bool ReadGzip(const fs::path& file, std::string& out) {
    gzFile in = gzopen(file.c_str(), "rb");
    if (in == nullptr) return false;
    char buffer[1 << 16];
    int got = 0;
    while ((got = gzread(in, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(got));
    int error = Z_OK;
    // gzread can return 0 for a file cut off in mid-stream, so the error code is needed as well as
    // the count. It must be asked before gzclose, which frees the state it comes from.
    gzerror(in, &error);
    gzclose(in);
    return got == 0 && error == Z_OK;
}

// getline drops the line ends, so a text with its last newline and one without it give the same
// lines; CompareTraces catches that with its final check.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A trace line's values by path ("hp", "arms[1].fist[2]"), in order. Only the subset of JSON the
// trace writes: objects, arrays, strings without escapes, numbers, true, false, null.
class Flattener {
public:
    // Keeps only a reference: the text must outlive the Flattener.
    explicit Flattener(const std::string& text) : text_(text) {}

    // False when the line is not a whole value.
    bool Run(std::vector<std::pair<std::string, std::string>>& fields) {
        Value("");
        // Moves the fields out, so an object is good for one Run.
        fields = std::move(fields_);
        // Broken also puts pos_ at the end, so the position alone cannot tell failure from
        // success. The position check catches text left over after a whole value.
        return !broken_ && pos_ == text_.size();
    }

private:
    void Value(const std::string& path) {
        if (pos_ >= text_.size()) {
            // Not marked broken here: inside an object or array the caller then finds no closing
            // bracket and marks it.
            fields_.emplace_back(path, "(missing)");
            return;
        }
        const char c = text_[pos_];
        if (c == '{' || c == '[') {
            const bool object = c == '{';
            ++pos_;
            for (int index = 0; pos_ < text_.size() && text_[pos_] != (object ? '}' : ']'); ++index) {
                if (index > 0 && text_[pos_++] != ',') return Broken();
                std::string child = path + "[" + std::to_string(index) + "]";
                if (object) {
                    // The key runs to the next colon, so a key must not contain one.
                    const std::size_t colon = text_.find(':', pos_);
                    if (colon == std::string::npos) return Broken();
                    const std::string key = text_.substr(pos_, colon - pos_);
                    // At the top level the key stands alone, giving hp and not .hp; below it,
                    // arms[1] with fist gives arms[1].fist.
                    child = path.empty() ? key : path + "." + key;
                    child.erase(std::remove(child.begin(), child.end(), '"'), child.end());
                    pos_ = colon + 1;
                }
                Value(child);
            }
            if (pos_ >= text_.size()) return Broken();
            ++pos_;
            return;
        }
        std::size_t end = pos_;
        // For an unclosed string find returns npos, and npos + 1 wraps to 0, which the check below
        // takes as broken. The quotes stay in the value.
        if (c == '"') end = text_.find('"', pos_ + 1) + 1;
        else
            while (end < text_.size() && text_[end] != ',' && text_[end] != ']' && text_[end] != '}') ++end;
        if (end == 0 || end > text_.size()) return Broken();
        fields_.emplace_back(path, text_.substr(pos_, end - pos_));
        pos_ = end;
    }

    // Moving to the end stops the loops of all enclosing Value calls, since each runs only while
    // text remains.
    void Broken() {
        broken_ = true;
        pos_ = text_.size();
    }

    const std::string& text_;
    std::size_t pos_ = 0;
    bool broken_ = false;
    std::vector<std::pair<std::string, std::string>> fields_;
};

// Empty when the lines agree; otherwise the first field that differs, with both values.
std::string FirstDifference(const std::string& want, const std::string& got) {
    // Equal lines are not parsed at all, so their form is not checked.
    if (want == got) return {};
    std::vector<std::pair<std::string, std::string>> wantFields, gotFields;
    if (!Flattener(want).Run(wantFields)) return "the reference line is malformed: " + want;
    if (!Flattener(got).Run(gotFields)) return "the replayed line is malformed: " + got;
    // Fields are matched by position, not by path: when s loses its one element, s[0] is set
    // against m, the next field, and reported as having become it.
    for (std::size_t i = 0; i < std::max(wantFields.size(), gotFields.size()); ++i) {
        if (i >= wantFields.size()) return "extra field " + gotFields[i].first + " = " + gotFields[i].second;
        if (i >= gotFields.size()) return "missing field " + wantFields[i].first + " = " + wantFields[i].second;
        if (wantFields[i] != gotFields[i]) {
            if (wantFields[i].first != gotFields[i].first)
                return "field " + wantFields[i].first + " = " + wantFields[i].second + " became " +
                       gotFields[i].first + " = " + gotFields[i].second;
            return "field " + wantFields[i].first + ": reference " + wantFields[i].second + ", now " +
                   gotFields[i].second;
        }
    }
    // Reached, for example, when one line has an empty array that the other leaves out: an empty
    // object or array adds no field.
    return "the same fields, written differently";
}

// The first frame at which two traces part, or empty when they are the same.
std::string CompareTraces(const std::string& want, const std::string& got) {
    const std::vector<std::string> wantLines = Lines(want), gotLines = Lines(got);
    for (std::size_t i = 0; i < std::max(wantLines.size(), gotLines.size()); ++i) {
        const std::string frame = "frame " + std::to_string(i + 1) + ": ";
        if (i >= wantLines.size()) return frame + "the reference ended, the replay went on";
        if (i >= gotLines.size()) return frame + "the replay ended, the reference went on";
        const std::string difference = FirstDifference(wantLines[i], gotLines[i]);
        if (!difference.empty()) return frame + difference;
    }
    return want == got ? std::string() : "the same lines, written differently";
}

// The script replayed in a fresh game folder with an empty Data/ or, without files, in an empty
// folder (as a run is checked in its sandbox).
std::string Replay(const fs::path& scriptFile, bool gameFiles = true) {
    const ParsedScript script = ParseReplayScript(ReadText(scriptFile));
    // EXPECT, since ASSERT can only be used in a function returning void; the replay goes on even
    // after a bad script.
    EXPECT_EQ(script.errorLine, 0) << scriptFile << ": " << script.error;
    TempWorkDir folder;
    if (gameFiles) LinkGameFiles(folder.path());
    std::FILE* trace = std::tmpfile();
    ReplayOptions options;
    options.trace = trace;
    options.gameFiles = gameFiles;
    RunReplay(script, options);
    std::string text;
    // Writing left the stream at its end, so it must go back to the start before it is read.
    std::rewind(trace);
    char buffer[1 << 16];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, trace)) > 0;) text.append(buffer, got);
    std::fclose(trace);
    return text;
}
}  // namespace

std::vector<fs::path> ReferenceScripts() {
    std::vector<fs::path> scripts;
    for (const auto& entry : fs::directory_iterator(kReplays))
        if (entry.path().extension() == ".txt") scripts.push_back(entry.path());
    // Directory order is unspecified, and the checksum over the references depends on the order of
    // the files, so it is fixed here.
    std::sort(scripts.begin(), scripts.end());
    return scripts;
}
TEST(ReferenceTraces, EveryWholeGameScriptReplaysToItsReference) {
    const std::vector<fs::path> scripts = ReferenceScripts();
    // With no scripts the loops would run zero times and the test would pass.
    ASSERT_FALSE(scripts.empty());
    // Both ways of running must match the same reference, so the trace may not depend on the game
    // files being there.
    for (const bool gameFiles : {true, false}) {
        for (const fs::path& script : scripts) {
            SCOPED_TRACE(script.filename().string() + (gameFiles ? "" : ", without files"));
            fs::path reference = script;
            reference.replace_extension(".trace.gz");
            std::string want;
            ASSERT_TRUE(ReadGzip(reference, want)) << "cannot read " << reference << "; " << kAccept;
            const std::string difference = CompareTraces(want, Replay(script, gameFiles));
            EXPECT_TRUE(difference.empty()) << difference << "\n" << kAccept;
        }
    }
}

// A change of what the reference scripts play is a change of the rules: runs of the old rules would
// replay to other games. The rules version says so to every board and page.
TEST(ReferenceTraces, TheRulesVersionNamesTheseTraces) {
    uLong crc = crc32(0L, Z_NULL, 0);
    for (const fs::path& script : ReferenceScripts()) {
        fs::path reference = script;
        reference.replace_extension(".trace.gz");
        std::string text;
        ASSERT_TRUE(ReadGzip(reference, text)) << reference;
        // Each call continues from the last value, so this is the CRC of all references joined in
        // sorted order. It covers the unpacked text: compressing a reference anew leaves it
        // unchanged.
        crc = crc32(crc, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size()));
    }
    char figure[16];
    std::snprintf(figure, sizeof figure, "0x%08lx", crc);
    EXPECT_EQ(crc, kRulesReferenceTraces)
        << "the reference traces are no longer those of rules version " << kRulesVersion
        << ": raise kRulesVersion in save/run_file.h, set kRulesReferenceTraces to " << figure
        << " and say which rule changed; runs of the old rules then wait for a board that verifies them";
}

// The comparison names the first frame and field that differ, at any depth.
TEST(ReferenceTraces, TheFirstDifferenceIsNamedByFrameAndField) {
    struct Case { const char* want; const char* got; const char* said; };
    // The last case ends inside the object: the value 1 is read up to the end of the text, then no
    // closing brace is found, so the line is malformed.
    const Case cases[] = {
        {"{\"a\":1}\n", "{\"a\":1}\n", ""},
        {"{\"a\":1,\"b\":2}\n{\"a\":1,\"b\":2}\n", "{\"a\":1,\"b\":2}\n{\"a\":1,\"b\":3}\n",
         "frame 2: field b: reference 2, now 3"},
        {"{\"arms\":[{\"fist\":[1,2]},{\"fist\":[3,4]}]}\n", "{\"arms\":[{\"fist\":[1,2]},{\"fist\":[3,5]}]}\n",
         "frame 1: field arms[1].fist[1]: reference 4, now 5"},
        {"{\"s\":[\"x.wav\"],\"m\":null}\n", "{\"s\":[],\"m\":null}\n",
         "frame 1: field s[0] = \"x.wav\" became m = null"},
        {"{\"a\":[1]}\n", "{\"a\":[1,2]}\n", "frame 1: extra field a[1] = 2"},
        {"{\"a\":1}\n", "{\"a\":1}\n{\"a\":1}\n", "frame 2: the reference ended, the replay went on"},
        {"{\"a\":1}\n{\"a\":1}\n", "{\"a\":1}\n", "frame 2: the replay ended, the reference went on"},
        {"{\"a\":1}\n", "{\"a\":1", "frame 1: the replayed line is malformed: {\"a\":1"},
    };
    for (const Case& c : cases) EXPECT_EQ(CompareTraces(c.want, c.got), c.said) << c.want << " / " << c.got;
}

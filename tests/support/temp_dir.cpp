// A fresh temporary folder that becomes the working directory for one test.
#include "tests/support/temp_dir.h"
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>

namespace {
// Gives a test its own working folder and moves whole files in and out of it. TempWorkDir notes
// the current folder, makes a new one and enters it; its destructor goes back and deletes it. The
// working folder belongs to the whole process, so nested objects must end in reverse order.
std::filesystem::path MakeTempFolder() {
#if defined(_WIN32)
    // Windows has no mkdtemp: a random name, taken only when no folder had it.
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto path = std::filesystem::temp_directory_path() / ("stonestomp-" + std::to_string(random()));
        // False means the name was taken, so another is tried; other failures throw.
        if (std::filesystem::create_directory(path)) return path;
    }
    throw std::runtime_error("no temporary folder could be made");
#else
    std::string pattern = (std::filesystem::temp_directory_path() / "stonestomp-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so pattern then holds the real path.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return pattern;
#endif
}
}  // namespace

TempWorkDir::TempWorkDir(bool withData) : previous_(std::filesystem::current_path()) {
    path_ = MakeTempFolder();
    if (withData) std::filesystem::create_directory(path_ / "Data");
    std::filesystem::current_path(path_);
}

TempWorkDir::~TempWorkDir() {
    std::error_code error;
    // Step out first: Windows will not delete a folder that is in use as the working folder.
    std::filesystem::current_path(previous_, error);
    // A linked image/ or sound/ is removed as a link, without touching the game's files behind it.
    std::filesystem::remove_all(path_, error);
}

void LinkGameFiles(const std::filesystem::path& dir) {
    const std::filesystem::path game = STONESTOMP_GAME_DIR;
    for (const char* folder : {"image", "sound"}) {
        // Wine makes no links: there the files are copied.
        std::error_code error;
        std::filesystem::create_directory_symlink(game / folder, dir / folder, error);
        using std::filesystem::copy_options;
        if (error) std::filesystem::copy(game / folder, dir / folder, copy_options::recursive);
    }
}

std::vector<unsigned char> ReadBytes(const std::filesystem::path& file) {
    // A file that cannot be opened yields an empty vector, not an exception.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& file, const std::vector<unsigned char>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

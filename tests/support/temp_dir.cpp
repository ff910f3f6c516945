// A fresh temporary folder that becomes the working directory for one test.
#include "tests/support/temp_dir.h"
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

TempWorkDir::TempWorkDir(bool withData) : previous_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "stonestomp-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    if (withData) std::filesystem::create_directory(path_ / "Data");
    std::filesystem::current_path(path_);
}

TempWorkDir::~TempWorkDir() {
    std::error_code error;
    std::filesystem::current_path(previous_, error);
    std::filesystem::remove_all(path_, error);
}

void LinkGameFiles(const std::filesystem::path& dir) {
    const std::filesystem::path game = STONESTOMP_GAME_DIR;
    std::filesystem::create_directory_symlink(game / "image", dir / "image");
    std::filesystem::create_directory_symlink(game / "sound", dir / "sound");
}

std::vector<unsigned char> ReadBytes(const std::filesystem::path& file) {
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

// A fresh temporary folder that becomes the working directory for one test.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

class TempWorkDir {
public:
    // withData: create the Data/ folder the game expects beside it.
    explicit TempWorkDir(bool withData = true);
    ~TempWorkDir();
    TempWorkDir(const TempWorkDir&) = delete;
    TempWorkDir& operator=(const TempWorkDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

// Links the game's image/ and sound/ folders into dir (read only), so loading finds the real files;
// copies them where links cannot be made.
void LinkGameFiles(const std::filesystem::path& dir);

// Whole-file helpers for the small binary files.
std::vector<unsigned char> ReadBytes(const std::filesystem::path& file);
void WriteBytes(const std::filesystem::path& file, const std::vector<unsigned char>& bytes);
// The whole file as text, "" when it cannot be read.
std::string ReadText(const std::filesystem::path& file);

// Small picture and sound files made on the spot for the kit's tests, in a folder of their own.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    // The full path of a file in the folder.
    std::string File(const std::string& name) const;

private:
    std::string path_;
};

// Writes a 24-bit BMP; pixels are 0xRRGGBB, row by row from the top.
void WriteBmp(const std::string& path, int width, int height, const std::vector<std::uint32_t>& pixels);
// Writes a mono 16-bit 44100 Hz WAV of silence lasting this many milliseconds.
void WriteWav(const std::string& path, int millis);
// Writes a file holding this text (a file of the right name that is no picture or sound).
void WriteText(const std::string& path, const std::string& text);

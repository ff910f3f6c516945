// The board's own pictures and colours (board/art/, made by tools/art/make_board_art.py from the
// game's pictures), built into the board so it serves them without any file beside it.
#pragma once
#include <cstddef>
#include <string_view>

struct ArtFile {
    const char* name;
    const unsigned char* bytes;
    std::size_t size;
};
extern const ArtFile kBoardArt[];
extern const std::size_t kBoardArtCount;

// The file by name (logo.png, icon.png, palette.css); null when there is none.
const ArtFile* FindBoardArt(std::string_view name);
std::string_view ArtText(const ArtFile& file);

// Finding the board's built-in pictures and colours by name.
#include "board/board_art.h"

const ArtFile* FindBoardArt(std::string_view name) {
    for (std::size_t i = 0; i < kBoardArtCount; ++i)
        if (name == kBoardArt[i].name) return &kBoardArt[i];
    return nullptr;
}

std::string_view ArtText(const ArtFile& file) {
    return {reinterpret_cast<const char*>(file.bytes), file.size};
}

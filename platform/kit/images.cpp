// Image handles: BMP files kept as colour-keyed pixels, whole or cut into tiles, with the
// texture SDL draws them from made when SDL first has to draw one.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <new>
#include <vector>
#include "platform/kit/kit.h"
#include "platform/kit/internal.h"

namespace {

ImageTable& Images() { return Core().images; }


// Every pixel opaque but those of the transparent colour, which get alpha 0.
bool KeyPicture(Picture& picture) {
    Uint8 r = 0, g = 0, b = 0;
    ImageColorKey(&r, &g, &b);
    const Uint32 key = static_cast<Uint32>(r) << 16 | static_cast<Uint32>(g) << 8 | b;
    const std::size_t count = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
    Uint32* argb = picture.argb.get();
    for (std::size_t i = 0; i < count; ++i) {
        const Uint32 rgb = argb[i] & 0x00FFFFFFU;
        argb[i] = rgb == key ? rgb : rgb | 0xFF000000U;
    }
    FindOpaqueRuns(picture.argb.get(), picture.width, picture.height, picture.runs);
    return true;
}

std::uint32_t LittleEndian(const Uint8* bytes, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes[i];
    return value;
}

// The size a BMP header declares, read as SDL_LoadBMP reads it (16-bit sides in the oldest
// header, signed 32-bit ones in the others, a negative height for top-down rows). False when
// the file ends before both sides or is no BMP: SDL then refuses it itself. Leaves the file at
// its start.
bool DeclaredSize(SDL_RWops* file, std::int64_t* width, std::int64_t* height) {
    Uint8 header[26] = {};
    const std::size_t got = SDL_RWread(file, header, 1, sizeof header);
    SDL_RWseek(file, 0, RW_SEEK_SET);
    if (got < 18 || header[0] != 'B' || header[1] != 'M') return false;
    if (LittleEndian(header + 14, 4) == 12) {
        if (got < 22) return false;
        *width = LittleEndian(header + 18, 2);
        *height = LittleEndian(header + 20, 2);
    } else {
        if (got < 26) return false;
        *width = static_cast<std::int32_t>(LittleEndian(header + 18, 4));
        *height = static_cast<std::int32_t>(LittleEndian(header + 22, 4));
    }
    return true;
}

}  // namespace

void FindOpaqueRuns(const Uint32* argb, int width, int height, OpaqueRuns& runs) {
    runs.rowFirst.assign(static_cast<std::size_t>(height) + 1, 0);
    runs.spans.clear();
    for (int y = 0; y < height; ++y) {
        const Uint32* row = argb + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (int x = 0; x < width;) {
            if ((row[x] >> 24) == 0) {
                ++x;
                continue;
            }
            const int begin = x;
            while (x < width && (row[x] >> 24) != 0) ++x;
            runs.spans.push_back({begin, x});
        }
        runs.rowFirst[static_cast<std::size_t>(y) + 1] = static_cast<int>(runs.spans.size());
    }
}

bool OpaqueThroughout(const OpaqueRuns& runs, const SDL_Rect& part) {
    for (int row = part.y; row < part.y + part.h; ++row) {
        const auto first = static_cast<std::size_t>(runs.rowFirst[static_cast<std::size_t>(row)]);
        const auto end = static_cast<std::size_t>(runs.rowFirst[static_cast<std::size_t>(row) + 1]);
        bool whole = false;
        for (std::size_t k = first; k < end && !whole; ++k) {
            whole = runs.spans[k].begin <= part.x && runs.spans[k].end >= part.x + part.w;
        }
        if (!whole) return false;
    }
    return true;
}

// A damaged or hostile header never makes the loading allocate more than this allows.
bool PictureSizeAllowed(SDL_RWops* file) {
    std::int64_t width = 0, height = 0;
    if (!DeclaredSize(file, &width, &height)) return true;
    width = width < 0 ? -width : width;
    height = height < 0 ? -height : height;
    return width <= kMostPictureSide && height <= kMostPictureSide && width * height <= kMostPicturePixels;
}

namespace {

// The common case read directly: an uncompressed 24-bit BMP, whole, decoded row by row into
// ARGB with no picture-sized scratch in between (large pictures load in a fraction of the
// time). Anything else, damaged files included, is left to SDL_LoadBMP: false, and nothing kept.
bool ReadPlainBmp(SDL_RWops* file, Picture& picture) {
    Uint8 header[54];
    const Sint64 size = SDL_RWsize(file);
    bool ok = size >= 54 && SDL_RWseek(file, 0, RW_SEEK_SET) == 0 && SDL_RWread(file, header, 54, 1) == 1 &&
              header[0] == 'B' && header[1] == 'M';
    const std::uint32_t offset = ok ? LittleEndian(header + 10, 4) : 0;
    const std::uint32_t infoSize = ok ? LittleEndian(header + 14, 4) : 0;
    // Sides in a wide type: a height of -2^31 is turned into a row count without overflow.
    const std::int64_t width = static_cast<std::int32_t>(ok ? LittleEndian(header + 18, 4) : 0);
    const std::int64_t height = static_cast<std::int32_t>(ok ? LittleEndian(header + 22, 4) : 0);
    const std::int64_t rows = height < 0 ? -height : height;
    ok = ok && (infoSize == 40 || infoSize == 108 || infoSize == 124) && offset >= 14 + infoSize &&
         LittleEndian(header + 26, 2) == 1 && LittleEndian(header + 28, 2) == 24 && LittleEndian(header + 30, 4) == 0 &&
         width > 0 && width <= kMostPictureSide && rows > 0 && rows <= kMostPictureSide &&
         width * rows <= kMostPicturePixels;
    const std::int64_t stride = (width * 3 + 3) / 4 * 4;
    ok = ok && size >= static_cast<Sint64>(offset) + stride * rows && SDL_RWseek(file, offset, RW_SEEK_SET) == offset;
    std::unique_ptr<Uint32[]> argb;
    if (ok) argb.reset(new (std::nothrow) Uint32[static_cast<std::size_t>(width * rows)]);
    std::vector<Uint8> line(static_cast<std::size_t>(ok ? stride : 0));
    for (std::int64_t row = 0; ok && argb != nullptr && row < rows; ++row) {
        ok = SDL_RWread(file, line.data(), line.size(), 1) == 1;
        // Bottom-up unless the height is negative.
        Uint32* out = argb.get() + static_cast<std::size_t>((height > 0 ? rows - 1 - row : row) * width);
        for (std::int64_t x = 0; ok && x < width; ++x) {
            const Uint8* bgr = line.data() + 3 * x;
            out[x] = 0xFF000000U | static_cast<Uint32>(bgr[2]) << 16 | static_cast<Uint32>(bgr[1]) << 8 | bgr[0];
        }
    }
    if (!ok || argb == nullptr) return false;
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(rows);
    picture.argb = std::move(argb);
    return true;
}

// The picture's pixels in ARGB, every pixel opaque but those of the transparent colour.
// Converting before keying matters: keying a palette picture would match the nearest palette
// entry. A BMP's fourth byte is not opacity for the game. Pixels are kept only when wanted.
bool LoadPicture(const char* fileName, bool keepPixels, Picture& picture) {
    if (fileName == nullptr) return false;
    SDL_RWops* file = OpenGameFile(ResolveFileName(fileName));
    if (file == nullptr) return false;
    if (!PictureSizeAllowed(file)) {
        SDL_RWclose(file);
        return false;
    }
    if (keepPixels && ReadPlainBmp(file, picture)) {
        SDL_RWclose(file);
        return KeyPicture(picture);
    }
    SDL_RWseek(file, 0, RW_SEEK_SET);
    SDL_Surface* loaded = SDL_LoadBMP_RW(file, 1);
    if (loaded == nullptr) return false;
    picture.width = loaded->w;
    picture.height = loaded->h;
    if (!keepPixels) {
        SDL_FreeSurface(loaded);
        return true;
    }
    const std::size_t count = static_cast<std::size_t>(loaded->w) * static_cast<std::size_t>(loaded->h);
    // Left uninitialised: every pixel is written below, and large pictures are not touched twice.
    std::unique_ptr<Uint32[]> argb(new (std::nothrow) Uint32[count == 0 ? 1 : count]);
    bool converted = false;
    if (argb != nullptr && !SDL_ISPIXELFORMAT_INDEXED(loaded->format->format) && SDL_LockSurface(loaded) == 0) {
        converted = SDL_ConvertPixels(loaded->w, loaded->h, loaded->format->format, loaded->pixels, loaded->pitch,
                                      SDL_PIXELFORMAT_ARGB8888, argb.get(), loaded->w * 4) == 0;
        SDL_UnlockSurface(loaded);
    }
    if (argb != nullptr && !converted) {
        SDL_Surface* surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        if (surface != nullptr && SDL_LockSurface(surface) == 0) {
            for (int row = 0; row < surface->h; ++row) {
                const auto* in = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) +
                                                                 static_cast<std::ptrdiff_t>(row) * surface->pitch);
                std::copy(in, in + surface->w, argb.get() + static_cast<std::size_t>(row) * static_cast<std::size_t>(surface->w));
            }
            SDL_UnlockSurface(surface);
            converted = true;
        }
        SDL_FreeSurface(surface);
    }
    SDL_FreeSurface(loaded);
    if (!converted) return false;
    picture.argb = std::move(argb);
    return KeyPicture(picture);
}

// The picture's texture, made from its kept pixels on first need; null when it cannot be made.
SDL_Texture* PictureTexture(Picture& picture) {
    if (picture.texture != nullptr || picture.argb == nullptr || Core().renderer == nullptr) return picture.texture;
    SDL_Texture* texture = SDL_CreateTexture(Core().renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                             picture.width, picture.height);
    if (texture == nullptr) return nullptr;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    if (SDL_UpdateTexture(texture, nullptr, picture.argb.get(), picture.width * 4) != 0) {
        SDL_DestroyTexture(texture);
        return nullptr;
    }
    picture.texture = texture;
    return texture;
}

int AddPicture(Picture&& picture) {
    Images().pictures.push_back(std::move(picture));
    return static_cast<int>(Images().pictures.size()) - 1;
}

int AddImage(int picture, SDL_Rect source) {
    Images().images.push_back({picture, source});
    return Images().firstHandle + static_cast<int>(Images().images.size()) - 1;
}

const ImageRecord* FindRecord(int image) {
    if (image < Images().firstHandle || image - Images().firstHandle >= static_cast<int>(Images().images.size())) return nullptr;
    return &Images().images[static_cast<std::size_t>(image - Images().firstHandle)];
}

}  // namespace

// Called by PlatformInit, after the previous run freed its images.
void ResetImageHandles() {
    kit::FreeAllImages();
    Images().firstHandle = 1;
}

bool FindImage(int image, SDL_Texture** texture, SDL_Rect* source) {
    const ImageRecord* record = FindRecord(image);
    if (record == nullptr) return false;
    *texture = PictureTexture(Images().pictures[static_cast<std::size_t>(record->picture)]);
    *source = record->source;
    return true;
}

bool FindImagePixels(int image, const Uint32** pixels, int* pitch, SDL_Rect* source) {
    const ImageRecord* record = FindRecord(image);
    if (record == nullptr) return false;
    const Picture& picture = Images().pictures[static_cast<std::size_t>(record->picture)];
    if (picture.argb == nullptr) return false;
    *pixels = picture.argb.get();
    *pitch = picture.width;
    *source = record->source;
    return true;
}

const OpaqueRuns* FindImageRuns(int image) {
    const ImageRecord* record = FindRecord(image);
    if (record == nullptr) return nullptr;
    const Picture& picture = Images().pictures[static_cast<std::size_t>(record->picture)];
    return picture.argb == nullptr ? nullptr : &picture.runs;
}

int LiveImageCount() { return static_cast<int>(Images().images.size()); }

// Called by LoadTitleScene and LoadBattleScene, at a scene switch, for each whole picture.
int kit::LoadImage(const char* fileName) {
    if (!Core().running) return -1;
    Picture picture;
    // Without files a whole picture has no size the game could ask for: nothing is drawn.
    if (Core().gameFiles && !LoadPicture(fileName, Core().renderer != nullptr, picture)) return -1;
    const SDL_Rect whole{0, 0, picture.width, picture.height};
    return AddImage(AddPicture(std::move(picture)), whole);
}

// Called by the scene loaders for the number strip, the menu logo and the soldiers. Every tile
// must lie inside the picture, and count must fit across x down; otherwise nothing is made.
int kit::LoadImageTiles(const char* fileName, int count, int across, int down, int tileWidth,
                   int tileHeight, int* handles) {
    if (handles == nullptr || count <= 0) return -1;
    for (int i = 0; i < count; ++i) handles[i] = -1;
    if (!Core().running || across <= 0 || down <= 0 || tileWidth <= 0 || tileHeight <= 0) return -1;
    if (static_cast<long long>(across) * down < count) return -1;
    Picture picture;
    if (!Core().gameFiles) {
        // The size the loader gives, as the file of the picture table has it.
        picture.width = across * tileWidth;
        picture.height = down * tileHeight;
    } else if (!LoadPicture(fileName, Core().renderer != nullptr, picture)) {
        return -1;
    }
    const int usedAcross = count < across ? count : across;
    const int usedDown = (count - 1) / across + 1;
    const bool fits = static_cast<long long>(usedAcross) * tileWidth <= picture.width &&
                      static_cast<long long>(usedDown) * tileHeight <= picture.height;
    if (!fits) return -1;
    const int index = AddPicture(std::move(picture));
    for (int i = 0; i < count; ++i) {
        handles[i] = AddImage(index, {i % across * tileWidth, i / across * tileHeight, tileWidth, tileHeight});
    }
    return 0;
}

// Called by the main loop at every scene switch and at shutdown; every handle dies, and new
// ones get numbers never given out before in this run.
void kit::FreeAllImages() {
    ForgetPass();
    for (Picture& picture : Images().pictures) {
        if (picture.texture != nullptr) SDL_DestroyTexture(picture.texture);
    }
    Images().pictures.clear();
    Images().firstHandle += static_cast<int>(Images().images.size());
    Images().images.clear();
}

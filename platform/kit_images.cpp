// Image handles: BMP files made into colour-keyed textures, whole or cut into tiles.
#include <vector>
#include "platform/kit.h"
#include "platform/kit_internal.h"

namespace {

// A handle's pixels: a part of one of the loaded textures (tiles of a strip share theirs).
struct ImageRecord {
    int texture;
    SDL_Rect source;
};

std::vector<SDL_Texture*> textures;  // null entries when the kit draws no pixels
std::vector<ImageRecord> images;     // handle firstHandle + i is images[i]
int firstHandle = 1;

// The picture in the kit's pixel format with the transparent colour keyed out. Converting
// before keying matters: keying a palette picture would match the nearest palette entry.
SDL_Surface* LoadKeyedSurface(const char* fileName) {
    if (fileName == nullptr) return nullptr;
    SDL_Surface* loaded = SDL_LoadBMP(ResolveFileName(fileName).c_str());
    if (loaded == nullptr) return nullptr;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (argb == nullptr) return nullptr;
    // A BMP's fourth byte is not opacity for the game: every pixel but the keyed ones shows.
    if (SDL_LockSurface(argb) == 0) {
        for (int row = 0; row < argb->h; ++row) {
            auto* pixel = reinterpret_cast<Uint32*>(static_cast<Uint8*>(argb->pixels) + row * argb->pitch);
            for (int col = 0; col < argb->w; ++col) pixel[col] |= 0xFF000000U;
        }
        SDL_UnlockSurface(argb);
    }
    Uint8 r = 0, g = 0, b = 0;
    ImageColorKey(&r, &g, &b);
    SDL_SetColorKey(argb, SDL_TRUE, SDL_MapRGB(argb->format, r, g, b));
    return argb;
}

// Index of the new texture, or -1 when the renderer could not make it.
int AddTexture(SDL_Surface* surface) {
    SDL_Texture* texture = nullptr;
    if (Core().renderer != nullptr) {
        texture = SDL_CreateTextureFromSurface(Core().renderer, surface);
        if (texture == nullptr) return -1;
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    }
    textures.push_back(texture);
    return static_cast<int>(textures.size()) - 1;
}

int AddImage(int texture, SDL_Rect source) {
    images.push_back({texture, source});
    return firstHandle + static_cast<int>(images.size()) - 1;
}

}  // namespace

// Called by PlatformInit, after the previous run freed its images.
void ResetImageHandles() {
    FreeAllImages(0);
    firstHandle = 1;
}

bool FindImage(int image, SDL_Texture** texture, SDL_Rect* source) {
    if (image < firstHandle || image - firstHandle >= static_cast<int>(images.size())) return false;
    const ImageRecord& record = images[static_cast<std::size_t>(image - firstHandle)];
    *texture = textures[static_cast<std::size_t>(record.texture)];
    *source = record.source;
    return true;
}

int LiveImageCount() { return static_cast<int>(images.size()); }

// Called by LoadTitleScene and LoadBattleScene, at a scene switch, for each whole picture.
int LoadImage(const char* fileName, [[maybe_unused]] int flags) {
    if (!Core().running) return -1;
    SDL_Surface* surface = LoadKeyedSurface(fileName);
    if (surface == nullptr) return -1;
    const int texture = AddTexture(surface);
    const SDL_Rect whole{0, 0, surface->w, surface->h};
    SDL_FreeSurface(surface);
    return texture < 0 ? -1 : AddImage(texture, whole);
}

// Called by the scene loaders for the number strip, the menu logo and the soldiers. Every tile
// must lie inside the picture, and count must fit across x down; otherwise nothing is made.
int LoadImageTiles(const char* fileName, int count, int across, int down, int tileWidth,
                   int tileHeight, int* handles, [[maybe_unused]] int flags) {
    if (handles == nullptr || count <= 0) return -1;
    for (int i = 0; i < count; ++i) handles[i] = -1;
    if (!Core().running || across <= 0 || down <= 0 || tileWidth <= 0 || tileHeight <= 0) return -1;
    if (static_cast<long long>(across) * down < count) return -1;
    SDL_Surface* surface = LoadKeyedSurface(fileName);
    if (surface == nullptr) return -1;
    const int usedAcross = count < across ? count : across;
    const int usedDown = (count - 1) / across + 1;
    const bool fits = static_cast<long long>(usedAcross) * tileWidth <= surface->w &&
                      static_cast<long long>(usedDown) * tileHeight <= surface->h;
    const int texture = fits ? AddTexture(surface) : -1;
    SDL_FreeSurface(surface);
    if (texture < 0) return -1;
    for (int i = 0; i < count; ++i) {
        handles[i] = AddImage(texture, {i % across * tileWidth, i / across * tileHeight, tileWidth, tileHeight});
    }
    return 0;
}

// Called by the main loop at every scene switch and at shutdown; every handle dies, and new
// ones get numbers never given out before in this run.
void FreeAllImages([[maybe_unused]] int unused) {
    for (SDL_Texture* texture : textures) {
        if (texture != nullptr) SDL_DestroyTexture(texture);
    }
    textures.clear();
    firstHandle += static_cast<int>(images.size());
    images.clear();
}

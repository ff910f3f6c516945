// The game's own pictures and sounds: present, loadable, of the sizes the drawing relies on,
// cleanly keyed, and the music loops playable through the mixer.
#include <gtest/gtest.h>
#include <SDL.h>
#include <SDL_mixer.h>
#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "platform/kit/kit.h"
#include "platform/hosts/scripted.h"
#include "records/pictures.h"

namespace {

// Checks the game's assets by three routes: loaded through the scripted kit, parsed straight from
// the BMP bytes, and opened with SDL_mixer. The kit tests enter the game folder and use relative
// names, while the others build paths with GamePath. kKinds decides which transparency rules a
// picture must meet, and the AssetTable test ties it to Pictures::kAll, so a new picture needs an
// entry in both.
struct Rgb {
    int r, g, b;
    // An exact match with the colour AssetsThroughKit sets as transparent; (128, 128, 254) already
    // counts as opaque.
    bool IsKey() const { return r == 128 && g == 128 && b == 255; }
};

// A 24-bit BMP read by hand, so the file format itself is checked, not only what SDL accepts.
struct Bmp {
    bool ok = false;
    // The reason a read failed, printed by the tests' assertions; empty when ok is true.
    std::string why;
    int width = 0, height = 0;
    std::vector<Rgb> pixels;  // top row first
    // No bounds check: x and y must lie inside the picture, and ok must be true.
    const Rgb& At(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};

// A missing file gives an empty vector, which the callers' size checks or ReadBmp then report.
std::vector<unsigned char> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t U32(const std::vector<unsigned char>& d, size_t at) {
    // The top byte is made unsigned before its shift, so a set high bit cannot turn the value
    // negative. Bytes 0x44 0xAC 0 0 give 68 + 172 × 256 = 44100. The caller makes sure that at + 3
    // is inside the data.
    return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<std::uint32_t>(d[at + 3]) << 24;
}
int U16(const std::vector<unsigned char>& d, size_t at) { return d[at] | d[at + 1] << 8; }

Bmp ReadBmp(const std::string& path) {
    Bmp bmp;
    const std::vector<unsigned char> d = ReadFile(path);
    // 54 bytes are the 14-byte file header plus the 40-byte info header, so every header field
    // below can be read once this passes.
    if (d.size() < 54 || d[0] != 'B' || d[1] != 'M') { bmp.why = "not a BMP"; return bmp; }
    const std::uint32_t offset = U32(d, 10);
    const auto width = static_cast<std::int32_t>(U32(d, 18));
    // Read as signed because BMP marks top-down rows with a negative height, which the test below
    // turns away.
    const auto height = static_cast<std::int32_t>(U32(d, 22));
    if (U32(d, 14) != 40) { bmp.why = "unexpected header size"; return bmp; }
    if (U16(d, 28) != 24) { bmp.why = "not 24-bit"; return bmp; }
    if (U32(d, 30) != 0) { bmp.why = "compressed"; return bmp; }
    if (width <= 0 || height <= 0) { bmp.why = "not bottom-up or empty"; return bmp; }
    // BMP rows are padded to a multiple of 4 bytes: 250 pixels take 750 bytes, stored as 752.
    const size_t rowBytes = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    // This one check covers every pixel index in the loops below.
    if (d.size() < offset + rowBytes * static_cast<size_t>(height)) { bmp.why = "short"; return bmp; }
    bmp.width = width;
    bmp.height = height;
    bmp.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        // The file stores the bottom row first: with height 150, row 0 of the result comes from
        // stored row 149.
        const size_t row = offset + rowBytes * static_cast<size_t>(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const size_t p = row + static_cast<size_t>(x) * 3;
            // The file holds blue, green, red; Rgb wants red first.
            bmp.pixels[static_cast<size_t>(y * width + x)] = {d[p + 2], d[p + 1], d[p]};
        }
    }
    // Set last, so each early return above leaves ok false.
    bmp.ok = true;
    return bmp;
}

// How a picture meets what lies under it.
enum class Cover {
    // Must hold no key pixel at all; the corner and hole checks skip it.
    Opaque,   // covers its whole rectangle
    // Skips the corner check but still needs enough opaque pixels in each tile and no holes.
    Overlay,  // transparent around an irregular shape that may run to its edges
    Sprite,   // stands free: transparent corners, tile by tile for a strip
};

// How each picture of the game's table meets what lies under it.
struct Kind {
    // Compared by address with the entries of Pictures::kAll, so it must point at the table's own
    // object, not at a copy.
    const Picture* picture;
    Cover cover;
};

const Kind kKinds[] = {
    {&Pictures::kTitleGolem, Cover::Sprite},   {&Pictures::kTitleLogo, Cover::Sprite},
    {&Pictures::kRut, Cover::Overlay},         {&Pictures::kChoices, Cover::Sprite},
    {&Pictures::kManual1, Cover::Opaque},      {&Pictures::kManual2, Cover::Opaque},
    {&Pictures::kManual3, Cover::Opaque},      {&Pictures::kManual4, Cover::Opaque},
    {&Pictures::kManual5, Cover::Opaque},      {&Pictures::kFrame, Cover::Opaque},
    {&Pictures::kGroundChip, Cover::Opaque},   {&Pictures::kNumbers, Cover::Overlay},
    {&Pictures::kCursorOuter, Cover::Sprite},  {&Pictures::kCursorInner, Cover::Sprite},
    {&Pictures::kGolem, Cover::Sprite},        {&Pictures::kUpperArm, Cover::Sprite},
    {&Pictures::kLowerArm, Cover::Sprite},     {&Pictures::kFist, Cover::Sprite},
    {&Pictures::kMountain, Cover::Sprite},     {&Pictures::kFortress, Cover::Sprite},
    {&Pictures::kCastle, Cover::Sprite},       {&Pictures::kRepairItem, Cover::Sprite},
    {&Pictures::kSoldiers, Cover::Sprite},     {&Pictures::kBombSoldiers, Cover::Sprite},
    {&Pictures::kHpGauge, Cover::Sprite},      {&Pictures::kHpGaugeBack, Cover::Sprite},
    {&Pictures::kGoAheadLogo, Cover::Sprite},  {&Pictures::kGameOverLogo, Cover::Sprite},
    {&Pictures::kNewRecord, Cover::Sprite},
};

// Kept by hand: a sound missing from this list is not tested. The names serve both the kit test
// and the WAV header test.
const char* const kEffects[] = {
    "sound/00_se_game_start1.wav", "sound/01_se_game_start2.wav", "sound/02_se_dush.wav",
    "sound/03_se_atack.wav",       "sound/04_se_explosion.wav",   "sound/05_se_damage.wav",
    "sound/06_se_game_over.wav",   "sound/07_se_crick.wav",       "sound/08_se_repair.wav",
};

const char* const kMusic[] = {
    "sound/00_bgm_title.mp3", "sound/01_bgm_game.mp3", "sound/02_bgm_game_over.mp3",
};

std::string GamePath(const char* name) { return std::string(STONESTOMP_GAME_DIR) + "/" + name; }

class AssetsThroughKit : public ::testing::Test {
protected:
    void SetUp() override {
        // The kit tests load by relative name, so the game folder has to be the working folder
        // before any load.
        ASSERT_EQ(chdir(STONESTOMP_GAME_DIR), 0);
        // The scripted kit is chosen before PlatformInit. A failed assertion in SetUp skips the
        // test body.
        kit::UseScriptedKit();
        ASSERT_EQ(kit::PlatformInit(), 0);
        kit::SetTransparentColor(128, 128, 255);
    }
    void TearDown() override { kit::PlatformEnd(); }
};

// Every picture of the table has its kind here, and no picture is named twice.
TEST(AssetTable, EveryPictureHasOneKind) {
    for (const Picture* p : Pictures::kAll) {
        SCOPED_TRACE(p->file);
        // Exactly one: 0 means a picture without a kind, 2 a picture listed twice.
        EXPECT_EQ(std::count_if(std::begin(kKinds), std::end(kKinds),
                                [&](const Kind& k) { return k.picture == p; }), 1);
        // Compares the text of the names, since equal names may sit at different addresses.
        EXPECT_EQ(std::count_if(std::begin(Pictures::kAll), std::end(Pictures::kAll),
                                [&](const Picture* q) { return std::strcmp(q->file, p->file) == 0; }), 1);
        // Tiles must fill the picture with no remainder; a width of 100 cut 3 across would leave
        // one column over.
        EXPECT_EQ(p->width % p->across, 0);
        EXPECT_EQ(p->height % p->down, 0);
    }
    // Every picture already has one match, so equal sizes also rule out a kind whose picture is
    // not in the table.
    EXPECT_EQ(std::size(kKinds), std::size(Pictures::kAll));
}

TEST_F(AssetsThroughKit, EveryPictureLoadsAtItsSize) {
    for (const Picture* picture : Pictures::kAll) {
        const Picture& p = *picture;
        SCOPED_TRACE(p.file);
        const int image = LoadPicture(p);
        // Fatal, because the size query below needs a real handle.
        ASSERT_GT(image, 0);
        int w = 0, h = 0;
        ASSERT_TRUE(kit::ScriptImageSize(image, &w, &h));
        EXPECT_EQ(w, p.width);
        EXPECT_EQ(h, p.height);
    }
    // A name written in another letter case, as from a case-blind file system, finds the file.
    int w = 0, h = 0;
    const int frame = kit::LoadImage("image/18_tg_Frame.bmp");
    ASSERT_GT(frame, 0);
    ASSERT_TRUE(kit::ScriptImageSize(frame, &w, &h));
    EXPECT_EQ(w, Pictures::kFrame.width);
    EXPECT_EQ(h, Pictures::kFrame.height);
}

TEST_F(AssetsThroughKit, StripsCutIntoTheirTiles) {
    for (const Picture* picture : Pictures::kAll) {
        const Picture& p = *picture;
        // Single pictures are covered by the size test above; only strips are cut here.
        if (TileCount(p) == 1) continue;
        SCOPED_TRACE(p.file);
        // LoadPictureTiles gets a bare pointer, so the vector must already have room for every
        // tile.
        std::vector<int> handles(static_cast<size_t>(TileCount(p)), 0);
        ASSERT_EQ(LoadPictureTiles(p, handles.data()), 0);
        for (int handle : handles) {
            int w = 0, h = 0;
            ASSERT_TRUE(kit::ScriptImageSize(handle, &w, &h));
            EXPECT_EQ(w, TileWidth(p));
            EXPECT_EQ(h, TileHeight(p));
        }
    }
}

TEST_F(AssetsThroughKit, EverySoundLoads) {
    for (const char* name : kEffects) {
        SCOPED_TRACE(name);
        EXPECT_GT(kit::LoadSound(name, 3), 0);
    }
}

TEST(AssetPixels, FilesAreUncompressedBottomUp24BitOfTheirSize) {
    for (const Picture* picture : Pictures::kAll) {
        const Picture& p = *picture;
        SCOPED_TRACE(p.file);
        // Read without SDL, so a 32-bit or compressed file fails even where SDL would load it.
        const Bmp bmp = ReadBmp(GamePath(p.file));
        ASSERT_TRUE(bmp.ok) << bmp.why;
        EXPECT_EQ(bmp.width, p.width);
        EXPECT_EQ(bmp.height, p.height);
    }
}

// A colour close to the key but not equal to it would show as a purple fringe.
TEST(AssetPixels, NoColourNearTheKey) {
    for (const Picture* picture : Pictures::kAll) {
        const Picture& p = *picture;
        SCOPED_TRACE(p.file);
        const Bmp bmp = ReadBmp(GamePath(p.file));
        ASSERT_TRUE(bmp.ok) << bmp.why;
        int near = 0;
        for (const Rgb& c : bmp.pixels) {
            // Straight-line distance over the three channels. (140, 128, 255) is 12 away and
            // counts; (128, 128, 195) is exactly 60 away and does not.
            const double d = std::hypot(std::hypot(c.r - 128, c.g - 128), c.b - 255);
            if (!c.IsKey() && d < 60.0) ++near;
        }
        EXPECT_EQ(near, 0);
    }
}

// Sprites stand free: transparent corners (tile by tile for strips) and something opaque in
// every tile; no keyed picture has a lone transparent pixel walled in by opaque ones.
TEST(AssetPixels, SpritesHaveTransparentSurroundingsAndNoHoles) {
    for (const Kind& kind : kKinds) {
        if (kind.cover == Cover::Opaque) continue;
        const Picture& p = *kind.picture;
        SCOPED_TRACE(p.file);
        const Bmp bmp = ReadBmp(GamePath(p.file));
        ASSERT_TRUE(bmp.ok) << bmp.why;
        const int tileW = TileWidth(p), tileH = TileHeight(p);
        // Steps by whole tiles; a picture that is not a strip is one tile, so its own four corners
        // are tested.
        for (int ty = 0; ty + tileH <= bmp.height; ty += tileH) {
            for (int tx = 0; tx + tileW <= bmp.width; tx += tileW) {
                SCOPED_TRACE(testing::Message() << "tile at " << tx << "," << ty);
                if (kind.cover == Cover::Sprite) {
                    EXPECT_TRUE(bmp.At(tx, ty).IsKey());
                    EXPECT_TRUE(bmp.At(tx + tileW - 1, ty).IsKey());
                    EXPECT_TRUE(bmp.At(tx, ty + tileH - 1).IsKey());
                    EXPECT_TRUE(bmp.At(tx + tileW - 1, ty + tileH - 1).IsKey());
                }
                int opaque = 0;
                for (int y = ty; y < ty + tileH; ++y) {
                    for (int x = tx; x < tx + tileW; ++x) opaque += bmp.At(x, y).IsKey() ? 0 : 1;
                }
                // More than a tenth must be opaque: a 50 × 50 tile needs at least 251 pixels, so a
                // blank or nearly blank tile fails.
                EXPECT_GT(opaque, tileW * tileH / 10);
            }
        }
        int holes = 0;
        // The outermost rows and columns are left out so that all four neighbours exist.
        for (int y = 1; y + 1 < bmp.height; ++y) {
            for (int x = 1; x + 1 < bmp.width; ++x) {
                // Only the four direct neighbours count. Two transparent pixels side by side are
                // no hole, nor is one that touches another along an edge.
                if (bmp.At(x, y).IsKey() && !bmp.At(x - 1, y).IsKey() && !bmp.At(x + 1, y).IsKey() &&
                    !bmp.At(x, y - 1).IsKey() && !bmp.At(x, y + 1).IsKey()) {
                    ++holes;
                }
            }
        }
        EXPECT_EQ(holes, 0);
    }
}

TEST(AssetPixels, OpaquePicturesHaveNoKey) {
    for (const Kind& kind : kKinds) {
        if (kind.cover != Cover::Opaque) continue;
        SCOPED_TRACE(kind.picture->file);
        const Bmp bmp = ReadBmp(GamePath(kind.picture->file));
        ASSERT_TRUE(bmp.ok) << bmp.why;
        // Fatal, so a bad picture stops at its first key pixel instead of reporting thousands.
        for (const Rgb& c : bmp.pixels) ASSERT_FALSE(c.IsKey());
    }
}

// The golem pictures carry the points the code puts things on.
TEST(AssetPixels, GolemsMatchTheirHitCircleAndEye) {
    const Bmp body = ReadBmp(GamePath(Pictures::kGolem.file));
    ASSERT_TRUE(body.ok) << body.why;
    int inside = 0, solid = 0;
    for (int y = 0; y < body.height; ++y) {
        for (int x = 0; x < body.width; ++x) {
            // Measured from pixel centres to (125, 75). In row 75, x = 75 is about 49.5 away and
            // inside, while x = 74 is about 50.5 away and outside.
            if (std::hypot(x + 0.5 - 125, y + 0.5 - 75) <= 50) {
                ++inside;
                solid += body.At(x, y).IsKey() ? 0 : 1;
            }
        }
    }
    EXPECT_EQ(solid, inside) << "the body's collision circle should be all stone";

    // The title's white dot lands on the eye: a dark socket, not the key, not bright stone.
    const Bmp portrait = ReadBmp(GamePath(Pictures::kTitleGolem.file));
    ASSERT_TRUE(portrait.ok) << portrait.why;
    // A 3 × 3 block around (80, 56), so the eye must be dark one pixel to each side as well.
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const Rgb& c = portrait.At(80 + dx, 56 + dy);
            EXPECT_FALSE(c.IsKey());
            // A sum over the channels: grey 60 gives 180 and passes, grey 70 gives 210 and fails.
            EXPECT_LT(c.r + c.g + c.b, 200);
        }
    }
}

// The HUD draws the back, a black cover over lost HP, the needle, the frame, then digits.
TEST(AssetPixels, GaugeLeavesRoomForBarNeedleAndDigits) {
    const Bmp frame = ReadBmp(GamePath(Pictures::kHpGauge.file));
    const Bmp back = ReadBmp(GamePath(Pictures::kHpGaugeBack.file));
    ASSERT_TRUE(frame.ok) << frame.why;
    ASSERT_TRUE(back.ok) << back.why;
    // The bar: open in the frame, full on the back, over all the rows the cover reaches.
    for (int y = 37; y <= 53; ++y) {
        for (int x = 8; x <= 148; ++x) {
            ASSERT_TRUE(frame.At(x, y).IsKey()) << x << "," << y;
            ASSERT_FALSE(back.At(x, y).IsKey()) << x << "," << y;
        }
    }
    // The needle: 13 pixels from (134.5, 30.5) over the upper half-circle.
    for (int a = 0; a <= 180; a += 5) {
        // Screen y grows downward, so angles from 180 to 360 degrees point up: a = 0 is left, 90
        // straight up, 180 right.
        const double t = (180.0 + a) * 3.14159265358979 / 180.0;
        // At radius 13 a step of 5 degrees moves about 1.1 pixels, so the sweep leaves hardly a
        // gap at the rim.
        for (double r = 1.0; r <= 13.0; r += 1.0) {
            const int x = static_cast<int>(134.5 + std::cos(t) * r);
            // At a = 90 and r = 13 this is 30.5 - 13 = 17.5, cut to row 17.
            const int y = static_cast<int>(30.5 + std::sin(t) * r);
            ASSERT_TRUE(frame.At(x, y).IsKey()) << "angle " << a << " radius " << r;
            ASSERT_FALSE(back.At(x, y).IsKey());
        }
    }
    // The digits: a dark, solid panel in the frame.
    for (int y = 16; y <= 29; ++y) {
        for (int x = 16; x <= 104; ++x) {
            const Rgb& c = frame.At(x, y);
            // The digits are drawn after the frame, so here the frame itself must be their
            // background.
            ASSERT_FALSE(c.IsKey()) << x << "," << y;
            ASSERT_LT(c.r + c.g + c.b, 180) << x << "," << y;
        }
    }
}

class SoundsThroughMixer : public ::testing::Test {
protected:
    void SetUp() override {
        // Must be set before SDL_Init, which picks the audio driver; the dummy driver needs no
        // sound card.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        Mix_Init(MIX_INIT_MP3);
        ASSERT_EQ(Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024), 0) << Mix_GetError();
    }
    void TearDown() override {
        // Undone in reverse order of SetUp, with playback stopped before the device closes.
        // TearDown runs even when SetUp failed.
        Mix_HaltMusic();
        Mix_CloseAudio();
        Mix_Quit();
        SDL_Quit();
    }
};

TEST_F(SoundsThroughMixer, EffectsAre16BitPcmAt44100AndLoad) {
    for (const char* name : kEffects) {
        SCOPED_TRACE(name);
        const std::vector<unsigned char> d = ReadFile(GamePath(name));
        // 44 bytes cover every header offset read below, so this must stop the test when it fails.
        ASSERT_GE(d.size(), 44u);
        ASSERT_EQ(std::memcmp(d.data(), "RIFF", 4), 0);
        // The fixed offsets 20, 24 and 34 hold only when the format chunk directly follows "WAVE",
        // which this confirms.
        ASSERT_EQ(std::memcmp(d.data() + 8, "WAVEfmt ", 8), 0);
        EXPECT_EQ(U16(d, 20), 1);          // PCM
        EXPECT_EQ(U32(d, 24), 44100u);     // sample rate
        EXPECT_EQ(U16(d, 34), 16);         // bits
        Mix_Chunk* chunk = Mix_LoadWAV(GamePath(name).c_str());
        ASSERT_NE(chunk, nullptr) << Mix_GetError();
        // alen is the length in bytes after loading; 0 would mean a valid header with no sound
        // behind it.
        EXPECT_GT(chunk->alen, 0u);
        Mix_FreeChunk(chunk);
    }
}

TEST_F(SoundsThroughMixer, MusicLoopsAndCarriesItsGaplessTag) {
    for (const char* name : kMusic) {
        SCOPED_TRACE(name);
        const std::vector<unsigned char> d = ReadFile(GamePath(name));
        EXPECT_LT(d.size(), 1600000u);
        // LAME's Info (or Xing) tag in the first frame holds the encoder delay and padding.
        const std::string head(d.begin(), d.begin() + static_cast<long>(std::min<size_t>(d.size(), 2048)));
        EXPECT_TRUE(head.find("Info") != std::string::npos || head.find("Xing") != std::string::npos);
        EXPECT_NE(head.find("LAME"), std::string::npos);
        Mix_Music* music = Mix_LoadMUS(GamePath(name).c_str());
        ASSERT_NE(music, nullptr) << Mix_GetError();
#if SDL_MIXER_VERSION_ATLEAST(2, 6, 0)
        // Mix_MusicDuration arrived in SDL_mixer 2.6, hence the guard. It returns -1 for an
        // unknown length, which fails here too.
        EXPECT_GT(Mix_MusicDuration(music), 15.0);
#endif
        // -1 repeats without end. The call returns at once, so this proves that playback starts,
        // not that the loop point is smooth.
        EXPECT_EQ(Mix_PlayMusic(music, -1), 0) << Mix_GetError();
        Mix_HaltMusic();
        Mix_FreeMusic(music);
    }
}

}  // namespace

// The game's pictures: each file with its size and its tiles. Loading, drawing, the field units'
// shapes, the asset test and the picture generator (tools/art) all read this one table.
#pragma once

struct Picture {
    const char* file;
    int width;       // the whole file, pixels
    int height;
    int across = 1;  // tiles of equal size, counted row by row from the top left
    int down = 1;
};

constexpr int TileCount(const Picture& p) { return p.across * p.down; }
constexpr int TileWidth(const Picture& p) { return p.width / p.across; }
constexpr int TileHeight(const Picture& p) { return p.height / p.down; }

// One picture a line, as tools/art/pictures.py reads them: name{"file", width, height[, across, down]};
namespace Pictures {
inline constexpr Picture kGolem{"image/00_g_golem.bmp", 220, 220};
inline constexpr Picture kUpperArm{"image/01_g_golem_ude1.bmp", 30, 30};
inline constexpr Picture kLowerArm{"image/02_g_golem_ude2.bmp", 41, 41};
inline constexpr Picture kFist{"image/03_g_golem_ude3.bmp", 60, 60};
inline constexpr Picture kGroundChip{"image/04_tg_ground_chip.bmp", 16, 16};
inline constexpr Picture kMountain{"image/05_tg_mountain.bmp", 115, 95};
inline constexpr Picture kFortress{"image/06_g_fortress.bmp", 36, 35};
inline constexpr Picture kCastle{"image/07_g_castle.bmp", 75, 60};
inline constexpr Picture kSoldiers{"image/08_g_soldier.bmp", 16, 10, 2, 1};
inline constexpr Picture kBombSoldiers{"image/09_g_bomb_soldier.bmp", 40, 26, 2, 1};
inline constexpr Picture kRepairItem{"image/10_g_E_item.bmp", 28, 28};
inline constexpr Picture kHpGauge{"image/12_g_HP_gauge.bmp", 155, 62};
inline constexpr Picture kHpGaugeBack{"image/13_g_HP_gauge_back.bmp", 155, 62};
inline constexpr Picture kNumbers{"image/14_g_number.bmp", 88, 13, 11, 1};
inline constexpr Picture kTitleLogo{"image/15_title_logo.bmp", 230, 50};
inline constexpr Picture kChoices{"image/16_t_choice_logo.bmp", 101, 150, 1, 5};
inline constexpr Picture kTitleGolem{"image/17_t_golem.bmp", 190, 141};
inline constexpr Picture kFrame{"image/18_tg_frame.bmp", 320, 72};
inline constexpr Picture kRut{"image/19_t_rut.bmp", 172, 126};
inline constexpr Picture kGoAheadLogo{"image/20_g_logo_go_ahead.bmp", 204, 32};
inline constexpr Picture kGameOverLogo{"image/21_g_logo_game_over.bmp", 212, 32};
inline constexpr Picture kCursorOuter{"image/25_g_cursor_1.bmp", 32, 32};
inline constexpr Picture kCursorInner{"image/26_g_cursor_2.bmp", 32, 32};
inline constexpr Picture kManual1{"image/27_t_manual1.bmp", 559, 399};
inline constexpr Picture kManual2{"image/28_t_manual2.bmp", 559, 399};
inline constexpr Picture kManual3{"image/29_t_manual3.bmp", 559, 399};
inline constexpr Picture kManual4{"image/30_t_manual4.bmp", 559, 399};
inline constexpr Picture kManual5{"image/31_t_manual5.bmp", 559, 399};
inline constexpr Picture kNewRecord{"image/32_g_new_record.bmp", 192, 32};

inline constexpr const Picture* kAll[] = {
    &kGolem, &kUpperArm, &kLowerArm, &kFist, &kGroundChip, &kMountain, &kFortress, &kCastle,
    &kSoldiers, &kBombSoldiers, &kRepairItem, &kHpGauge, &kHpGaugeBack, &kNumbers, &kTitleLogo,
    &kChoices, &kTitleGolem, &kFrame, &kRut, &kGoAheadLogo, &kGameOverLogo, &kCursorOuter,
    &kCursorInner, &kManual1, &kManual2, &kManual3, &kManual4, &kManual5, &kNewRecord,
};
}  // namespace Pictures

// The picture as one image: its handle, or -1.
int LoadPicture(const Picture& picture);
// The picture cut into its tiles; `handles` holds TileCount(picture) of them. 0, or -1 (every
// handle -1) on failure.
int LoadPictureTiles(const Picture& picture, int* handles);

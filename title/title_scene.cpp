// Title scene loading: the opening layout, the pictures, the click sound and the best score.
#include "title/title_scene.h"
#include "platform/kit/kit.h"
#include "records/pictures.h"
#include "save/score_file.h"

namespace {
// A Sprite at a place, with a scale and an alpha; everything else as a new Sprite.
Sprite Placed(int x, int y, float scale, int alpha = 255) {
    Sprite s;
    s.x = x;
    s.y = y;
    s.scale = scale;
    s.alpha = alpha;
    return s;
}
}  // namespace

void LoadTitleScene(TitleScene& scene) {
    // Where the opening animation starts from: bands off screen, golem unseen, logo and menu
    // outside the left and right edges.
    scene.frameTop = Placed(0, -128, 2.0f);
    scene.frameBottom = Placed(0, 444, 2.0f);
    scene.golem = Placed(208, 150, 2.0f, 0);
    scene.golemDot = Placed(369, 263, 1.0f, 0);
    scene.ground = TitleLayer{0, 255, false};
    scene.fadeIn = TitleLayer{0, 255, false};
    scene.fadeOut = TitleLayer{0, 0, false};
    scene.leaveDelay = 0;
    scene.logo = Placed(kit::kScreenWidth, 60, 2.0f);  // just off the right edge
    scene.menuStart = Placed(-340, 217, 1.5f, 127);
    scene.menuManual = Placed(-340, 283, 1.5f, 127);
    scene.menuQuit = Placed(-340, 357, 1.5f, 127);
    scene.rut = Placed(296, 136, 2.0f);
    scene.cursorAngles[0] = 0;
    scene.cursorAngles[1] = 0;
    scene.cursors[0] = Placed(0, 0, 1.0f);
    scene.cursors[1] = Placed(0, 0, 1.0f);
    scene.manualPanel = Placed(0, 0, 1.0f, 0);
    scene.scoreDigit = Placed(443, 389, 2.0f);
    scene.scoreSign = Placed(603, 389, 2.0f);

    // Tiles 2 and 3 of the choice strip are not used.
    int choices[5] = {-1, -1, -1, -1, -1};
    static_assert(TileCount(Pictures::kChoices) == 5);
    LoadPictureTiles(Pictures::kChoices, choices);
    scene.menuStart.image = choices[0];
    scene.menuManual.image = choices[1];
    scene.menuQuit.image = choices[4];
    scene.golem.image = LoadPicture(Pictures::kTitleGolem);
    scene.logo.image = LoadPicture(Pictures::kTitleLogo);
    // One picture serves both bands.
    scene.frameTop.image = LoadPicture(Pictures::kFrame);
    scene.frameBottom.image = scene.frameTop.image;
    scene.rut.image = LoadPicture(Pictures::kRut);
    scene.ground.image = LoadPicture(Pictures::kGroundChip);
    scene.cursors[0].image = LoadPicture(Pictures::kCursorOuter);
    scene.cursors[1].image = LoadPicture(Pictures::kCursorInner);
    scene.manualPages[0] = LoadPicture(Pictures::kManual1);
    scene.manualPages[1] = LoadPicture(Pictures::kManual2);
    scene.manualPages[2] = LoadPicture(Pictures::kManual3);
    scene.manualPages[3] = LoadPicture(Pictures::kManual4);
    scene.manualPages[4] = LoadPicture(Pictures::kManual5);
    static_assert(TileCount(Pictures::kNumbers) == 11);
    LoadPictureTiles(Pictures::kNumbers, scene.numberTiles);
    scene.scoreSign.image = scene.numberTiles[10];
    // Three buffers, so quick clicks overlap.
    scene.clickSound = kit::LoadSound("sound/07_se_crick.wav", 3);

    scene.state = TitleState::Intro;
    scene.step = TitleStep::Appear;
    scene.manualPage = 0;
    // Kept as the int the record holds; shown as unsigned.
    scene.bestScore = static_cast<int>(ReadBestScore());
}

// Title scene loading: the opening layout, the pictures, the click sound and the best score.
#include "title/title_scene.h"
#include "platform/kit.h"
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
    scene.logo = Placed(640, 60, 2.0f);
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
    LoadImageTiles("image/16_t_choice_logo.bmp", 5, 1, 5, 101, 30, choices, 0);
    scene.menuStart.image = choices[0];
    scene.menuManual.image = choices[1];
    scene.menuQuit.image = choices[4];
    scene.golem.image = LoadImage("image/17_t_golem.bmp", 0);
    scene.logo.image = LoadImage("image/15_title_logo.bmp", 0);
    // One picture serves both bands.
    scene.frameTop.image = LoadImage("image/18_tg_frame.bmp", 0);
    scene.frameBottom.image = scene.frameTop.image;
    scene.rut.image = LoadImage("image/19_t_rut.bmp", 0);
    scene.ground.image = LoadImage("image/04_tg_ground_chip.bmp", 0);
    scene.cursors[0].image = LoadImage("image/25_g_cursor_1.bmp", 0);
    scene.cursors[1].image = LoadImage("image/26_g_cursor_2.bmp", 0);
    scene.manualPages[0] = LoadImage("image/27_t_manual1.bmp", 0);
    scene.manualPages[1] = LoadImage("image/28_t_manual2.bmp", 0);
    scene.manualPages[2] = LoadImage("image/29_t_manual3.bmp", 0);
    scene.manualPages[3] = LoadImage("image/30_t_manual4.bmp", 0);
    scene.manualPages[4] = LoadImage("image/31_t_manual5.bmp", 0);
    LoadImageTiles("image/14_g_number.bmp", 11, 11, 1, 8, 13, scene.numberTiles, 0);
    scene.scoreSign.image = scene.numberTiles[10];
    // Three buffers, so quick clicks overlap.
    scene.clickSound = LoadSound("sound/07_se_crick.wav", 3, -1);

    scene.state = TitleState::Intro;
    scene.step = 0;
    scene.manualPage = 0;
    // Kept as the int the record holds; shown as unsigned.
    scene.bestScore = static_cast<int>(ReadBestScore());
}

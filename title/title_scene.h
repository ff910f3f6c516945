// TitleScene: the title screen's record, with loading.
#pragma once
#include <cstdint>
#include "records/sprite.h"

namespace TitleState {
enum : int { Intro = 0, Menu = 1, Manual = 2, Leaving = 5, StartGame = -1, Quit = -2 };
}

// The intro's steps, in their order; Done ends it.
namespace IntroStep {
enum : int {
    Appear = 0, BandsSlideIn = 1, GolemFadesIn = 2, Brighten = 3, MenuSlidesIn = 4, Done = -1
};
}

// The way into a game, in its order; Done hands over to the battle.
namespace LeaveStep {
enum : int { DotAppears = 0, DotLights = 1, Pause = 2, FadeOut = 3, Done = 4 };
}

// A full-screen layer: the tiled ground (with its image) or a black cover (image unused).
struct TitleLayer {
    int image = 0;
    int alpha = 0;
    bool visible = false;
};

struct TitleScene {
    Sprite frameTop;
    Sprite frameBottom;
    Sprite golem;
    Sprite golemDot;
    TitleLayer ground;
    TitleLayer fadeIn;
    TitleLayer fadeOut;
    int leaveDelay = 0;
    Sprite logo;
    Sprite menuStart;
    Sprite menuManual;
    Sprite menuQuit;
    Sprite rut;
    int cursorAngles[2] = {0, 0};
    Sprite cursors[2];
    Sprite manualPanel;
    int manualPages[5] = {};
    int numberTiles[11] = {};
    Sprite scoreDigit;
    Sprite scoreSign;
    int clickSound = 0;
    int state = 0;          // TitleState
    int step = 0;           // IntroStep or LeaveStep
    int manualPage = 0;
    int bestScore = 0;      // shown as unsigned
};

void LoadTitleScene(TitleScene& scene);

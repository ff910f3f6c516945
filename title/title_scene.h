// TitleScene: the title screen's record, with loading.
#pragma once
#include <cstdint>
#include "records/sprite.h"

// The title's states; StartGame hands over to the battle, Quit ends the program.
enum class TitleState : int { Intro = 0, Menu = 1, Manual = 2, Leaving = 5, StartGame = -1, Quit = -2 };

// The steps inside a state, each state's numbered in its order: the intro's (IntroDone ends it),
// then the way into a game (LeaveDone hands over to the battle).
enum class TitleStep : int {
    Appear = 0, BandsSlideIn = 1, GolemFadesIn = 2, Brighten = 3, MenuSlidesIn = 4, IntroDone = -1,
    DotAppears = 0, DotLights = 1, Pause = 2, FadeOut = 3, LeaveDone = 4
};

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
    TitleState state = TitleState::Intro;
    TitleStep step = TitleStep::Appear;
    int manualPage = 0;
    int bestScore = 0;      // shown as unsigned
};

void LoadTitleScene(TitleScene& scene);

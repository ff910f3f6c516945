// Title states: the opening animation, the menu, the manual pages and the way into a game.
#include "title/title_update.h"
#include "platform/kit/kit.h"
#include "records/confine_cursor.h"
#include "records/input_state.h"
#include "title/title_scene.h"

namespace {
constexpr const char* kTitleMusic = "sound/00_bgm_title.mp3";

void PlayClick(const TitleScene& scene) { kit::PlaySound(scene.clickSound, kit::PlayType::Once); }

bool Inside(int x, int y, int left, int top, int right, int bottom) {
    return left <= x && x <= right && top <= y && y <= bottom;
}

// The hovered entry is drawn opaque and larger.
void Highlight(Sprite& entry, bool hovered) {
    entry.alpha = hovered ? 255 : 127;
    entry.scale = hovered ? 2.0f : 1.5f;
}

// The intro's last layout, where both its end and a skip leave everything.
void PlaceFinalLayout(TitleScene& scene) {
    scene.logo.x = 180;
    scene.menuStart.x = 120;
    scene.menuManual.x = 120;
    scene.menuQuit.x = 120;
}
}  // namespace

void UpdateTitleIntro(TitleScene& scene, const InputState& input) {
    switch (scene.step) {
    case TitleStep::Appear:  // the background layers and the cursor appear
        scene.cursors[0].visible = true;
        scene.cursors[1].visible = true;
        scene.ground.visible = true;
        scene.rut.visible = true;
        scene.fadeIn.visible = true;
        scene.frameTop.visible = true;
        scene.frameBottom.visible = true;
        scene.step = TitleStep::BandsSlideIn;
        break;
    case TitleStep::BandsSlideIn:  // the bands slide in from the top and bottom edges
        scene.frameTop.y += 4;
        scene.frameBottom.y -= 4;
        if (scene.frameTop.y >= -64) {
            scene.golem.visible = true;
            scene.step = TitleStep::GolemFadesIn;
        }
        break;
    case TitleStep::GolemFadesIn:  // the golem fades in
        scene.golem.alpha += 5;
        if (scene.golem.alpha >= 255) {
            scene.golem.alpha = 255;
            scene.step = TitleStep::Brighten;
        }
        break;
    case TitleStep::Brighten:  // the background brightens
        scene.fadeIn.alpha -= 3;
        if (scene.fadeIn.alpha <= 0) {
            scene.logo.visible = true;
            scene.menuStart.visible = true;
            scene.menuManual.visible = true;
            scene.menuQuit.visible = true;
            kit::PlayMusic(kTitleMusic, kit::PlayType::Loop);
            scene.step = TitleStep::MenuSlidesIn;
        }
        break;
    case TitleStep::MenuSlidesIn:  // logo and menu slide in
        scene.menuStart.x += 4;
        scene.menuManual.x += 4;
        scene.logo.x -= 4;
        scene.menuQuit.x += 4;
        if (scene.logo.x <= 180 && scene.menuStart.x >= 120 && scene.menuManual.x >= 120 &&
            scene.menuQuit.x >= 120) {
            PlaceFinalLayout(scene);
            scene.step = TitleStep::IntroDone;
        }
        break;
    default:
        break;
    }

    // The frame that finishes the intro does not look at the button.
    if (scene.step == TitleStep::IntroDone) {
        scene.state = TitleState::Menu;
        return;
    }
    if (!Pressed(input.mouseLeft, input.mouseLeftPrev)) return;

    // Skip: everything to its final place; the next frame's MenuSlidesIn finishes the intro.
    scene.ground.visible = true;
    scene.rut.visible = true;
    scene.frameTop.visible = true;
    scene.frameBottom.visible = true;
    scene.golem.visible = true;
    scene.logo.visible = true;
    scene.menuStart.visible = true;
    scene.menuManual.visible = true;
    scene.menuQuit.visible = true;
    scene.golem.alpha = 255;
    scene.fadeIn.alpha = 0;
    scene.frameTop.x = 0;
    scene.frameTop.y = -64;
    scene.frameBottom.x = 0;
    scene.frameBottom.y = 380;
    scene.logo.y = 60;
    scene.menuStart.y = 217;
    scene.menuManual.y = 283;
    scene.menuQuit.y = 357;
    PlaceFinalLayout(scene);
    kit::PlayMusic(kTitleMusic, kit::PlayType::Loop);
    PlayClick(scene);
    scene.step = TitleStep::MenuSlidesIn;
}

void UpdateTitleMenu(TitleScene& scene, const InputState& input) {
    int x = 0;
    int y = 0;
    ConfineCursor(x, y);
    const bool click = Pressed(input.mouseLeft, input.mouseLeftPrev);

    const bool onStart = Inside(x, y, 20, 192, 221, 231);
    Highlight(scene.menuStart, onStart);
    if (onStart && click) {
        PlayClick(scene);
        scene.state = TitleState::Leaving;
        scene.step = TitleStep::DotAppears;
    }

    // Clicking the golem starts a game too, without a highlight.
    if (Inside(x, y, 300, 184, 579, 383) && click) {
        PlayClick(scene);
        scene.state = TitleState::Leaving;
        scene.step = TitleStep::DotAppears;
    }

    const bool onManual = Inside(x, y, 20, 268, 221, 307);
    Highlight(scene.menuManual, onManual);
    if (onManual && click) {
        scene.manualPanel.visible = true;
        scene.manualPanel.alpha = 255;
        PlayClick(scene);
        scene.state = TitleState::Manual;
    }

    const bool onQuit = Inside(x, y, 20, 334, 221, 373);
    Highlight(scene.menuQuit, onQuit);
    if (onQuit && click && kit::CanQuitProgram()) {
        PlayClick(scene);
        scene.state = TitleState::Quit;
        return;
    }
}

void UpdateTitleManual(TitleScene& scene, const InputState& input) {
    int x = 0;
    int y = 0;
    ConfineCursor(x, y);
    // Clicks outside the panel are ignored.
    if (!Inside(x, y, 40, 40, 599, 439)) return;

    if (Pressed(input.mouseLeft, input.mouseLeftPrev)) {
        PlayClick(scene);
        scene.manualPage += 1;
        if (scene.manualPage >= kManualPageCount) scene.manualPage = 0;
    }
    // Tested in the same frame: left and right together turn the page, then close.
    if (Pressed(input.mouseRight, input.mouseRightPrev)) {
        PlayClick(scene);
        scene.manualPage = 0;
        scene.manualPanel.visible = false;
        scene.state = TitleState::Menu;
    }
}

void UpdateTitleLeaving(TitleScene& scene) {
    switch (scene.step) {
    case TitleStep::DotAppears:
        scene.golemDot.visible = true;
        scene.golemDot.alpha = 0;
        scene.step = TitleStep::DotLights;
        break;
    case TitleStep::DotLights:  // the dot lights, then a pause
        scene.golemDot.alpha = 255;
        scene.leaveDelay = 20;
        scene.step = TitleStep::Pause;
        break;
    case TitleStep::Pause:
        scene.leaveDelay -= 1;
        if (scene.leaveDelay <= 0) {
            scene.fadeOut.visible = true;
            scene.step = TitleStep::FadeOut;
        }
        break;
    case TitleStep::FadeOut:  // the golem drifts down-left while the screen goes black
        scene.fadeOut.alpha += 4;
        scene.golem.x -= 2;
        scene.golem.y += 1;
        scene.golemDot.x -= 2;
        scene.golemDot.y += 1;
        if (scene.fadeOut.alpha >= 255) {
            kit::StopMusic();
            scene.step = TitleStep::LeaveDone;
        }
        break;
    default:
        break;
    }
    if (scene.step == TitleStep::LeaveDone) scene.state = TitleState::StartGame;
}

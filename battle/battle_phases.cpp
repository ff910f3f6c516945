// Battle phases: the start sequence, the play frame, game over, the result screen and the fade.
#include "battle/battle_phases.h"

#include <algorithm>
#include "battle/battle_draw.h"
#include "battle/battle_scene.h"
#include "platform/kit/kit.h"
#include "records/input_state.h"
#include "save/score_file.h"
#include "units/advance.h"
#include "units/combat.h"
#include "units/effects.h"
#include "units/field_units.h"
#include "units/golem_control.h"

namespace {

// The HUD pieces that slide in together at the end of the start sequence.
void SlideHud(BattleScene& scene, int dx) {
    // These six keep their places relative to each other because they move together. Sixteen
    // frames of -20 bring the gauge from 652 to 332. The cursor is left out, since it is drawn at
    // the aim point.
    scene.hud.hpGaugeBack.x += dx;
    scene.hud.hpGauge.x += dx;
    scene.hud.hpCover.x += dx;
    scene.hud.speedNeedle.x += dx;
    scene.hud.distanceDigit.x += dx;
    scene.hud.distanceSign.x += dx;
}

void UpdateResult(BattleScene& scene, const InputState& input) {
    if (!Pressed(input.mouseLeft, input.mouseLeftPrev)) return;
    kit::PlaySound(scene.sounds.clickSound, kit::PlayType::Once);
    scene.sequence.fadeAlpha = 1;
    // The timer ends the fade, not the alpha: UpdateFadeOut counts 60 down to -1, which takes 61
    // frames.
    scene.sequence.phaseTimer = 60;
    scene.sequence.phase = BattlePhase::FadeOut;
}

void UpdateFadeOut(BattleScene& scene) {
    scene.sequence.fadeAlpha += 8;
    scene.sequence.phaseTimer -= 1;
    if (scene.sequence.phaseTimer < 0) {
        kit::StopMusic();
        scene.sequence.phase = BattlePhase::Done;
    }
}

void RemoveGone(UnitList& units) {
    // Erasing a unit also destroys it, so no reference to it may be kept past this point. The
    // units left keep their order, which is also their drawing order.
    std::erase_if(units, [](const std::unique_ptr<Unit>& unit) {
        // Past the screen's bottom edge (positions in hundredths of a pixel) a unit has left it.
        return unit->state == UnitState::Gone || unit->hit.posY > kit::kScreenHeight * 100;
    });
}

}  // namespace

// The phase is looked up once per call, so a phase set during this frame gets its first update in
// the next.
void UpdateBattleScene(BattleScene& scene, const InputState& input) {
    switch (scene.sequence.phase) {
        case BattlePhase::Start: UpdateBattleStart(scene); break;
        case BattlePhase::Play: UpdateBattlePlay(scene, input); break;
        case BattlePhase::GameOver: UpdateBattleGameOver(scene); break;
        case BattlePhase::Result: UpdateResult(scene, input); break;
        case BattlePhase::FadeOut: UpdateFadeOut(scene); break;
        default: break;
    }
    UpdateEffects(scene.effects);
    // This comes after the phase's update, so what that changed in the golem's dash and tint
    // timers shows in this frame's picture.
    UpdateGolemTint(scene.golem);
}

void UpdateBattleStart(BattleScene& scene) {
    // The timer drops before the step looks at it, so a step that waits for a value below zero
    // lasts one frame more than the number set: 20 gives 21 frames.
    scene.sequence.phaseTimer -= 1;
    switch (scene.sequence.step) {
        case BattleStep::Black:  // black screen, then fade in
            scene.sequence.fadeAlpha = 255;
            scene.sequence.phaseTimer = 51;
            scene.sequence.step = BattleStep::FadeIn;
            break;
        case BattleStep::FadeIn:
            scene.sequence.fadeAlpha -= 5;
            if (scene.sequence.phaseTimer < 0) {
                // The 52 frames of this step take the alpha from 255 to -5, reaching 0 on the
                // 51st, so it is set back to exactly 0.
                scene.sequence.fadeAlpha = 0;
                kit::PlayMusic("sound/01_bgm_game.mp3", kit::PlayType::Loop);
                scene.golem.sprite.visible = true;
                for (GolemArm& arm : scene.golem.arms) {
                    for (Sprite& part : arm.parts) part.visible = true;
                }
                scene.sequence.phaseTimer = 40;
                scene.sequence.step = BattleStep::GolemWalksUp;
            }
            break;
        case BattleStep::GolemWalksUp:  // the golem walks up onto the field
            // In 41 frames this adds 16400 to x and takes the same from y: from -25400 and 50000
            // to -9000 and 33600, which is pixel -90, 336. Changing the step or the timer changes
            // where the golem stands when play begins.
            scene.golem.hit.posX += 400;
            scene.golem.hit.posY -= 400;
            if (scene.sequence.phaseTimer < 0) {
                scene.sequence.phaseTimer = 20;
                scene.sequence.step = BattleStep::Wait;
            }
            break;
        case BattleStep::Wait:
            if (scene.sequence.phaseTimer < 0) {
                scene.sequence.startBand.visible = true;
                // No timer is set here, since the band and the logo end their steps by size and
                // position.
                scene.sequence.step = BattleStep::BandOpens;
            }
            break;
        case BattleStep::BandOpens:  // the black band opens
            scene.sequence.startBand.scale += 4.0f;
            scene.sequence.startBand.alpha += 20;
            // From a half height of 2 the band needs 14 frames to pass 56 and ends at 58. Its
            // alpha has by then gone beyond 255 and is set to exactly that.
            if (scene.sequence.startBand.scale > 56.0f) {
                scene.sequence.startBand.alpha = 255;
                scene.sequence.goAheadLogo.visible = true;
                scene.sequence.step = BattleStep::LogoSlidesIn;
            }
            break;
        case BattleStep::LogoSlidesIn:  // the go-ahead logo slides in
            scene.sequence.goAheadLogo.x -= 20;
            // Starting from 720, the logo reaches 100 on the 31st frame and is set back to 120, so
            // its resting place does not depend on the size of the step.
            if (scene.sequence.goAheadLogo.x < 120) {
                scene.sequence.goAheadLogo.x = 120;
                kit::PlaySound(scene.sounds.startSound1, kit::PlayType::Once);
                scene.sequence.phaseTimer = 40;
                scene.sequence.step = BattleStep::LogoHolds;
            }
            break;
        case BattleStep::LogoHolds:
            if (scene.sequence.phaseTimer < 0) {
                kit::PlaySound(scene.sounds.startSound2, kit::PlayType::Once);
                scene.hud.cursorVisible = true;
                scene.hud.hpGaugeBack.visible = true;
                scene.hud.hpGauge.visible = true;
                scene.hud.hpCover.visible = true;
                scene.hud.distanceDigit.visible = true;
                scene.hud.distanceSign.visible = true;
                scene.sequence.phaseTimer = 15;
                scene.sequence.step = BattleStep::HudSlidesIn;
            }
            break;
        case BattleStep::HudSlidesIn:  // the HUD slides in while the band fades and the logo leaves
            scene.sequence.startBand.scale += 6.0f;
            scene.sequence.goAheadLogo.x -= 40;
            scene.sequence.startBand.alpha -= 20;
            SlideHud(scene, -20);
            if (scene.sequence.phaseTimer < 0) {
                scene.sequence.startBand.visible = false;
                scene.sequence.goAheadLogo.visible = false;
                scene.sequence.step = BattleStep::StartDone;
            }
            break;
        default: break;
    }
    // Checked after the switch, so the phase turns to Play in the same frame the HUD arrives; the
    // first play update comes in the next frame.
    if (scene.sequence.step == BattleStep::StartDone) scene.sequence.phase = BattlePhase::Play;
}

void UpdateBattlePlay(BattleScene& scene, const InputState& input) {
    UpdatePlayUnits(scene, input);
    // Removal waits until the unit steps are through, because they work on the same lists.
    RemoveGoneUnits(scene.field);
    // HP is judged only once the whole frame has run.
    if (scene.golem.hp <= 0) {
        scene.sequence.phase = BattlePhase::GameOver;
        scene.sequence.step = BattleStep::Explode;
    }
}

void UpdatePlayUnits(BattleScene& scene, const InputState& input) {
    // Control comes first so that the advance works from this frame's golem, and combat comes last
    // so that it sees the positions after the move.
    UpdateGolemControl(scene.golem, scene.hud, scene.sounds, input);
    UpdateAdvance(scene.advance, scene.golem);
    SpawnTerrain(scene.field, scene.pictures, scene.advance);
    SpawnRepairItem(scene.field, scene.pictures, scene.advance);
    LaunchTroops(scene.field, scene.pictures, scene.advance, scene.golem);
    MoveUnits(scene.field, scene.advance);
    ResolveCombat(scene);
}

void RemoveGoneUnits(Field& field) {
    RemoveGone(field.objects);
    RemoveGone(field.troops);
}

void UpdateBattleGameOver(BattleScene& scene) {
    scene.sequence.phaseTimer -= 1;
    // The explosions centre on the golem's body circle.
    const HitCircle& body = scene.golem.hit;
    // The circle's centre is an offset in pixels from the position, which is in hundredths. At
    // -9000 with an offset of 187, cx is -90 + 187 = 97.
    const double cx = body.posX / 100 + static_cast<double>(body.centerX);
    const double cy = body.posY / 100 + static_cast<double>(body.centerY);
    // At scale 1.5 this is 75, so the four blasts of Explode sit at the corners of a square 150
    // pixels wide around the centre.
    const double d = static_cast<double>(scene.golem.sprite.scale) * 50;
    const int sound = scene.sounds.explosionSound;
    switch (scene.sequence.step) {
        case BattleStep::Explode:
            kit::StopMusic();
            kit::PlaySound(sound, kit::PlayType::Once);
            scene.sequence.phaseTimer = 50;
            SpawnEffect(scene.effects, 0, static_cast<int>(cx - d), static_cast<int>(cy - d), 100,
                        25, sound, 255);
            SpawnEffect(scene.effects, 15, static_cast<int>(cx + d), static_cast<int>(cy + d), 100,
                        25, sound, 255);
            SpawnEffect(scene.effects, 30, static_cast<int>(cx - d), static_cast<int>(cy + d), 100,
                        25, sound, 255);
            SpawnEffect(scene.effects, 45, static_cast<int>(cx + d), static_cast<int>(cy - d), 100,
                        25, sound, 255);
            scene.sequence.step = BattleStep::SmallBlasts;
            break;
        case BattleStep::SmallBlasts:
            if (scene.sequence.phaseTimer < 0) {
                scene.sequence.phaseTimer = 120;
                SpawnEffect(scene.effects, 0, static_cast<int>(cx), static_cast<int>(cy), 800, 125,
                            sound, 255);
                scene.sequence.step = BattleStep::BigBlast;
            }
            break;
        case BattleStep::BigBlast:
            if (scene.sequence.phaseTimer < 0) {
                kit::PlayMusic("sound/02_bgm_game_over.mp3", kit::PlayType::Loop);
                // A value above 0 makes DrawBattleScene draw the flash, so a faint one shows in
                // this frame before the full 255 of the next.
                scene.sequence.flashAlpha = 1;
                scene.sequence.frameTop.visible = true;
                scene.sequence.frameBottom.visible = true;
                scene.sequence.phaseTimer = 30;
                scene.sequence.step = BattleStep::Flash;
            }
            break;
        case BattleStep::Flash:  // white flash, the frame bands close in
            // In 31 frames each band moves 155 pixels, the top one from -214 to -59 and the bottom
            // one from 530 to 375.
            scene.sequence.frameTop.y += 5;
            scene.sequence.frameBottom.y -= 5;
            scene.sequence.flashAlpha = 255;
            if (scene.sequence.phaseTimer < 0) {
                scene.sequence.gameOverLogo.visible = true;
                scene.sequence.resultDigit.visible = true;
                scene.sequence.resultSign.visible = true;
                // bestScore is the value LoadBattleScene read. A distance equal to it is not a
                // record.
                if (scene.advance.distance > scene.sequence.bestScore) {
                    scene.sequence.newRecordMark.visible = true;
                    // Stored only if still higher than the file's best: another game in the same
                    // folder may have stored more meanwhile. The mark shows this game's record.
                    SaveBestIfHigher(scene.advance.distance, scene.sequence.newBest.call,
                                     scene.sequence.newBest.context);
                }
                scene.sequence.phaseTimer = 30;
                scene.sequence.step = BattleStep::ResultSlidesIn;
            }
            break;
        case BattleStep::ResultSlidesIn:  // the result slides in
            // Here the timer alone stops the slide: 31 frames of 20 pixels bring the logo from 730
            // to 110 and the digits from 764 to 144. The new record mark moves along even when
            // hidden.
            scene.sequence.gameOverLogo.x -= 20;
            scene.sequence.newRecordMark.x -= 20;
            scene.sequence.resultDigit.x -= 20;
            scene.sequence.resultSign.x -= 20;
            if (scene.sequence.phaseTimer < 0) {
                kit::PlaySound(scene.sounds.gameOverSound, kit::PlayType::Once);
                scene.sequence.phase = BattlePhase::Result;
                scene.sequence.step = BattleStep::GameOverDone;
            }
            break;
        default: break;
    }
}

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
    scene.hpGaugeBack.x += dx;
    scene.hpGauge.x += dx;
    scene.hpCover.x += dx;
    scene.speedNeedle.x += dx;
    scene.distanceDigit.x += dx;
    scene.distanceSign.x += dx;
}

void UpdateResult(BattleScene& scene, const InputState& input) {
    if (!Pressed(input.mouseLeft, input.mouseLeftPrev)) return;
    kit::PlaySound(scene.clickSound, 1, 1);
    scene.fadeAlpha = 1;
    scene.phaseTimer = 60;
    scene.phase = BattlePhase::FadeOut;
}

void UpdateFadeOut(BattleScene& scene) {
    scene.fadeAlpha += 8;
    scene.phaseTimer -= 1;
    if (scene.phaseTimer < 0) {
        kit::StopMusic();
        scene.phase = BattlePhase::Done;
    }
}

void RemoveGone(UnitList& units) {
    std::erase_if(units, [](const std::unique_ptr<Unit>& unit) {
        // Below 480 pixels a unit has left the screen at the bottom.
        return unit->state == UnitState::Gone || unit->hit.posY > 48000;
    });
}

}  // namespace

void UpdateBattleScene(BattleScene& scene, const InputState& input) {
    switch (scene.phase) {
        case BattlePhase::Start: UpdateBattleStart(scene); break;
        case BattlePhase::Play: UpdateBattlePlay(scene, input); break;
        case BattlePhase::GameOver: UpdateBattleGameOver(scene); break;
        case BattlePhase::Result: UpdateResult(scene, input); break;
        case BattlePhase::FadeOut: UpdateFadeOut(scene); break;
        default: break;
    }
    UpdateEffects(scene.effects);
    UpdateGolemTint(scene);
}

void UpdateBattleStart(BattleScene& scene) {
    scene.phaseTimer -= 1;
    switch (scene.step) {
        case StartStep::Black:  // black screen, then fade in
            scene.fadeAlpha = 255;
            scene.phaseTimer = 51;
            scene.step = StartStep::FadeIn;
            break;
        case StartStep::FadeIn:
            scene.fadeAlpha -= 5;
            if (scene.phaseTimer < 0) {
                scene.fadeAlpha = 0;
                kit::PlayMusic("sound/01_bgm_game.mp3", 3);
                scene.golem.sprite.visible = true;
                for (GolemArm& arm : scene.arms) {
                    for (Sprite& part : arm.parts) part.visible = true;
                }
                scene.phaseTimer = 40;
                scene.step = StartStep::GolemWalksUp;
            }
            break;
        case StartStep::GolemWalksUp:  // the golem walks up onto the field
            scene.golem.hit.posX += 400;
            scene.golem.hit.posY -= 400;
            if (scene.phaseTimer < 0) {
                scene.phaseTimer = 20;
                scene.step = StartStep::Wait;
            }
            break;
        case StartStep::Wait:
            if (scene.phaseTimer < 0) {
                scene.startBand.visible = true;
                scene.step = StartStep::BandOpens;
            }
            break;
        case StartStep::BandOpens:  // the black band opens
            scene.startBand.scale += 4.0f;
            scene.startBand.alpha += 20;
            if (scene.startBand.scale > 56.0f) {
                scene.startBand.alpha = 255;
                scene.goAheadLogo.visible = true;
                scene.step = StartStep::LogoSlidesIn;
            }
            break;
        case StartStep::LogoSlidesIn:  // the go-ahead logo slides in
            scene.goAheadLogo.x -= 20;
            if (scene.goAheadLogo.x < 120) {
                scene.goAheadLogo.x = 120;
                kit::PlaySound(scene.startSound1, 1, 1);
                scene.phaseTimer = 40;
                scene.step = StartStep::LogoHolds;
            }
            break;
        case StartStep::LogoHolds:
            if (scene.phaseTimer < 0) {
                kit::PlaySound(scene.startSound2, 1, 1);
                scene.cursorVisible = true;
                scene.hpGaugeBack.visible = true;
                scene.hpGauge.visible = true;
                scene.hpCover.visible = true;
                scene.distanceDigit.visible = true;
                scene.distanceSign.visible = true;
                scene.phaseTimer = 15;
                scene.step = StartStep::HudSlidesIn;
            }
            break;
        case StartStep::HudSlidesIn:  // the HUD slides in while the band fades and the logo leaves
            scene.startBand.scale += 6.0f;
            scene.goAheadLogo.x -= 40;
            scene.startBand.alpha -= 20;
            SlideHud(scene, -20);
            if (scene.phaseTimer < 0) {
                scene.startBand.visible = false;
                scene.goAheadLogo.visible = false;
                scene.step = StartStep::Done;
            }
            break;
        default: break;
    }
    if (scene.step == StartStep::Done) scene.phase = BattlePhase::Play;
}

void UpdateBattlePlay(BattleScene& scene, const InputState& input) {
    UpdatePlayUnits(scene, input);
    RemoveGoneUnits(scene);
    // HP is judged only once the whole frame has run.
    if (scene.hp <= 0) {
        scene.phase = BattlePhase::GameOver;
        scene.step = GameOverStep::Explode;
    }
}

void UpdatePlayUnits(BattleScene& scene, const InputState& input) {
    UpdateGolemControl(scene, input);
    UpdateAdvance(scene);
    SpawnTerrain(scene);
    SpawnRepairItem(scene);
    LaunchTroops(scene);
    MoveUnits(scene);
    ResolveCombat(scene);
}

void RemoveGoneUnits(BattleScene& scene) {
    RemoveGone(scene.objects);
    RemoveGone(scene.troops);
}

void UpdateBattleGameOver(BattleScene& scene) {
    scene.phaseTimer -= 1;
    // The explosions centre on the golem's body circle.
    const HitCircle& body = scene.golem.hit;
    const double cx = body.posX / 100 + static_cast<double>(body.centerX);
    const double cy = body.posY / 100 + static_cast<double>(body.centerY);
    const double d = static_cast<double>(scene.golem.sprite.scale) * 50;
    const int sound = scene.explosionSound;
    switch (scene.step) {
        case GameOverStep::Explode:
            kit::StopMusic();
            kit::PlaySound(sound, 1, 1);
            scene.phaseTimer = 50;
            SpawnEffect(scene.effects, 0, static_cast<int>(cx - d), static_cast<int>(cy - d), 100,
                        25, sound, 255);
            SpawnEffect(scene.effects, 15, static_cast<int>(cx + d), static_cast<int>(cy + d), 100,
                        25, sound, 255);
            SpawnEffect(scene.effects, 30, static_cast<int>(cx - d), static_cast<int>(cy + d), 100,
                        25, sound, 255);
            SpawnEffect(scene.effects, 45, static_cast<int>(cx + d), static_cast<int>(cy - d), 100,
                        25, sound, 255);
            scene.step = GameOverStep::SmallBlasts;
            break;
        case GameOverStep::SmallBlasts:
            if (scene.phaseTimer < 0) {
                scene.phaseTimer = 120;
                SpawnEffect(scene.effects, 0, static_cast<int>(cx), static_cast<int>(cy), 800, 125,
                            sound, 255);
                scene.step = GameOverStep::BigBlast;
            }
            break;
        case GameOverStep::BigBlast:
            if (scene.phaseTimer < 0) {
                kit::PlayMusic("sound/02_bgm_game_over.mp3", 3);
                scene.flashAlpha = 1;
                scene.frameTop.visible = true;
                scene.frameBottom.visible = true;
                scene.phaseTimer = 30;
                scene.step = GameOverStep::Flash;
            }
            break;
        case GameOverStep::Flash:  // white flash, the frame bands close in
            scene.frameTop.y += 5;
            scene.frameBottom.y -= 5;
            scene.flashAlpha = 255;
            if (scene.phaseTimer < 0) {
                scene.gameOverLogo.visible = true;
                scene.resultDigit.visible = true;
                scene.resultSign.visible = true;
                if (scene.distance > scene.bestScore) {
                    scene.newRecordMark.visible = true;
                    // Stored only if still higher than the file's best: another game in the same
                    // folder may have stored more meanwhile. The mark shows this game's record.
                    SaveBestIfHigher(scene.distance, scene.newBest.call, scene.newBest.context);
                }
                scene.phaseTimer = 30;
                scene.step = GameOverStep::ResultSlidesIn;
            }
            break;
        case GameOverStep::ResultSlidesIn:  // the result slides in
            scene.gameOverLogo.x -= 20;
            scene.newRecordMark.x -= 20;
            scene.resultDigit.x -= 20;
            scene.resultSign.x -= 20;
            if (scene.phaseTimer < 0) {
                kit::PlaySound(scene.gameOverSound, 1, 1);
                scene.phase = BattlePhase::Result;
                scene.step = GameOverStep::Done;
            }
            break;
        default: break;
    }
}

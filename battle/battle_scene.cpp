// Battle scene loading and destruction: pictures, sounds, start values and the best score.
#include "battle/battle_scene.h"

#include "platform/kit/kit.h"
#include "records/pictures.h"
#include "save/score_file.h"

namespace {

// All three x values come first, then the three y values, each in the order upper arm, lower arm,
// fist. They are hundredths of a pixel, before PlaceArm scales them.
void SetPose(ArmPose& pose, std::int32_t x0, std::int32_t x1, std::int32_t x2, std::int32_t y0,
             std::int32_t y1, std::int32_t y2) {
    pose = ArmPose{x0, x1, x2, y0, y1, y2};
}

// Start values shared by both arms; the poses and shoulders are set per arm.
void ResetArm(GolemArm& arm, int upperImage, int lowerImage, int fistImage) {
    // This order is the part index that PlaceArm and DrawArm rely on: 0 upper arm, 1 lower arm, 2
    // fist.
    const int images[3] = {upperImage, lowerImage, fistImage};
    for (int i = 0; i < 3; ++i) {
        arm.parts[i].image = images[i];
        // Equal to the golem's own scale in SetStartLayout, by which PlaceArm spreads the parts;
        // with different values the parts would no longer fit together.
        arm.parts[i].scale = 1.5f;
    }
    arm.fistHit.centerX = 45.0f;
    arm.fistHit.centerY = 45.0f;
    arm.fistHit.radius = 45;
    arm.fistHit.solid = false;
    arm.ready = true;
    arm.releaseArmed = false;
    arm.charging = false;
    arm.tweening = false;
    arm.punchPose = ArmPose{};
    arm.poseStep = ArmPose{};
    arm.state = ArmState::Ready;
    arm.timer = 0;
    arm.fistScaleStep = 0.0f;
    arm.fistScaleMax = 3.0f;
    arm.fistGrowth = 0.03f;
}

void LoadImages(BattleScene& scene) {
    scene.golem.sprite.image = LoadPicture(Pictures::kGolem);
    const int upper = LoadPicture(Pictures::kUpperArm);
    const int lower = LoadPicture(Pictures::kLowerArm);
    const int fist = LoadPicture(Pictures::kFist);
    // Each arm picture is loaded once, and both arms share the same three handles.
    for (GolemArm& arm : scene.golem.arms) ResetArm(arm, upper, lower, fist);
    scene.hud.cursors[0].image = LoadPicture(Pictures::kCursorOuter);
    scene.hud.cursors[1].image = LoadPicture(Pictures::kCursorInner);
    scene.hud.hpGauge.image = LoadPicture(Pictures::kHpGauge);
    scene.hud.hpGaugeBack.image = LoadPicture(Pictures::kHpGaugeBack);
    static_assert(TileCount(Pictures::kNumbers) == 11);
    LoadPictureTiles(Pictures::kNumbers, scene.pictures.numberTiles);
    // Tile 10, the last of the eleven, is the sign, so the tiles have to be loaded before this
    // line.
    scene.hud.distanceSign.image = scene.pictures.numberTiles[10];
    scene.pictures.groundImage = LoadPicture(Pictures::kGroundChip);
    scene.pictures.mountainImage = LoadPicture(Pictures::kMountain);
    scene.pictures.fortressImage = LoadPicture(Pictures::kFortress);
    scene.pictures.castleImage = LoadPicture(Pictures::kCastle);
    scene.pictures.itemImage = LoadPicture(Pictures::kRepairItem);
    static_assert(TileCount(Pictures::kSoldiers) == 2 && TileCount(Pictures::kBombSoldiers) == 2);
    LoadPictureTiles(Pictures::kSoldiers, scene.pictures.soldierImages);
    LoadPictureTiles(Pictures::kBombSoldiers, scene.pictures.bombSoldierImages);
    scene.sequence.goAheadLogo.image = LoadPicture(Pictures::kGoAheadLogo);
    scene.sequence.gameOverLogo.image = LoadPicture(Pictures::kGameOverLogo);
    const int frame = LoadPicture(Pictures::kFrame);
    scene.sequence.frameTop.image = frame;
    scene.sequence.frameBottom.image = frame;
    scene.sequence.newRecordMark.image = LoadPicture(Pictures::kNewRecord);
    scene.sequence.resultSign.image = scene.pictures.numberTiles[10];
}

// Image, alpha and colour are left alone, so the handles from LoadImages survive and an alpha has
// to be set separately.
void PlaceSprite(Sprite& sprite, int x, int y, float scale, bool visible) {
    sprite.x = x;
    sprite.y = y;
    sprite.scale = scale;
    sprite.visible = visible;
}

void SetStartLayout(BattleScene& scene) {
    Golem& golem = scene.golem;
    // DrawBattleScene replaces this x and y with the hit position, so posX and posY decide where
    // the golem appears: pixel -254, 500 at the start.
    PlaceSprite(golem.sprite, -194, 420, 1.5f, true);
    const double s = golem.sprite.scale;
    // At scale 1.5 the radius is 82.5 cut to 82, and the centre lies at 105 + 82 = 187 across and
    // 30 + 82 = 112 down.
    golem.hit.radius = static_cast<int>(s * 55);
    golem.hit.centerX = static_cast<float>(s * 70 + golem.hit.radius);
    golem.hit.centerY = static_cast<float>(s * 20 + golem.hit.radius);
    golem.hit.posX = -25400;
    golem.hit.posY = 50000;

    GolemArm& front = scene.golem.arms[0];
    front.shoulderX = 220;
    front.shoulderY = 70;
    SetPose(front.readyPose, 500, 3000, 7000, -500, -1000, -3000);
    SetPose(front.chargePose, 0, 0, 3000, 0, 3000, -2000);
    SetPose(front.dashPose, 500, 4000, 1400, -1000, -2000, -8000);
    // PlaceArm reads pose, not readyPose, so the arm has to start with a copy.
    front.pose = front.readyPose;

    GolemArm& rear = scene.golem.arms[1];
    rear.shoulderX = 105;
    rear.shoulderY = 0;
    SetPose(rear.readyPose, 0, -2500, -5000, 0, -2000, -6000);
    SetPose(rear.chargePose, -200, -3000, -7000, 500, 1000, -5500);
    SetPose(rear.dashPose, -500, -3000, -1000, 0, -3500, -6500);
    rear.pose = rear.readyPose;

    scene.golem.aimX = 320;
    scene.golem.aimY = 240;
    scene.hud.cursorVisible = false;
    scene.hud.cursors[0].alpha = 200;

    // The HUD waits to the right of the screen until the start sequence slides it in.
    PlaceSprite(scene.hud.hpGauge, 652, 356, 2.0f, true);
    // Same place and scale as the gauge front, so the two pictures line up. The HUD's x values
    // here are 320 more than where SlideHud leaves them.
    PlaceSprite(scene.hud.hpGaugeBack, 652, 356, 2.0f, true);
    // The scale of 1 does not last: DrawHpCover writes the cover's width into it when it draws.
    PlaceSprite(scene.hud.hpCover, 668, 430, 1.0f, true);
    PlaceSprite(scene.hud.speedNeedle, 921, 417, 2.0f, true);
    PlaceSprite(scene.hud.distanceDigit, 685, 389, 2.0f, true);
    PlaceSprite(scene.hud.distanceSign, 845, 389, 2.0f, true);

    PlaceSprite(scene.sequence.startBand, 0, 230, 2.0f, false);
    scene.sequence.startBand.alpha = 0;
    // UpdateBattleStart and UpdateBattleGameOver move these pieces by fixed steps, so a new start
    // place here also changes where or when they come to rest.
    PlaceSprite(scene.sequence.goAheadLogo, 720, 202, 2.0f, false);
    PlaceSprite(scene.sequence.gameOverLogo, 730, 146, 2.0f, false);
    PlaceSprite(scene.sequence.frameTop, 0, -214, 2.0f, false);
    PlaceSprite(scene.sequence.frameBottom, 0, 530, 2.0f, false);
    PlaceSprite(scene.sequence.resultDigit, 764, 300, 4.0f, false);
    PlaceSprite(scene.sequence.resultSign, 1084, 300, 4.0f, false);
    PlaceSprite(scene.sequence.newRecordMark, 749, 226, 2.0f, false);
}

void LoadSounds(BattleScene& scene) {
    scene.sounds.startSound1 = kit::LoadSound("sound/00_se_game_start1.wav", 3);
    scene.sounds.startSound2 = kit::LoadSound("sound/01_se_game_start2.wav", 3);
    scene.sounds.dashSound = kit::LoadSound("sound/02_se_dush.wav", 3);
    scene.sounds.attackSound = kit::LoadSound("sound/03_se_atack.wav", 3);
    scene.sounds.explosionSound = kit::LoadSound("sound/04_se_explosion.wav", 3);
    scene.sounds.damageSound = kit::LoadSound("sound/05_se_damage.wav", 3);
    scene.sounds.gameOverSound = kit::LoadSound("sound/06_se_game_over.wav", 3);
    scene.sounds.clickSound = kit::LoadSound("sound/07_se_crick.wav", 3);
    scene.sounds.repairSound = kit::LoadSound("sound/08_se_repair.wav", 3);
}

}  // namespace

void LoadBattleScene(BattleScene& scene) {
    LoadImages(scene);
    SetStartLayout(scene);
    LoadSounds(scene);

    // The timer is left out, because the Black step sets its first value.
    scene.sequence.phase = BattlePhase::Start;
    scene.sequence.step = BattleStep::Black;
    scene.golem.hp = 5000;
    scene.golem.hpMax = 5000;
    scene.advance.cruiseSpeed = 350;
    // The needle shows the speed as a share of this. At the cruise speed of 350 the share is 0.7
    // and the needle stands at -54 degrees.
    scene.advance.maxSpeed = 500;
    scene.advance.cruiseAccel = 0.5f;
    scene.advance.dashAccel = 100;
    scene.golem.reachLimit = 250;
    scene.golem.hit.solid = true;

    // The record mark at game over is decided against this one reading, even if the file changes
    // during the game.
    scene.sequence.bestScore = ReadBestScore();
}

// The lists stay usable but empty, so a second call does nothing more. It must not run while one
// of them is being looped over.
void DestroyBattleScene(BattleScene& scene) {
    // Swapping with an empty list frees every record and the list's own storage.
    UnitList().swap(scene.field.objects);
    UnitList().swap(scene.field.troops);
    EffectList().swap(scene.effects);
}

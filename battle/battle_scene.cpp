// Battle scene loading and destruction: pictures, sounds, start values and the best score.
#include "battle/battle_scene.h"

#include "platform/kit.h"
#include "save/score_file.h"

namespace {

void SetPose(ArmPose& pose, std::int32_t x0, std::int32_t x1, std::int32_t x2, std::int32_t y0,
             std::int32_t y1, std::int32_t y2) {
    pose = ArmPose{x0, x1, x2, y0, y1, y2};
}

// Start values shared by both arms; the poses and shoulders are set per arm.
void ResetArm(GolemArm& arm, int upperImage, int lowerImage, int fistImage) {
    const int images[3] = {upperImage, lowerImage, fistImage};
    for (int i = 0; i < 3; ++i) {
        arm.parts[i].image = images[i];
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
    scene.golem.sprite.image = LoadImage("image/00_g_golem.bmp", 0);
    const int upper = LoadImage("image/01_g_golem_ude1.bmp", 0);
    const int lower = LoadImage("image/02_g_golem_ude2.bmp", 0);
    const int fist = LoadImage("image/03_g_golem_ude3.bmp", 0);
    for (GolemArm& arm : scene.arms) ResetArm(arm, upper, lower, fist);
    scene.cursors[0].image = LoadImage("image/25_g_cursor_1.bmp", 0);
    scene.cursors[1].image = LoadImage("image/26_g_cursor_2.bmp", 0);
    scene.hpGauge.image = LoadImage("image/12_g_HP_gauge.bmp", 0);
    scene.hpGaugeBack.image = LoadImage("image/13_g_HP_gauge_back.bmp", 0);
    LoadImageTiles("image/14_g_number.bmp", 11, 11, 1, 8, 13, scene.numberTiles, 0);
    scene.distanceSign.image = scene.numberTiles[10];
    scene.groundImage = LoadImage("image/04_tg_ground_chip.bmp", 0);
    scene.mountainImage = LoadImage("image/05_tg_mountain.bmp", 0);
    scene.fortressImage = LoadImage("image/06_g_fortress.bmp", 0);
    scene.castleImage = LoadImage("image/07_g_castle.bmp", 0);
    scene.itemImage = LoadImage("image/10_g_E_item.bmp", 0);
    LoadImageTiles("image/08_g_soldier.bmp", 2, 2, 1, 8, 10, scene.soldierImages, 0);
    LoadImageTiles("image/09_g_bomb_soldier.bmp", 2, 2, 1, 20, 26, scene.bombSoldierImages, 0);
    scene.goAheadLogo.image = LoadImage("image/20_g_logo_go_ahead.bmp", 0);
    scene.gameOverLogo.image = LoadImage("image/21_g_logo_game_over.bmp", 0);
    const int frame = LoadImage("image/18_tg_Frame.bmp", 0);
    scene.frameTop.image = frame;
    scene.frameBottom.image = frame;
    scene.newRecordMark.image = LoadImage("image/32_g_new_record.bmp", 0);
    scene.resultSign.image = scene.numberTiles[10];
}

void PlaceSprite(Sprite& sprite, int x, int y, float scale, bool visible) {
    sprite.x = x;
    sprite.y = y;
    sprite.scale = scale;
    sprite.visible = visible;
}

void SetStartLayout(BattleScene& scene) {
    Body& golem = scene.golem;
    PlaceSprite(golem.sprite, -194, 420, 1.5f, true);
    const double s = golem.sprite.scale;
    golem.hit.radius = static_cast<int>(s * 55);
    golem.hit.centerX = static_cast<float>(s * 70 + golem.hit.radius);
    golem.hit.centerY = static_cast<float>(s * 20 + golem.hit.radius);
    golem.hit.posX = -25400;
    golem.hit.posY = 50000;

    GolemArm& front = scene.arms[0];
    front.shoulderX = 220;
    front.shoulderY = 70;
    SetPose(front.readyPose, 500, 3000, 7000, -500, -1000, -3000);
    SetPose(front.chargePose, 0, 0, 3000, 0, 3000, -2000);
    SetPose(front.dashPose, 500, 4000, 1400, -1000, -2000, -8000);
    front.pose = front.readyPose;

    GolemArm& rear = scene.arms[1];
    rear.shoulderX = 105;
    rear.shoulderY = 0;
    SetPose(rear.readyPose, 0, -2500, -5000, 0, -2000, -6000);
    SetPose(rear.chargePose, -200, -3000, -7000, 500, 1000, -5500);
    SetPose(rear.dashPose, -500, -3000, -1000, 0, -3500, -6500);
    rear.pose = rear.readyPose;

    scene.aimX = 320;
    scene.aimY = 240;
    scene.cursorVisible = false;
    scene.cursors[0].alpha = 200;

    // The HUD waits to the right of the screen until the start sequence slides it in.
    PlaceSprite(scene.hpGauge, 652, 356, 2.0f, true);
    PlaceSprite(scene.hpGaugeBack, 652, 356, 2.0f, true);
    PlaceSprite(scene.hpCover, 668, 430, 1.0f, true);
    PlaceSprite(scene.speedNeedle, 921, 417, 2.0f, true);
    PlaceSprite(scene.distanceDigit, 685, 389, 2.0f, true);
    PlaceSprite(scene.distanceSign, 845, 389, 2.0f, true);

    PlaceSprite(scene.startBand, 0, 230, 2.0f, false);
    scene.startBand.alpha = 0;
    PlaceSprite(scene.goAheadLogo, 720, 202, 2.0f, false);
    PlaceSprite(scene.gameOverLogo, 730, 146, 2.0f, false);
    PlaceSprite(scene.frameTop, 0, -214, 2.0f, false);
    PlaceSprite(scene.frameBottom, 0, 530, 2.0f, false);
    PlaceSprite(scene.resultDigit, 764, 300, 4.0f, false);
    PlaceSprite(scene.resultSign, 1084, 300, 4.0f, false);
    PlaceSprite(scene.newRecordMark, 749, 226, 2.0f, false);
}

void LoadSounds(BattleScene& scene) {
    scene.startSound1 = LoadSound("sound/00_se_game_start1.wav", 3, -1);
    scene.startSound2 = LoadSound("sound/01_se_game_start2.wav", 3, -1);
    scene.dashSound = LoadSound("sound/02_se_dush.wav", 3, -1);
    scene.attackSound = LoadSound("sound/03_se_atack.wav", 3, -1);
    scene.explosionSound = LoadSound("sound/04_se_explosion.wav", 3, -1);
    scene.damageSound = LoadSound("sound/05_se_damage.wav", 3, -1);
    scene.gameOverSound = LoadSound("sound/06_se_game_over.wav", 3, -1);
    scene.clickSound = LoadSound("sound/07_se_crick.wav", 3, -1);
    scene.repairSound = LoadSound("sound/08_se_repair.wav", 3, -1);
}

}  // namespace

void LoadBattleScene(BattleScene& scene) {
    LoadImages(scene);
    SetStartLayout(scene);
    LoadSounds(scene);

    scene.phase = BattlePhase::Start;
    scene.step = 0;
    scene.hp = 5000;
    scene.hpMax = 5000;
    scene.cruiseSpeed = 350;
    scene.maxSpeed = 500;
    scene.cruiseAccel = 0.5f;
    scene.dashAccel = 100;
    scene.reachLimit = 250;
    scene.golem.hit.solid = true;

    scene.bestScore = ReadBestScore();
}

void DestroyBattleScene(BattleScene& scene) {
    // Swapping with an empty list frees every record and the list's own storage.
    UnitList().swap(scene.objects);
    UnitList().swap(scene.troops);
    EffectList().swap(scene.effects);
}

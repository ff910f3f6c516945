// BattleScene and its records: the whole state of one game, grouped by what the rules read.
// The rules of play here and the battle scene above both change them.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>
#include "records/hit_circle.h"
#include "records/sprite.h"

// The traces print these states by their numbers.
enum class ArmState : int {
    Ready = 0, Charging = 1, Punching = 2, Extended = 3, Retracting = 4, Charged = 6,
    DashIn = 10, DashHold = 11, DashOut = 12
};

enum class UnitType : int { Mountain = 0, Fortress = 1, Castle = 2, Soldier = 3, BombSoldier = 4, RepairItem = 5 };

enum class UnitState : int { Gone = 0, Active = 1, Flying = 2 };

enum class EffectState : int { Finished = 0, Waiting = 1, Growing = 2 };

// The battle's phases; Done hands back to the title.
enum class BattlePhase : int { Start = 0, Play = 1, GameOver = 2, Result = 3, FadeOut = 4, Done = -1 };

// The steps inside a phase, each phase's numbered in its order: the start sequence's (StartDone
// starts play), then game over's (GameOverDone shows the result).
enum class BattleStep : int {
    Black = 0, FadeIn = 1, GolemWalksUp = 2, Wait = 3, BandOpens = 4, LogoSlidesIn = 5,
    LogoHolds = 6, HudSlidesIn = 7, StartDone = -1,
    Explode = 0, SmallBlasts = 1, BigBlast = 2, Flash = 3, ResultSlidesIn = 4, GameOverDone = -1
};

// Offsets of the arm's three parts from its shoulder, hundredths of a pixel of the unscaled golem.
struct ArmPose {
    std::int32_t x0 = 0, x1 = 0, x2 = 0;
    std::int32_t y0 = 0, y1 = 0, y2 = 0;
};

struct GolemArm {
    Sprite parts[3];          // parts[2] is the fist; its scale is the fist scale
    HitCircle fistHit;        // solid only while Punching
    bool releaseArmed = false;  // releasing the button now throws a punch
    bool charging = false;      // holding the button now grows the fist
    bool ready = false;         // holding the button now starts a charge
    ArmPose pose;
    ArmPose chargePose;
    ArmPose readyPose;
    ArmPose punchPose;
    ArmPose poseStep;           // subtracted from pose each frame while tweening
    ArmPose dashPose;
    ArmState state = ArmState::Ready;
    int timer = 0;              // the state's end action runs when it falls below zero
    int shoulderX = 0;          // pixels from the golem's top-left corner, not scaled
    int shoulderY = 0;
    bool tweening = false;
    float fistScaleStep = 0.0f;
    float fistScaleMax = 0.0f;
    float fistGrowth = 0.0f;
};

struct Unit {
    Sprite sprite;
    HitCircle hit;
    UnitType type = UnitType::Mountain;
    UnitState state = UnitState::Gone;
    int timer = 0;        // launches, or the flight's end
    double heading = 0.0; // radians: a troop's walk or a flying unit's flight
};

struct Effect {
    int x = 0;
    int y = 0;
    bool visible = false;
    int radius = 0;
    int timer = 0;
    int maxRadius = 0;
    int alpha = 0;
    EffectState state = EffectState::Finished;
    int growFrames = 0;
    int sound = 0;
};

// Told of a new best just before it is stored (under the data folder's lock, and only if still
// higher than the stored best), so the app can keep the run that set it.
struct NewBestHook {
    void (*call)(void* context, std::uint32_t distance) = nullptr;
    void* context = nullptr;
};

using UnitList = std::vector<std::unique_ptr<Unit>>;
using EffectList = std::vector<std::unique_ptr<Effect>>;

// The battle's loaded picture handles.
struct BattlePictures {
    int groundImage = 0;
    int mountainImage = 0;
    int fortressImage = 0;
    int castleImage = 0;
    int itemImage = 0;
    int soldierImages[2] = {0, 0};
    int bombSoldierImages[2] = {0, 0};
    int numberTiles[11] = {};
};

// The battle's loaded sound handles.
struct BattleSounds {
    int startSound1 = 0;
    int startSound2 = 0;
    int dashSound = 0;
    int attackSound = 0;
    int explosionSound = 0;
    int damageSound = 0;
    int gameOverSound = 0;
    int clickSound = 0;
    int repairSound = 0;
};

// The golem: its body, arms, aim, health, dash and tint.
struct Golem {
    Sprite sprite;
    HitCircle hit;
    GolemArm arms[2];           // [0] front arm (right button), [1] rear arm (left button)
    int aimX = 0;
    int aimY = 0;
    unsigned int reachLimit = 0;
    int hp = 0;
    int hpMax = 0;
    bool dashing = false;
    int dashTimer = 0;
    int damageTintTimer = 0;
    int repairTintTimer = 0;
};

// The advance: speed and its limits, the distance that is the score, the ground's scroll.
struct Advance {
    float speed = 0.0f;         // hundredths of a pixel per frame
    int cruiseSpeed = 0;
    int maxSpeed = 0;
    float cruiseAccel = 0.0f;
    int dashAccel = 0;
    std::uint32_t distance = 0; // hundredths of a pixel; the score
    int groundOffset = 0;
};

// The field: its units and the countdowns to the next ones.
struct Field {
    int itemCountdown = 0;
    int objectCountdown = 0;
    UnitList objects;           // mountains, fortresses, castles, repair items
    UnitList troops;            // soldiers, bomb soldiers
};

// The HUD: cursor, gauges, speed needle and distance.
struct Hud {
    bool cursorVisible = false;
    int cursorAngles[2] = {0, 0};
    Sprite cursors[2];
    Sprite hpGauge;
    Sprite hpGaugeBack;
    Sprite hpCover;             // scale holds the cover's width in pixels
    Sprite speedNeedle;         // (x, y) the pivot, scale the length factor, red/green/blue the colour
    Sprite distanceDigit;
    Sprite distanceSign;
};

// The phase and what it shows over the field: fades, bands, logos, the result and the record.
struct PhaseSequence {
    BattlePhase phase = BattlePhase::Start;
    BattleStep step = BattleStep::Black;
    int phaseTimer = 0;
    int fadeAlpha = 0;
    int flashAlpha = 0;
    Sprite startBand;           // scale holds the band's half height
    Sprite goAheadLogo;
    Sprite gameOverLogo;
    Sprite frameTop;
    Sprite frameBottom;
    Sprite resultDigit;
    Sprite resultSign;
    Sprite newRecordMark;
    std::uint32_t bestScore = 0;
    NewBestHook newBest;        // set by the app; none in tests
};

struct BattleScene {
    BattlePictures pictures;
    BattleSounds sounds;
    Golem golem;
    Advance advance;
    Field field;
    EffectList effects;
    Hud hud;
    PhaseSequence sequence;
};

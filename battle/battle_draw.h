// The battle's drawing: ground, units, golem and arms, HUD, cursor, effects and covers.
#pragma once

struct BattleScene;
struct Golem;

struct Shake {
    int x = 0;
    int y = 0;
};

// Sets the golem's colour from dash, damage and repair, and copies it to the arms.
void UpdateGolemTint(Golem& golem);
// Two draws from the random generator, every frame.
Shake ComputeShake(const BattleScene& scene);
// The frame as UpdateBattleScene left it; called right after it.
void DrawBattleScene(BattleScene& scene);

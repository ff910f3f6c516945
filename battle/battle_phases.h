// The battle's phases: start sequence, play, game over, result, fade-out.
#pragma once

struct BattleScene;
struct Field;
struct InputState;

// One frame's update: the phase's, then effects and golem tint. DrawBattleScene follows it.
void UpdateBattleScene(BattleScene& scene, const InputState& input);
void UpdateBattleStart(BattleScene& scene);
// The play frame: its unit steps, the removal of gone units, then the HP check.
void UpdateBattlePlay(BattleScene& scene, const InputState& input);
// The play frame's unit steps in their order: the golem's control, the advance, spawning,
// troop launches, movement and combat.
void UpdatePlayUnits(BattleScene& scene, const InputState& input);
void UpdateBattleGameOver(BattleScene& scene);
// Frees every unit that is Gone or has passed the bottom of the screen; objects, then troops.
void RemoveGoneUnits(Field& field);

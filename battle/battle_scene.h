// Loading and destruction of a BattleScene, the whole state of one game.
#pragma once
#include "units/battle_records.h"

// Loads the battle's images and sounds, sets every start value and reads the best score.
void LoadBattleScene(BattleScene& scene);
// Frees the units and effects the scene owns; the record itself is freed by its owner.
void DestroyBattleScene(BattleScene& scene);

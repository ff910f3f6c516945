// Battle phases.
#include "battle/battle_phases.h"
#include "battle/battle_scene.h"
#include "app/input_state.h"

void UpdateBattleScene([[maybe_unused]] BattleScene& scene, [[maybe_unused]] const InputState& input) {}
void UpdateBattleStart([[maybe_unused]] BattleScene& scene) {}
void UpdateBattlePlay([[maybe_unused]] BattleScene& scene, [[maybe_unused]] const InputState& input) {}
void UpdateBattleGameOver([[maybe_unused]] BattleScene& scene) {}
void RemoveGoneUnits([[maybe_unused]] BattleScene& scene) {}

// Golem control.
#include "units/golem_control.h"
#include "battle/battle_scene.h"
#include "app/input_state.h"

void UpdateAim([[maybe_unused]] BattleScene& scene) {}
void EnterArmState([[maybe_unused]] GolemArm& arm, [[maybe_unused]] int state) {}
void ReadArmButtons([[maybe_unused]] BattleScene& scene, [[maybe_unused]] const InputState& input) {}
void ThrowPunch([[maybe_unused]] GolemArm& arm, [[maybe_unused]] int mx, [[maybe_unused]] int my, [[maybe_unused]] BattleScene& scene) {}
void UpdateArms([[maybe_unused]] BattleScene& scene) {}
void StartDash([[maybe_unused]] BattleScene& scene) {}
void UpdateDash([[maybe_unused]] BattleScene& scene) {}

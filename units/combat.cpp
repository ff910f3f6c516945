// Combat.
#include "units/combat.h"
#include "battle/battle_scene.h"

std::vector<Unit*> CollectHits([[maybe_unused]] BattleScene& scene, [[maybe_unused]] const HitCircle& circle) { return {}; }
void ResolveCombat([[maybe_unused]] BattleScene& scene) {}

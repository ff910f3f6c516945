// The advance: speed, its limits, and the distance that is the score.
#pragma once

struct BattleScene;

void UpdateAdvance(BattleScene& scene);

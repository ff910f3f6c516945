// Combat: what the fists and the golem's body do to the units they touch.
#pragma once
#include <vector>

struct BattleScene;
struct Field;
struct HitCircle;
struct Unit;

// Every solid unit of objects, then of troops, that overlaps the circle, in list order.
std::vector<Unit*> CollectHits(Field& field, const HitCircle& circle);
void ResolveCombat(BattleScene& scene);

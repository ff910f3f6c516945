// Combat: fists knock away what they touch; the body tramples, takes damage, or repairs.
#include "units/combat.h"
#include "platform/kit/kit.h"
#include "records/hit_circle.h"
#include "units/battle_records.h"
#include "units/effects.h"

namespace {

constexpr int kFlightFrames = 60;
constexpr int kMountainRepair = 150;
constexpr int kMountainDamage = 500;
constexpr int kSoldierDamage = 50;
constexpr int kBombDamage = 100;
constexpr int kTintFrames = 10;

// An explosion at the unit's centre: it shows at once with its sound and grows in 10 frames.
void ExplodeAt(BattleScene& scene, const Unit& u, int radius) {
    const int cx = static_cast<int>(u.hit.posX / 100 + static_cast<double>(u.hit.centerX));
    const int cy = static_cast<int>(u.hit.posY / 100 + static_cast<double>(u.hit.centerY));
    SpawnEffect(scene.effects, 0, cx, cy, radius, 10, scene.sounds.explosionSound, 200);
}

// Away from the circle's centre, turned by a random 60 degrees at most either way.
double KnockHeading(const Unit& u, const HitCircle& from) {
    return TurnByDegrees(AngleBetween(u.hit, from), kit::RandomUpTo(120) - 60);
}

void Heal(BattleScene& scene, int amount) {
    scene.golem.hp += amount;
    if (scene.golem.hp > scene.golem.hpMax) scene.golem.hp = scene.golem.hpMax;
}

void SlowDown(BattleScene& scene, double amount) {
    scene.advance.speed = static_cast<float>(static_cast<double>(scene.advance.speed) - amount);
    if (scene.advance.speed < 0.0f) scene.advance.speed = 0.0f;
}

void FistHits(BattleScene& scene, const HitCircle& fist) {
    for (Unit* u : CollectHits(scene.field, fist)) {
        ExplodeAt(scene, *u, u->hit.radius);
        u->state = UnitState::Flying;
        u->hit.solid = false;
        if (u->type == UnitType::Mountain) {
            // Smashing a mountain feeds the golem.
            Heal(scene, kMountainRepair);
            scene.golem.repairTintTimer = kTintFrames;
        }
        u->timer = kFlightFrames;
        u->heading = KnockHeading(*u, fist);
    }
}

// The golem walks into a unit outside a dash: the unit leaves the field whatever it is.
void WalkInto(BattleScene& scene, Unit& u) {
    u.state = UnitState::Gone;
    u.hit.solid = false;
    const Advance& advance = scene.advance;
    const int percent = static_cast<int>(100 * static_cast<double>(advance.speed) / advance.maxSpeed);
    switch (u.type) {
    case UnitType::Mountain:
        if (percent < 20) {
            scene.advance.speed = 0.0f;  // a slow golem just stops against it
            break;
        }
        scene.golem.hp -= kMountainDamage;
        SlowDown(scene, static_cast<double>(u.sprite.scale) * 250);
        kit::PlaySound(scene.sounds.damageSound, kit::PlayType::Once);
        ExplodeAt(scene, u, static_cast<int>(static_cast<double>(u.sprite.scale) * 100));
        scene.golem.damageTintTimer = kTintFrames;
        break;
    case UnitType::Soldier:
        if (percent >= 30) break;  // trampled
        scene.golem.hp -= kSoldierDamage;
        scene.golem.damageTintTimer = 1;
        ExplodeAt(scene, u, u.hit.radius);
        break;
    case UnitType::BombSoldier:
        scene.golem.hp -= kBombDamage;
        SlowDown(scene, 10);
        ExplodeAt(scene, u, 80);
        scene.golem.damageTintTimer = kTintFrames;
        break;
    case UnitType::RepairItem:
        Heal(scene, static_cast<int>(scene.golem.hpMax * 0.2));
        kit::PlaySound(scene.sounds.repairSound, kit::PlayType::Once);
        scene.golem.repairTintTimer = kTintFrames;
        break;
    default:
        break;  // fortresses and castles are trampled
    }
}

}  // namespace

std::vector<Unit*> CollectHits(Field& field, const HitCircle& circle) {
    std::vector<Unit*> hits;
    for (const UnitList* list : {&field.objects, &field.troops}) {
        for (const std::unique_ptr<Unit>& u : *list) {
            if (CirclesOverlap(u->hit, circle)) hits.push_back(u.get());
        }
    }
    return hits;
}

void ResolveCombat(BattleScene& scene) {
    // The front fist first: a unit it took is no longer solid for the rear fist or the body.
    for (const GolemArm& arm : scene.golem.arms) {
        if (arm.fistHit.solid) FistHits(scene, arm.fistHit);
    }

    for (Unit* u : CollectHits(scene.field, scene.golem.hit)) {
        if (scene.golem.dashing) {
            // A dashing golem knocks everything away unharmed; the flight keeps the unit's timer.
            u->state = UnitState::Flying;
            u->hit.solid = false;
            u->heading = KnockHeading(*u, scene.golem.hit);
            kit::PlaySound(scene.sounds.explosionSound, kit::PlayType::Once);
        } else {
            WalkInto(scene, *u);
        }
    }
}

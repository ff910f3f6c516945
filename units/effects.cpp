// Explosion effects: spawning and the per-frame timeline of wait, sound, growth and removal.
#include "units/effects.h"

#include <algorithm>
#include "platform/kit/kit.h"

void SpawnEffect(EffectList& effects, int delay, int x, int y, int maxRadius, int growFrames,
                 int sound, int alpha) {
    if (effects.size() > 100) return;  // a crowded screen drops the newcomer silently
    auto effect = std::make_unique<Effect>();
    effect->x = x;
    effect->y = y;
    effect->maxRadius = maxRadius;
    effect->growFrames = growFrames;
    effect->sound = sound;
    effect->alpha = alpha;
    effect->timer = delay;
    effect->state = EffectState::Waiting;
    effect->visible = false;
    effect->radius = 0;
    effects.push_back(std::move(effect));
}

// The grown fraction of an effect, rounded to float as the radius rule wants it.
static float GrowthFraction(const Effect& effect) {
    // No growth time means it is at full size at once (and no division by zero).
    if (effect.growFrames <= 0) return 1.0f;
    return static_cast<float>(static_cast<double>(effect.growFrames - effect.timer) /
                              effect.growFrames);
}

void UpdateEffects(EffectList& effects) {
    for (auto& effect : effects) {
        Effect& e = *effect;
        e.timer -= 1;
        if (e.state == EffectState::Waiting && e.timer < 0) {
            kit::PlaySound(e.sound, kit::PlayType::Once);
            e.state = EffectState::Growing;
            e.timer = e.growFrames;
            e.visible = true;
        } else if (e.state == EffectState::Growing) {
            e.radius = static_cast<int>(static_cast<double>(GrowthFraction(e)) * e.maxRadius);
            if (e.timer < 0) e.state = EffectState::Finished;
        }
    }
    std::erase_if(effects, [](const std::unique_ptr<Effect>& e) {
        return e->state == EffectState::Finished;
    });
}

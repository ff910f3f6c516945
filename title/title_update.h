// The title's states: intro animation, menu, manual and the way into a game.
#pragma once

struct TitleScene;
struct InputState;

inline constexpr int kManualPageCount = 5;

void UpdateTitleIntro(TitleScene& scene, const InputState& input);
void UpdateTitleMenu(TitleScene& scene, const InputState& input);
void UpdateTitleManual(TitleScene& scene, const InputState& input);
void UpdateTitleLeaving(TitleScene& scene);

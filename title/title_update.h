// The title's states: intro animation, menu, manual and the way into a game.
#pragma once

struct TitleScene;
struct InputState;

inline constexpr int kManualPageCount = 5;

void UpdateTitleIntro(TitleScene& scene, const InputState& input);
void UpdateTitleMenu(TitleScene& scene, const InputState& input);
void UpdateTitleManual(TitleScene& scene, const InputState& input);
void UpdateTitleLeaving(TitleScene& scene);

// Reads the pointer, clamps it to 0..640 x 0..480 (ends included), writes it back every time,
// and gives the clamped position. The menu, the manual and the cursor drawing all use it.
void ConfineTitleCursor(int& x, int& y);

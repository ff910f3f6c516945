// Title states.
#include "title/title_update.h"
#include "title/title_scene.h"
#include "app/input_state.h"

void UpdateTitleIntro([[maybe_unused]] TitleScene& scene, [[maybe_unused]] const InputState& input) {}
void UpdateTitleMenu([[maybe_unused]] TitleScene& scene, [[maybe_unused]] const InputState& input) {}
void UpdateTitleManual([[maybe_unused]] TitleScene& scene, [[maybe_unused]] const InputState& input) {}
void UpdateTitleLeaving([[maybe_unused]] TitleScene& scene) {}

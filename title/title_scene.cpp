// Title scene loading.
#include "title/title_scene.h"

void LoadTitleScene([[maybe_unused]] TitleScene& scene) {}

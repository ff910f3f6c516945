// Title drawing.
#include "title/title_draw.h"
#include "title/title_scene.h"

void DrawTitleScene([[maybe_unused]] TitleScene& scene) {}

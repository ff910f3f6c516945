// The title's drawing, back to front, in every state.
#pragma once

struct TitleScene;

void DrawTitleScene(TitleScene& scene);

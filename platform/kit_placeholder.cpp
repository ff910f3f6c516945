// Placeholder kit (replaced by the SDL and scripted kits).
#include "platform/kit.h"

void SetWindowTitle([[maybe_unused]] const char* text) {}
void SetScreenMode([[maybe_unused]] int width, [[maybe_unused]] int height, [[maybe_unused]] int colourBits, [[maybe_unused]] int refreshRate) {}
void SetWindowScale([[maybe_unused]] double xScale, [[maybe_unused]] double yScale) {}
void ChangeWindowMode([[maybe_unused]] int windowed) {}
// 0 is also what StartScriptedKit returns for a good start; its failure value is -1.
int PlatformInit() { return 0; }
void SetTransparentColor([[maybe_unused]] int r, [[maybe_unused]] int g, [[maybe_unused]] int b) {}
void SetDrawTarget([[maybe_unused]] int target) {}
void PlatformEnd() {}
void SeedRandom([[maybe_unused]] unsigned int seed) {}
int RandomUpTo([[maybe_unused]] int max) { return 0; }
// The clock stands still: two readings with Sleep(16) between them differ by 0, so a loop that
// waits for this clock to advance would not end.
int GetMillis([[maybe_unused]] int unused) { return 0; }
void Sleep([[maybe_unused]] int millis) {}
int GetMouseButtons() { return 0; }
// Neither pointer is written, so the caller's variables keep the values they had before the call.
void GetMousePosition([[maybe_unused]] int* x, [[maybe_unused]] int* y) {}
void SetMousePosition([[maybe_unused]] int x, [[maybe_unused]] int y) {}
int IsKeyDown([[maybe_unused]] int scanCode) { return 0; }
int PumpMessages() { return 0; }
void PresentFrame() {}
void ClearScreen() {}
// 0 differs from kit_images.cpp's failure value -1 and is no handle there either, as its numbering
// starts at 1.
int LoadImage([[maybe_unused]] const char* fileName, [[maybe_unused]] int flags) { return 0; }
// Reports 0, the success value in kit_images.cpp, but leaves handles untouched: with count 4, the
// four entries keep what the caller stored.
int LoadImageTiles([[maybe_unused]] const char* fileName, [[maybe_unused]] int count, [[maybe_unused]] int across, [[maybe_unused]] int down, [[maybe_unused]] int tileWidth, [[maybe_unused]] int tileHeight, [[maybe_unused]] int* handles, [[maybe_unused]] int flags) { return 0; }
void FreeAllImages([[maybe_unused]] int unused) {}
void DrawImage([[maybe_unused]] int x, [[maybe_unused]] int y, [[maybe_unused]] int image, [[maybe_unused]] int transparent) {}
void DrawImageStretched([[maybe_unused]] int x1, [[maybe_unused]] int y1, [[maybe_unused]] int x2, [[maybe_unused]] int y2, [[maybe_unused]] int image, [[maybe_unused]] int transparent) {}
void DrawImageRotated([[maybe_unused]] int x, [[maybe_unused]] int y, [[maybe_unused]] double scale, [[maybe_unused]] double angle, [[maybe_unused]] int image, [[maybe_unused]] int transparent, [[maybe_unused]] int mirror) {}
void DrawLine([[maybe_unused]] int x1, [[maybe_unused]] int y1, [[maybe_unused]] int x2, [[maybe_unused]] int y2, [[maybe_unused]] unsigned int colour, [[maybe_unused]] int thickness) {}
void DrawBox([[maybe_unused]] int x1, [[maybe_unused]] int y1, [[maybe_unused]] int x2, [[maybe_unused]] int y2, [[maybe_unused]] unsigned int colour, [[maybe_unused]] int fill) {}
void DrawCircle([[maybe_unused]] int x, [[maybe_unused]] int y, [[maybe_unused]] int radius, [[maybe_unused]] unsigned int colour, [[maybe_unused]] int fill) {}
void SetBlendMode([[maybe_unused]] int mode, [[maybe_unused]] int param) {}
void SetDrawBrightness([[maybe_unused]] int r, [[maybe_unused]] int g, [[maybe_unused]] int b) {}
unsigned int MakeColor([[maybe_unused]] int r, [[maybe_unused]] int g, [[maybe_unused]] int b) { return 0; }
int LoadSound([[maybe_unused]] const char* fileName, [[maybe_unused]] int buffers, [[maybe_unused]] int unused) { return 0; }
void PlaySound([[maybe_unused]] int sound, [[maybe_unused]] int playType, [[maybe_unused]] int restart) {}
int PlayMusic([[maybe_unused]] const char* fileName, [[maybe_unused]] int playType) { return 0; }
void StopMusic() {}
void FreeAllSounds([[maybe_unused]] int unused) {}
// The literal lasts as long as the program, so the caller gets a non-null pointer that it must not
// free.
const char* PlatformError() { return ""; }

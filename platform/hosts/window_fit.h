// Fitting the game's 640x480 picture into a window of any size: whole-pixel scales, centred on
// black, and the pointer's way between window pixels and game pixels.
#pragma once

struct PictureFit {
    int scale = 1;         // window pixels per game pixel
    int left = 0, top = 0; // the picture's top-left corner in the window (the black border)
};

// The largest whole multiple of width x height that fits in areaWidth x areaHeight, at least 1.
int LargestScale(int areaWidth, int areaHeight, int width, int height);
// The picture at its largest whole scale in an output of this many pixels, centred.
PictureFit FitPicture(int outputWidth, int outputHeight, int width, int height);
// A window pixel as a game pixel, not clamped: left of the picture is negative, right of it
// beyond the last column. Rounds down, so every window pixel of a game pixel gives that pixel.
void WindowToGame(const PictureFit& fit, int windowX, int windowY, int* gameX, int* gameY);
// A game pixel as the window pixel at its centre (maps back to the same game pixel).
void GameToWindow(const PictureFit& fit, int gameX, int gameY, int* windowX, int* windowY);

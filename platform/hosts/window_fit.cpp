// Whole-pixel fitting of the picture and the pointer mapping through it.
#include "platform/hosts/window_fit.h"
#include <algorithm>

namespace {
// Division rounding toward minus infinity, for pointers left of or above the picture.
int FloorDiv(long long a, int b) {
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return static_cast<int>(std::clamp<long long>(q, -2147483647LL - 1, 2147483647LL));
}
}  // namespace

int LargestScale(int areaWidth, int areaHeight, int width, int height) {
    if (width <= 0 || height <= 0) return 1;
    return std::max(1, std::min(areaWidth / width, areaHeight / height));
}

PictureFit FitPicture(int outputWidth, int outputHeight, int width, int height) {
    PictureFit fit;
    fit.scale = LargestScale(outputWidth, outputHeight, width, height);
    // A window smaller than the picture shows its top-left part rather than a shifted one.
    fit.left = std::max(0, (outputWidth - width * fit.scale) / 2);
    fit.top = std::max(0, (outputHeight - height * fit.scale) / 2);
    return fit;
}

void WindowToGame(const PictureFit& fit, int windowX, int windowY, int* gameX, int* gameY) {
    *gameX = FloorDiv(static_cast<long long>(windowX) - fit.left, fit.scale);
    *gameY = FloorDiv(static_cast<long long>(windowY) - fit.top, fit.scale);
}

void GameToWindow(const PictureFit& fit, int gameX, int gameY, int* windowX, int* windowY) {
    auto place = [&](int game, int offset) {
        const long long window = static_cast<long long>(offset) + static_cast<long long>(game) * fit.scale + fit.scale / 2;
        return static_cast<int>(std::clamp<long long>(window, -2147483647LL - 1, 2147483647LL));
    };
    *windowX = place(gameX, fit.left);
    *windowY = place(gameY, fit.top);
}

// The pass's clear, which waits for the pass's first call: a whole ground of opaque tiles leaves
// nothing of it to see, and until then the back buffer still holds the picture presented last.
#include "platform/kit/internal.h"

void ClearNow(WaitingClear& clear) {
    clear.holdsPresented = false;
    clear.waits = false;
    SDL_Renderer* renderer = BackBufferRenderer();
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
}

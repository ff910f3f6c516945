// The program's entry point: runs the game.
#include "app/run_game.h"

int main() {
    RunGame();
    return 0;
}

// The program's entry point: runs the game from the game folder (the working directory).
#include "app/run_game.h"

int main() { return RunGame(); }

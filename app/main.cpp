// The program's entry point: the command line chooses the folders, then the game runs.
#include "app/start_game.h"

int main(int argc, char** argv) { return StartGame(argc, argv); }

/*
 * Hands the game's definition and the command line to the engine and returns its result as the
 * exit code.
 */
#include "game/lockup.h"

int main(int argc, char** argv) { return engine::RunApp(lockup::Definition(), argc, argv); }

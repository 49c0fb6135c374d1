/*
 * Enters the program through run, whose result becomes the exit code.
 */
#include "src/shell/run.h"

int main(int argc, char** argv) { return quenzo::shell::run(argc, argv); }

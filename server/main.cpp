/*
 * Passes the arguments, without the program name, to the command runner.
 */
#include "server/cli/cli.h"

int main(int argc, char** argv) {
  return qz::cli::run(std::vector<std::string>(argv + 1, argv + argc));
}

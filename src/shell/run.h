#pragma once

namespace quenzo::shell {

// Builds the application and runs its event loop; answers the process's exit code.
int run(int argc, char** argv);

}  // namespace quenzo::shell

// The command lines the host runs: migrate up, superuser upsert, serve.
#pragma once

#include <string>
#include <vector>

namespace qz::cli {

// Answers the process exit code.
int run(const std::vector<std::string>& args);

}  // namespace qz::cli

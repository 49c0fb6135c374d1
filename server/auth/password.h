#pragma once

#include <string>

namespace qz::auth {

// bcrypt ("$2b$") through libxcrypt.
std::string hash_password(const std::string& password);
bool verify_password(const std::string& password, const std::string& hash);

}  // namespace qz::auth

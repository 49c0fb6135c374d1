#pragma once
// Verification of an update package's minisign signature against the compiled-in public key
// (Ed25519; the pre-hashed "ED" form, minisign's default, and the legacy "Ed" form).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quenzo::backup {

// Verifies `package` against `signature` (the text of its .minisig file, or that text in
// base64 as update feeds carry it) and `pubkey` (the base64 text of the whole minisign .pub
// file). Answers nothing when the package is genuine, otherwise why it is refused.
std::optional<std::string> verify_minisign(const std::filesystem::path& package,
                                           std::string_view signature, std::string_view pubkey);

}  // namespace quenzo::backup

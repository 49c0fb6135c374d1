/*
 * Decides whether a package file was signed with one given minisign key. The key and signature
 * texts are decoded and checked for size and layout first, then their key ids are compared, and
 * only after that is the package opened. Two Ed25519 checks follow: one over the package or its
 * hash, the other over the signature joined with its trusted comment. An empty answer means that
 * both held; a string is the reason for refusal.
 */
#include "src/backup/update_signature.h"

#include <sodium.h>

#include <array>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace quenzo::backup {
namespace {

// Decoded data is shorter than its base64 text, so a buffer of the text's size suffices and is cut
// to the real length afterwards. Whitespace is skipped. With a null end pointer, sodium rejects
// text that has other characters left over instead of decoding just its beginning.
std::optional<std::string> from_base64(std::string_view text) {
  std::string out(text.size(), '\0');
  std::size_t length = 0;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                        text.size(), " \t\r\n", &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0)
    return std::nullopt;
  out.resize(length);
  return out;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // Dropping the carriage return lets files with Windows line ends pass the same checks.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";

}  // namespace

std::optional<std::string> verify_minisign(const std::filesystem::path& package,
                                           std::string_view signature, std::string_view pubkey) {
  // sodium_init returns 1 when the library is already running, so only a negative result is a
  // failure and repeated calls are fine.
  if (sodium_init() < 0) return std::string("the signature library could not start");

  // The public key: base64 of "untrusted comment: ...\n<base64 of Ed + key id + key>".
  const auto pub_file = from_base64(pubkey);
  if (!pub_file) return std::string("the update public key is not valid base64");
  const auto pub_lines = lines_of(*pub_file);
  if (pub_lines.size() < 2) return std::string("the update public key is malformed");
  const auto pub = from_base64(pub_lines[1]);
  // 42 bytes are the 2-byte marker, the 8-byte key id and the 32-byte Ed25519 key.
  if (!pub || pub->size() != 42 || pub->compare(0, 2, "Ed") != 0)
    return std::string("the update public key is malformed");

  std::string sig_text(signature);
  // The two forms cannot be confused: the raw text has a colon in its first line, which is not a
  // base64 character.
  if (sig_text.rfind(kUntrusted, 0) != 0) {
    const auto decoded = from_base64(sig_text);
    if (!decoded) return std::string("the update signature is malformed");
    sig_text = *decoded;
  }
  const auto sig_lines = lines_of(sig_text);
  if (sig_lines.size() < 4 || sig_lines[2].rfind(kTrusted, 0) != 0)
    return std::string("the update signature is malformed");
  const auto sig = from_base64(sig_lines[1]);
  const auto global = from_base64(sig_lines[3]);
  // The signature's 74 bytes are 2 of marker, 8 of key id and 64 of Ed25519 signature. The global
  // signature is the bare 64 bytes.
  if (!sig || sig->size() != 74 || !global || global->size() != crypto_sign_BYTES)
    return std::string("the update signature is malformed");
  const std::string algorithm = sig->substr(0, 2);
  if (algorithm != "ED" && algorithm != "Ed")
    return std::string("the update signature uses an unknown algorithm");
  // Equal ids prove nothing by themselves; this comparison gives a wrong key its own message
  // before the package is read.
  if (sig->compare(2, 8, *pub, 2, 8) != 0)
    return std::string("the update was signed with another key");

  const auto* key = reinterpret_cast<const unsigned char*>(pub->data() + 10);
  const auto* sig_bytes = reinterpret_cast<const unsigned char*>(sig->data() + 10);

  std::ifstream in(package, std::ios::binary);
  if (!in) return std::string("the update package could not be read");
  bool valid = false;
  if (algorithm == "ED") {
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
    std::array<char, 64 * 1024> buffer;
    // The last read comes up short and ends the loop, but gcount still delivers its bytes to the
    // hash. A package of 150000 bytes is hashed as 65536, 65536 and 18928.
    while (in) {
      in.read(buffer.data(), buffer.size());
      crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(buffer.data()),
                                static_cast<unsigned long long>(in.gcount()));
    }
    unsigned char digest[crypto_generichash_BYTES_MAX];
    crypto_generichash_final(&state, digest, sizeof digest);
    valid = crypto_sign_verify_detached(sig_bytes, digest, sizeof digest, key) == 0;
  } else {
    // The legacy form signs the package bytes themselves, not a hash, so the whole file has to be
    // in memory.
    std::stringstream whole;
    whole << in.rdbuf();
    const std::string bytes = whole.str();
    valid =
        crypto_sign_verify_detached(sig_bytes, reinterpret_cast<const unsigned char*>(bytes.data()),
                                    bytes.size(), key) == 0;
  }
  if (!valid) return std::string("the update package does not match its signature");

  // The trusted comment is signed together with the signature, so it cannot be swapped.
  std::string signed_comment = sig->substr(10, 64) + sig_lines[2].substr(kTrusted.size());
  if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(global->data()),
                                  reinterpret_cast<const unsigned char*>(signed_comment.data()),
                                  signed_comment.size(), key) != 0)
    return std::string("the update signature's trusted comment was altered");
  return std::nullopt;
}

}  // namespace quenzo::backup

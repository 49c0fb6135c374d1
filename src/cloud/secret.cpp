/*
 * Seals the API key into a prefixed base64 text and opens it again, using a secret key kept in a
 * separate per-user file. Sealing goes through read_or_create_key, which may write that file;
 * opening goes through read_key, which only reads it. Both wipe the secret key from their local
 * copy once libsodium has used it. The sealed bytes are laid out as nonce, then authentication tag
 * and ciphertext, and both directions rely on that order.
 */
#include "src/cloud/secret.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "src/config/app_config.h"
#include "src/core/atomic_file.h"
#include "src/data_root/app_folders.h"

namespace quenzo {
namespace {

using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

// sodium_init answers 1 when the library was already initialised, so only a negative value is a
// failure. The static runs it once and keeps a failure for the life of the process.
bool sodium_ready() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// Exactly the key's bytes, or nothing: a short or long file is never taken as a key.
std::optional<Key> read_key(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  Key key{};
  unsigned char extra = 0;
  // The second read must hit the end of the file: one extra byte makes the file too long and fails
  // the check.
  const bool ok = ::read(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) &&
                  ::read(fd, &extra, 1) == 0;
  ::close(fd);
  if (!ok) {
    sodium_memzero(key.data(), key.size());
    return std::nullopt;
  }
  return key;
}

// read_key gives nothing both for a missing file and for an unusable one, so the exists check
// below decides between creating a key and reporting damage.
std::variant<Key, std::string> read_or_create_key(const std::filesystem::path& file) {
  // Two sealing threads must not both create a key and keep different ones.
  static std::mutex creating;
  std::lock_guard lock(creating);
  if (auto key = read_key(file)) return *key;
  std::error_code ec;
  if (std::filesystem::exists(file, ec)) {
    // Replacing it would lose every key sealed under it; the user has to look at it.
    return std::string("the cloud key file is damaged: ") + file.string();
  }
  std::filesystem::create_directories(file.parent_path(), ec);
  Key key{};
  randombytes_buf(key.data(), key.size());
  // The key is returned only after it reached the disk; text sealed under an unsaved key could
  // never be opened again.
  if (auto error = create_file_exclusive(
          file, std::string_view(reinterpret_cast<const char*>(key.data()), key.size()))) {
    return "cannot create the cloud key file: " + *error;
  }
  return key;
}

}  // namespace

std::filesystem::path cloud_key_file() { return user_config_dir() / "cloud_key"; }

bool is_sealed_key(std::string_view stored) { return stored.starts_with(kSealedKeyPrefix); }

std::variant<std::string, std::string> seal_api_key(std::string_view clear,
                                                    const std::filesystem::path& key_file) {
  using Result = std::variant<std::string, std::string>;
  // Both alternatives are std::string, so the index is the only thing that tells them apart: 0 is
  // the sealed text, 1 the error.
  if (!sodium_ready()) return Result(std::in_place_index<1>, "libsodium could not start");
  auto key = read_or_create_key(key_file);
  if (auto* error = std::get_if<std::string>(&key)) return Result(std::in_place_index<1>, *error);
  Key& k = std::get<Key>(key);

  // For the 5 bytes of "k-123" this is 24 + 16 + 5 = 45 bytes.
  std::vector<unsigned char> sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES +
                                    clear.size());
  // A fresh random nonce for each call; reusing one under the same key would break secretbox's
  // secrecy. It travels in front of the box because opening needs it.
  randombytes_buf(sealed.data(), crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(sealed.data() + crypto_secretbox_NONCEBYTES,
                        reinterpret_cast<const unsigned char*>(clear.data()), clear.size(),
                        sealed.data(), k.data());
  sodium_memzero(k.data(), k.size());

  // The macro counts the terminating zero: 45 sealed bytes give 60 characters and a buffer of 61.
  // The resize below drops that zero so it does not end up in the stored text.
  std::string text(sodium_base64_ENCODED_LEN(sealed.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), sealed.data(), sealed.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  text.resize(std::strlen(text.c_str()));
  return Result(std::in_place_index<0>, std::string(kSealedKeyPrefix) + text);
}

std::optional<std::string> open_sealed_key(std::string_view sealed,
                                           const std::filesystem::path& key_file) {
  if (!is_sealed_key(sealed) || !sodium_ready()) return std::nullopt;
  const std::string_view text = sealed.substr(kSealedKeyPrefix.size());
  // Base64 decodes to fewer bytes than it has characters, so the text's length is always room
  // enough.
  std::vector<unsigned char> bytes(text.size());
  std::size_t length = 0;
  // With no end pointer given, libsodium also fails on trailing characters it cannot decode. The
  // length check keeps the subtraction for the clear text's size from wrapping below zero; exactly
  // nonce plus tag is valid and opens to an empty string.
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length,
                        nullptr, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      length < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) {
    return std::nullopt;
  }
  auto key = read_key(key_file);
  if (!key) return std::nullopt;
  std::string clear(length - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
  // The tag is verified before anything is decrypted, so another user's key or a changed byte
  // gives a nonzero result.
  const int rc = crypto_secretbox_open_easy(
      reinterpret_cast<unsigned char*>(clear.data()), bytes.data() + crypto_secretbox_NONCEBYTES,
      length - crypto_secretbox_NONCEBYTES, bytes.data(), key->data());
  // Wiped before the result is looked at, so the failing path clears the key too.
  sodium_memzero(key->data(), key->size());
  if (rc != 0) return std::nullopt;
  return clear;
}

}  // namespace quenzo

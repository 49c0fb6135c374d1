#include "server/core/ids.h"

#include <openssl/rand.h>
#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <stdexcept>

namespace qz {

namespace {
void fill_random(unsigned char* out, std::size_t n) {
  if (RAND_bytes(out, static_cast<int>(n)) != 1) throw std::runtime_error("no random source");
}
// One write may ask for a hundred ids (a sale's stock movements) and each call into the
// generator costs microseconds, so ids draw from a per-thread pool of its bytes. Every byte is
// used once; a forked child empties the pool it inherited, so it never repeats its parent's ids.
struct IdBytes {
  unsigned char bytes[1024];
  std::size_t next = sizeof bytes;
};
thread_local IdBytes t_id_bytes;

unsigned char id_byte() {
  IdBytes& pool = t_id_bytes;
  if (pool.next == sizeof pool.bytes) {
    static std::once_flag forget_on_fork;
    std::call_once(forget_on_fork, [] {
      pthread_atfork(nullptr, nullptr, [] { t_id_bytes.next = sizeof t_id_bytes.bytes; });
    });
    fill_random(pool.bytes, sizeof pool.bytes);
    pool.next = 0;
  }
  return pool.bytes[pool.next++];
}

void append_random_id(std::string& id, std::size_t length) {
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  while (length > 0) {
    unsigned char b = id_byte();
    // 252 = 7 * 36: rejecting the rest keeps every character equally likely.
    if (b >= 252) continue;
    id.push_back(kAlphabet[b % 36]);
    --length;
  }
}

}  // namespace

std::string random_id(std::size_t length) {
  std::string id;
  id.reserve(length);
  append_random_id(id, length);
  return id;
}

std::string time_ordered_id(std::chrono::system_clock::time_point at) {
  // Digits before letters, as in ASCII, so the text sorts as the number does.
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  constexpr std::int64_t k2020 = 1577836800;  // 2020-01-01T00:00:00Z
  auto now = std::chrono::duration_cast<std::chrono::seconds>(at.time_since_epoch()).count();
  // Six places count 69 years of seconds.
  std::int64_t seconds = std::max<std::int64_t>(0, now - k2020);
  std::string id(6, '0');
  for (int i = 5; i >= 0 && seconds > 0; --i, seconds /= 36) id[i] = kDigits[seconds % 36];
  append_random_id(id, 9);
  return id;
}

std::string to_hex(std::string_view raw) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(raw.size() * 2);
  for (unsigned char c : raw) {
    out.push_back(kHex[c >> 4]);
    out.push_back(kHex[c & 15]);
  }
  return out;
}

std::string random_hex(std::size_t bytes) {
  std::string raw(bytes, '\0');
  fill_random(reinterpret_cast<unsigned char*>(raw.data()), bytes);
  return to_hex(raw);
}

bool is_valid_record_id(const std::string& id) {
  if (id.empty() || id.size() > 100) return false;
  for (char c : id) {
    bool ok =
        (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '_';
    if (!ok) return false;
  }
  return true;
}

bool is_generated_id(const std::string& id) {
  if (id.size() != 15) return false;
  for (char c : id)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

}  // namespace qz

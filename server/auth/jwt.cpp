/*
 * Signs and checks compact tokens of the form head.body.signature, each part in unpadded
 * base64url. A caller typically reads the claims with peek_claims to choose a key, then passes the
 * same token to verify_token, which repeats those checks before trusting the signature and expiry.
 * Malformed text gives nullopt or false.
 */
#include "server/auth/jwt.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace qz::auth {

using nlohmann::json;

std::string hmac_sha256(const std::string& key, const std::string& data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
       reinterpret_cast<const unsigned char*>(data.data()), data.size(), out, &len);
  return std::string(reinterpret_cast<char*>(out), len);
}

std::string base64url(const std::string& raw) {
  // Four characters per started group of three bytes, plus one for the NUL that EVP_EncodeBlock
  // writes.
  std::string out(4 * ((raw.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(raw.data()),
                          static_cast<int>(raw.size()));
  out.resize(static_cast<std::size_t>(n));
  while (!out.empty() && out.back() == '=') out.pop_back();
  for (auto& c : out) {
    if (c == '+')
      c = '-';
    else if (c == '/')
      c = '_';
  }
  return out;
}

// Accepts only the unpadded URL alphabet: '+', '/' and '=' are refused.
std::optional<std::string> base64url_decode(const std::string& text) {
  std::string s = text;
  for (auto& c : s) {
    if (c == '-')
      c = '+';
    else if (c == '_')
      c = '/';
    else if (!std::isalnum(static_cast<unsigned char>(c)))
      return std::nullopt;
  }
  std::size_t pad = (4 - s.size() % 4) % 4;
  // A length of 4k+1 leaves six spare bits, too few for a byte, so no encoder produces it.
  if (pad == 3) return std::nullopt;
  s.append(pad, '=');
  std::string out(s.size() / 4 * 3 + 1, '\0');
  int n =
      EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                      reinterpret_cast<const unsigned char*>(s.data()), static_cast<int>(s.size()));
  if (n < 0) return std::nullopt;
  // EVP_DecodeBlock counts padding as decoded zero bytes. "Zm9vYg" gets two '=' and decodes to 6
  // bytes, of which 4 are real.
  out.resize(static_cast<std::size_t>(n) - pad);
  return out;
}

// Adds no expiry itself: claims without a numeric "exp" give a token that verify_token refuses.
std::string sign_token(const json& claims, const std::string& key) {
  std::string head = base64url(R"({"alg":"HS256","typ":"JWT"})");
  std::string body = base64url(claims.dump());
  std::string signing_input = head + "." + body;
  return signing_input + "." + base64url(hmac_sha256(key, signing_input));
}

namespace {
struct Parts {
  std::string head, body, sig;
};
std::optional<Parts> split(const std::string& token) {
  auto a = token.find('.');
  if (a == std::string::npos) return std::nullopt;
  auto b = token.find('.', a + 1);
  if (b == std::string::npos || token.find('.', b + 1) != std::string::npos) return std::nullopt;
  return Parts{token.substr(0, a), token.substr(a + 1, b - a - 1), token.substr(b + 1)};
}
}  // namespace

std::optional<json> peek_claims(const std::string& token) {
  auto parts = split(token);
  if (!parts) return std::nullopt;
  auto head = base64url_decode(parts->head);
  auto body = base64url_decode(parts->body);
  if (!head || !body) return std::nullopt;
  // With exceptions off, bad JSON yields a discarded value, which fails the is_object test.
  json h = json::parse(*head, nullptr, false);
  json c = json::parse(*body, nullptr, false);
  if (!h.is_object() || !c.is_object()) return std::nullopt;
  if (h.value("alg", "") != "HS256") return std::nullopt;
  return c;
}

bool verify_token(const std::string& token, const std::string& key, long long now) {
  auto parts = split(token);
  auto claims = peek_claims(token);
  if (!parts || !claims) return false;
  // The signature covers the encoded text as received, so the claims are never serialised again,
  // which could change their bytes.
  std::string expected = base64url(hmac_sha256(key, parts->head + "." + parts->body));
  // CRYPTO_memcmp needs equal lengths, and its running time does not tell where the first
  // difference lies.
  if (expected.size() != parts->sig.size() ||
      CRYPTO_memcmp(expected.data(), parts->sig.data(), expected.size()) != 0)
    return false;
  auto exp = claims->find("exp");
  return exp != claims->end() && exp->is_number() && exp->get<double>() > static_cast<double>(now);
}

}  // namespace qz::auth

// Random identifiers and secrets from OpenSSL's generator.
#pragma once

#include <string>
#include <string_view>

namespace qz {

// `length` characters of [a-z0-9], the alphabet of record ids.
std::string random_id(std::size_t length = 15);
std::string random_hex(std::size_t bytes);
// Lowercase hexadecimal spelling of raw bytes.
std::string to_hex(std::string_view raw);
bool is_valid_record_id(const std::string& id);
// Exactly what random_id() makes: 15 characters of [a-z0-9], the form of ids a page chooses.
bool is_generated_id(const std::string& id);

}  // namespace qz

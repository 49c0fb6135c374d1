// Random identifiers and secrets from OpenSSL's generator.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace qz {

// `length` characters of [a-z0-9], the alphabet of record ids.
std::string random_id(std::size_t length = 15);
// An id of the same form whose first six characters count the seconds since 2020, then nine
// random ones: ids made later sort after earlier ones, so rows the server writes by the dozen go
// to the end of the table's id index instead of to as many random pages of it.
std::string time_ordered_id(
    std::chrono::system_clock::time_point at = std::chrono::system_clock::now());
std::string random_hex(std::size_t bytes);
// Lowercase hexadecimal spelling of raw bytes.
std::string to_hex(std::string_view raw);
bool is_valid_record_id(const std::string& id);
// Exactly what random_id() makes: 15 characters of [a-z0-9], the form of ids a page chooses.
bool is_generated_id(const std::string& id);

}  // namespace qz

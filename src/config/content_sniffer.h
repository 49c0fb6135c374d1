#pragma once
// Guesses a served file's content type from its leading bytes, before the extension is asked.

#include <optional>
#include <string_view>

namespace quenzo::config {

// The type of a recognised format (images, fonts, audio, video, archives, documents, programs,
// HTML), or nothing.
std::optional<std::string_view> sniff_content_type(std::string_view body);

}  // namespace quenzo::config

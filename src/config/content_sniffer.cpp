/*
 * Matches a body against fixed byte patterns in stages, and the first stage to answer ends the
 * search. The signature table is tried first, then the brand of an ISO media file, the kind of a
 * RIFF container, the two-letter magics, and HTML last. The helpers read the body through one
 * bounds-checked comparison or check its length themselves, so short and empty bodies simply match
 * nothing. The answers are views of string literals, so they stay valid after the body is gone.
 */
#include "src/config/content_sniffer.h"

#include <array>
#include <cstddef>

namespace quenzo::config {

namespace {

using namespace std::string_view_literals;

// The bytes carry their own length because several patterns contain zero bytes. The sv suffix
// keeps those; built from a plain char pointer, "\x00\x00\x01\x00" would become an empty view,
// which matches every body.
struct Signature {
  std::size_t offset;
  std::string_view bytes;
  std::string_view type;
};

// First match wins, so longer signatures come before the shorter ones they extend.
constexpr std::array kSignatures{
    // images
    Signature{0, "\xFF\xD8\xFF"sv, "image/jpeg"},
    Signature{0, "\x89PNG\r\n\x1A\n"sv, "image/png"},
    Signature{0, "GIF87a"sv, "image/gif"},
    Signature{0, "GIF89a"sv, "image/gif"},
    Signature{0, "\x00\x00\x01\x00"sv, "image/vnd.microsoft.icon"},
    Signature{0, "II*\x00"sv, "image/tiff"},
    Signature{0, "MM\x00*"sv, "image/tiff"},
    Signature{0, "\xFF\x0A"sv, "image/jxl"},
    Signature{0, "\x00\x00\x00\x0CJXL \x0D\x0A\x87\x0A"sv, "image/jxl"},
    Signature{0, "8BPS"sv, "image/vnd.adobe.photoshop"},
    // fonts
    Signature{0, "wOF2\x00\x01\x00\x00"sv, "application/font-woff"},
    Signature{0, "wOFF\x00\x01\x00\x00"sv, "application/font-woff"},
    Signature{0, "\x00\x01\x00\x00\x00"sv, "application/font-sfnt"},
    Signature{0, "OTTO\x00"sv, "application/font-sfnt"},
    // audio and video
    Signature{0, "ID3"sv, "audio/mpeg"},
    Signature{0, "fLaC"sv, "audio/x-flac"},
    Signature{0, "OggS"sv, "audio/ogg"},
    Signature{0, "MThd"sv, "audio/midi"},
    Signature{0, "#!AMR"sv, "audio/amr"},
    Signature{0, "\x1A\x45\xDF\xA3"sv, "video/webm"},
    Signature{0, "FLV"sv, "video/x-flv"},
    Signature{0, "\x00\x00\x01\xBA"sv, "video/mpeg"},
    Signature{0, "\x00\x00\x01\xB3"sv, "video/mpeg"},
    // archives
    Signature{0, "PK\x03\x04"sv, "application/zip"},
    Signature{0, "PK\x05\x06"sv, "application/zip"},
    Signature{0, "\x1F\x8B\x08"sv, "application/gzip"},
    Signature{0, "BZh"sv, "application/x-bzip2"},
    Signature{0,
              "\xFD"
              "7zXZ\x00"sv,
              "application/x-xz"},
    Signature{0, "7z\xBC\xAF\x27\x1C"sv, "application/x-7z-compressed"},
    Signature{0, "Rar!\x1A\x07"sv, "application/vnd.rar"},
    Signature{0, "\x28\xB5\x2F\xFD"sv, "application/zstd"},
    Signature{257, "ustar"sv, "application/x-tar"},
    // documents
    Signature{0, "%PDF-"sv, "application/pdf"},
    Signature{0, "{\\rtf"sv, "application/rtf"},
    Signature{0, "%!PS"sv, "application/postscript"},
    // programs
    Signature{0,
              "\x7F"
              "ELF"sv,
              "application/x-executable"},
    Signature{0,
              "\x00"
              "asm"sv,
              "application/wasm"},
    Signature{0, "\xCA\xFE\xBA\xBE"sv, "application/java-vm"},
    Signature{0, "\xCF\xFA\xED\xFE"sv, "application/x-mach-binary"},
};

// Tags that mark a document as HTML when one of them opens it.
constexpr std::array kHtmlOpenings{
    "<!DOCTYPE HTML"sv,
    "<HTML"sv,
    "<HEAD"sv,
    "<SCRIPT"sv,
    "<IFRAME"sv,
    "<H1"sv,
    "<DIV"sv,
    "<FONT"sv,
    "<TABLE"sv,
    "<A"sv,
    "<STYLE"sv,
    "<TITLE"sv,
    "<B"sv,
    "<BODY"sv,
    "<BR"sv,
    "<P"sv,
    "<!--"sv,
};

// The size test must come first: substr throws when the offset lies past the end. For the tar
// entry, a body needs at least 257 + 5 = 262 bytes before it is compared at all.
bool has_at(std::string_view body, std::size_t offset, std::string_view bytes) {
  return body.size() >= offset + bytes.size() && body.substr(offset, bytes.size()) == bytes;
}

// Changes only a to z and ignores the locale, so bytes of 0x80 and above pass through as they are.
char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool is_html(std::string_view body) {
  // A body that is empty or all white space has no first character to test and is not HTML.
  std::size_t start = body.find_first_not_of("\t\n\f\r "sv);
  if (start == std::string_view::npos) return false;
  const std::string_view text = body.substr(start);
  for (std::string_view opening : kHtmlOpenings) {
    // Strictly longer, because the character after the tag name is read below. "<p" has the same
    // length as "<P" and is passed over.
    if (text.size() <= opening.size()) continue;
    bool same = true;
    // The openings are stored in upper case, so only the text is folded.
    for (std::size_t i = 0; i < opening.size() && same; ++i) {
      same = ascii_upper(text[i]) == opening[i];
    }
    const char next = text[opening.size()];
    // The next character decides whether the tag name has really ended: "<article>" matches "<A"
    // but goes on with "r", so the search continues with the other openings.
    if (same && (next == '>' || next == ' ')) return true;
  }
  return false;
}

// ISO base media files name their kind in the brand that follows "ftyp" at offset 4.
std::optional<std::string_view> sniff_iso_media(std::string_view body) {
  // The brand fills bytes 8 to 11, so 12 bytes are needed; has_at alone vouches only for the first
  // 8.
  if (!has_at(body, 4, "ftyp"sv) || body.size() < 12) return std::nullopt;
  const std::string_view brand = body.substr(8, 4);
  if (brand == "avif"sv || brand == "avis"sv) return "image/avif"sv;
  if (brand == "heic"sv || brand == "heix"sv || brand == "mif1"sv) return "image/heif"sv;
  if (brand == "M4A "sv) return "audio/mp4"sv;
  if (brand == "qt  "sv) return "video/quicktime"sv;
  // Three characters are compared, so "3gp4" and "3gp5" both count.
  if (brand.substr(0, 3) == "3gp"sv) return "video/3gpp"sv;
  // Other brands, such as "isom", are answered as MP4 instead of being left unrecognised.
  return "video/mp4"sv;
}

// RIFF containers name their kind at offset 8.
std::optional<std::string_view> sniff_riff(std::string_view body) {
  if (!has_at(body, 0, "RIFF"sv) || body.size() < 12) return std::nullopt;
  const std::string_view kind = body.substr(8, 4);
  if (kind == "WEBP"sv) return "image/webp"sv;
  if (kind == "WAVE"sv) return "audio/x-wav"sv;
  if (kind == "AVI "sv) return "video/x-msvideo"sv;
  // An unlisted kind gives no answer here, and the caller goes on to its later checks.
  return std::nullopt;
}

// Two-letter magics need more of their header to hold before a text could be mistaken for them.
std::optional<std::string_view> sniff_short_magic(std::string_view body) {
  // "BM" may well start a plain text, so bytes 6 to 9, the reserved fields of a bitmap header,
  // must also be zero.
  if (has_at(body, 0, "BM"sv) && body.size() >= 26 && has_at(body, 6, "\0\0\0\0"sv)) {
    return "image/bmp"sv;
  }
  // 64 bytes is the size of the DOS header that opens such a program.
  if (has_at(body, 0, "MZ"sv) && body.size() >= 64) {
    return "application/vnd.microsoft.portable-executable"sv;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string_view> sniff_content_type(std::string_view body) {
  // Scans in table order, so an entry's position matters wherever two signatures can match the
  // same body.
  for (const Signature& signature : kSignatures) {
    if (has_at(body, signature.offset, signature.bytes)) return signature.type;
  }
  if (auto type = sniff_iso_media(body)) return type;
  if (auto type = sniff_riff(body)) return type;
  if (auto type = sniff_short_magic(body)) return type;
  if (is_html(body)) return "text/html"sv;
  // No answer leaves the choice to the caller, which can fall back on the extension.
  return std::nullopt;
}

}  // namespace quenzo::config

/*
 * Turns a size spec and the bytes of a stored image into an encoded thumbnail. parse_thumb_size
 * yields the size that make_thumb takes; make_thumb then decodes to RGBA, scales the whole
 * picture, cuts a window out of it when cropping, and encodes the result in memory. Bad input and
 * failed steps come back as nullopt, not as exceptions.
 */
#include "server/api/thumbs.h"

#include <stb/stb_image.h>
#include <stb/stb_image_resize.h>
#include <stb/stb_image_write.h>

#include <cmath>
#include <memory>
#include <regex>
#include <vector>

namespace qz::api {

namespace {
// Refuse to decode images whose pixels alone would take hundreds of megabytes.
constexpr long long kMaxPixels = 40'000'000;
constexpr int kMaxThumbSide = 2000;

void append(void* ctx, void* data, int size) {
  static_cast<std::string*>(ctx)->append(static_cast<const char*>(data),
                                         static_cast<std::size_t>(size));
}
}  // namespace

// The pattern caps each side at four digits, so stoi cannot overflow. One side may be 0, meaning
// it follows from the aspect ratio, but "0x0" is refused.
std::optional<ThumbSize> parse_thumb_size(const std::string& spec) {
  static const std::regex form(R"(^(\d{1,4})x(\d{1,4})([tbf]?)$)");
  std::smatch m;
  if (!std::regex_match(spec, m, form)) return std::nullopt;
  ThumbSize t{std::stoi(m[1]), std::stoi(m[2]), m[3].length() ? m[3].str()[0] : char(0)};
  if ((t.width == 0 && t.height == 0) || t.width > kMaxThumbSide || t.height > kMaxThumbSide)
    return std::nullopt;
  return t;
}

std::optional<std::string> make_thumb(const std::string& image, const ThumbSize& size, bool jpeg) {
  const auto* bytes = reinterpret_cast<const stbi_uc*>(image.data());
  int len = static_cast<int>(image.size());
  int w = 0, h = 0, channels = 0;
  // Reads only the header, so an oversized picture is turned away before its pixels are allocated.
  if (!stbi_info_from_memory(bytes, len, &w, &h, &channels) || w <= 0 || h <= 0 ||
      static_cast<long long>(w) * h > kMaxPixels)
    return std::nullopt;
  std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
      stbi_load_from_memory(bytes, len, &w, &h, &channels, 4), stbi_image_free);
  if (!pixels) return std::nullopt;

  double sx = size.width ? static_cast<double>(size.width) / w : 0;
  double sy = size.height ? static_cast<double>(size.height) / h : 0;
  bool crop = size.width && size.height && size.mode != 'f';
  // Cropping takes the larger scale so both sides are covered, fitting the smaller. A 400x200
  // image at "100x100" scales by 0.5 to 200x100 and is then cut; at "100x100f" it scales by 0.25
  // to 100x50.
  double scale = !size.width ? sy : !size.height ? sx : crop ? std::max(sx, sy) : std::min(sx, sy);
  int rw = std::max(1, static_cast<int>(std::lround(w * scale)));
  int rh = std::max(1, static_cast<int>(std::lround(h * scale)));
  std::vector<stbi_uc> resized(static_cast<std::size_t>(rw) * rh * 4);
  if (!stbir_resize_uint8(pixels.get(), w, h, 0, resized.data(), rw, rh, 0, 4)) return std::nullopt;

  int ow = rw, oh = rh, ox = 0, oy = 0;
  if (crop) {
    // The window never exceeds the resized picture, which keeps the row copy below inside its
    // buffer.
    ow = std::min(size.width, rw);
    oh = std::min(size.height, rh);
    ox = (rw - ow) / 2;
    oy = size.mode == 't' ? 0 : size.mode == 'b' ? rh - oh : (rh - oh) / 2;
  }
  std::vector<stbi_uc> out(static_cast<std::size_t>(ow) * oh * 4);
  for (int y = 0; y < oh; ++y)
    std::copy_n(&resized[(static_cast<std::size_t>(y + oy) * rw + ox) * 4],
                static_cast<std::size_t>(ow) * 4, &out[static_cast<std::size_t>(y) * ow * 4]);

  std::string encoded;
  int ok = jpeg ? stbi_write_jpg_to_func(append, &encoded, ow, oh, 4, out.data(), 85)
                : stbi_write_png_to_func(append, &encoded, ow, oh, 4, out.data(), ow * 4);
  if (!ok) return std::nullopt;
  return encoded;
}

}  // namespace qz::api

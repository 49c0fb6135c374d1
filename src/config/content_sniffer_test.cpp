/*
 * Runs sniff_content_type over a table of small bodies, each paired with the type it must give or
 * with null when nothing may be recognised. The bodies hold just enough bytes to reach the check
 * they are meant for.
 */
#include "src/config/content_sniffer.h"

#include <gtest/gtest.h>

#include <string>

namespace quenzo::config {
namespace {

using namespace std::string_literals;

TEST(ContentSniffer, KnowsCommonSignatures) {
  struct Case {
    // A std::string, since many bodies contain zero bytes; the s suffix on those literals keeps
    // what follows the first zero.
    std::string body;
    const char* type;  // null: nothing recognised
  };
  // Some literals are split because a hex escape takes in every hex digit after it: "\x1C"
  // directly followed by "ftyp" would swallow the "f". The bitmap body adds up to 2 + 4 + 4 + 16 =
  // 26 bytes, exactly the least that is accepted.
  const Case cases[] = {
      {"\xFF\xD8\xFF\xE0\x00\x10JFIF"s, "image/jpeg"},
      {"\x89PNG\r\n\x1A\n\x00\x00"s, "image/png"},
      {"\x00\x00\x01\x00\x01\x00"s, "image/vnd.microsoft.icon"},
      {"GIF89a\x01\x00"s, "image/gif"},
      {"RIFF\x10\x00\x00\x00WEBPVP8 "s, "image/webp"},
      {"RIFF\x10\x00\x00\x00WAVEfmt "s, "audio/x-wav"},
      {"\x00\x00\x00\x1C"
       "ftypavif"s,
       "image/avif"},
      {"\x00\x00\x00\x1C"
       "ftypisom"s,
       "video/mp4"},
      {"wOF2\x00\x01\x00\x00\x00\x01"s, "application/font-woff"},
      {"wOFF\x00\x01\x00\x00\x00\x01"s, "application/font-woff"},
      {"%PDF-1.7\n"s, "application/pdf"},
      {"PK\x03\x04\x14\x00"s, "application/zip"},
      {"\x1F\x8B\x08\x00"s, "application/gzip"},
      {"\x7F"
       "ELF\x02\x01"s,
       "application/x-executable"},
      {"\x00"
       "asm\x01\x00\x00\x00"s,
       "application/wasm"},
      {"ID3\x04\x00"s, "audio/mpeg"},
      {"OggS\x00\x02"s, "audio/ogg"},
      {"BM"s + std::string(4, 'x') + std::string(4, '\0') + std::string(16, 'x'), "image/bmp"},
      // HTML: letter case ignored, leading white space skipped, then ">" or a space
      {"<!DOCTYPE html><html>", "text/html"},
      {"<!doctype html>", "text/html"},
      {" \t\r\n\f<html lang=\"en\">", "text/html"},
      {"<HEAD>", "text/html"},
      {"<script src=x>", "text/html"},
      {"<p>hi</p>", "text/html"},
      {"<b>bold", "text/html"},
      {"<!-- note -->", "text/html"},
      {"<br>", "text/html"},
      {"<a href=x>", "text/html"},
      {"<htmlx>", nullptr},
      {"<p", nullptr},
      {"<article>", nullptr},
      {"<svg xmlns=\"http://www.w3.org/2000/svg\">", nullptr},
      {"BMx", nullptr},  // too short for a bitmap header: a text file
      {"body { color: red }", nullptr},
      {"import{a as b}from\"./x.js\";", nullptr},
      {"", nullptr},
      {"   ", nullptr},
  };
  for (const auto& c : cases) {
    auto type = sniff_content_type(c.body);
    // Null is handled apart because it must not be compared as text.
    if (c.type == nullptr) {
      EXPECT_FALSE(type.has_value()) << c.body;
    } else {
      EXPECT_EQ(type.value_or("(nothing)"), c.type) << c.body;
    }
  }
}

}  // namespace
}  // namespace quenzo::config

/*
 * Exercises the upload helpers on values in memory, with no store or server. parse_body turns
 * request bytes into values and files, stored_file_name turns a client's name into the one kept on
 * disk, and the thumb functions read a size and turn down bytes that are no image. The multipart
 * helper serves the body tests, whose text has to use the same boundary, XyZ.
 */
#include "server/api/context.h"

#include <gtest/gtest.h>

#include "server/api/files.h"
#include "server/api/thumbs.h"

namespace qz::api {
namespace {

Request multipart(const std::string& body) {
  Request r;
  r.headers["content-type"] = "multipart/form-data; boundary=XyZ";
  r.body = body;
  return r;
}

TEST(ParseBody, ReadsMultipartTextPartsFilesAndTheJsonPayload) {
  std::string body =
      "--XyZ\r\nContent-Disposition: form-data; name=\"title\"\r\n\r\nHello\r\n"
      "--XyZ\r\nContent-Disposition: form-data; name=\"tags\"\r\n\r\na\r\n"
      "--XyZ\r\nContent-Disposition: form-data; name=\"tags\"\r\n\r\nb\r\n"
      "--XyZ\r\nContent-Disposition: form-data; name=\"@jsonPayload\"\r\n\r\n{\"count\":3}\r\n"
      "--XyZ\r\nContent-Disposition: form-data; name=\"logo\"; filename=\"a \\\"b\\\".png\"\r\n"
      "Content-Type: image/png\r\n\r\n\x89PNG\r\n\r\n"
      "--XyZ--\r\n";
  Body b = parse_body(multipart(body));
  EXPECT_EQ(b.values["title"], "Hello");
  EXPECT_EQ(b.values["tags"], json({"a", "b"}));
  EXPECT_EQ(b.values["count"], 3);
  ASSERT_EQ(b.files.size(), 1u);
  EXPECT_EQ(b.files[0].field, "logo");
  EXPECT_EQ(b.files[0].filename, "a \"b\".png");
  // Only the last CRLF before the closing delimiter belongs to the framing; the one ahead of it is
  // file data and has to survive.
  EXPECT_EQ(b.files[0].data, "\x89PNG\r\n");
}

TEST(ParseBody, RefusesMalformedBodies) {
  for (const char* body :
       {"no boundary here",
        "--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nunterminated"}) {
    EXPECT_THROW(parse_body(multipart(body)), ApiError) << body;
  }
  Request json_req;
  json_req.headers["content-type"] = "application/json";
  // The last two are valid JSON but not objects, and a body has to be an object of named values.
  for (const char* body : {"{", "[1,2]", "\"text\""}) {
    json_req.body = body;
    EXPECT_THROW(parse_body(json_req), ApiError) << body;
  }
}

TEST(StoredFileName, SanitisesAndSuffixes) {
  struct Case {
    const char* original;
    const char* prefix;
    const char* ext;
  } cases[] = {{"Logo Image.PNG", "logo_image_", ".png"},
               {"../../etc/passwd", "passwd_", ""},
               {"..\\evil.exe", "evil_", ".exe"},
               {"", "file_", ""},
               {".hidden", "_hidden_", ""}};
  for (const auto& c : cases) {
    std::string name = stored_file_name(c.original);
    // The stored name has a random part in the middle, so only its start and end can be compared.
    EXPECT_EQ(name.rfind(c.prefix, 0), 0u) << c.original << " -> " << name;
    EXPECT_TRUE(name.ends_with(c.ext)) << name;
    EXPECT_EQ(name.find('/'), std::string::npos);
    EXPECT_EQ(name.find(".."), std::string::npos);
  }
}

TEST(ThumbSize, ParsesTheOfferedForms) {
  EXPECT_EQ(parse_thumb_size("100x50")->mode, 0);
  EXPECT_EQ(parse_thumb_size("100x50t")->mode, 't');
  // One side may be 0, as here, but 0x0 is refused below.
  EXPECT_EQ(parse_thumb_size("0x50")->width, 0);
  for (const char* bad : {"", "0x0", "100", "100x", "x100", "100x100z", "99999x1", "-1x5"})
    EXPECT_FALSE(parse_thumb_size(bad)) << bad;
  EXPECT_FALSE(make_thumb("not an image", *parse_thumb_size("10x10"), false));
}

}  // namespace
}  // namespace qz::api

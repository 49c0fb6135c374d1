/*
 * Checks file fields from upload to download through the API, plus the recognition of pictures by
 * their bytes. The first test creates a collection, posts a record with a file, fetches it by its
 * stored name and looks for it on disk. The form helper writes the multipart body with boundary B,
 * which the content type passed to each POST has to repeat.
 */
#include "server/api/files.h"

#include "server/api/api_test_support.h"

namespace qz::api {
namespace {

std::string form(const std::string& text_field, const std::string& value,
                 const std::string& file_field, const std::string& filename,
                 const std::string& data) {
  return "--B\r\nContent-Disposition: form-data; name=\"" + text_field + "\"\r\n\r\n" + value +
         "\r\n--B\r\nContent-Disposition: form-data; name=\"" + file_field + "\"; filename=\"" +
         filename + "\"\r\nContent-Type: text/plain\r\n\r\n" + data + "\r\n--B--\r\n";
}

TEST(Files, ServesOnlyNamesTheRecordHolds) {
  testing::ApiHarness api;
  // maxSize 10 serves both uploads below: "hello" has 5 bytes and passes, "more than ten bytes"
  // has 19 and is refused.
  api.create_collection({{"name", "docs"},
                         {"createRule", ""},
                         {"viewRule", ""},
                         {"fields",
                          {{{"name", "title"}, {"type", "text"}},
                           {{"name", "doc"}, {"type", "file"}, {"maxSize", 10}}}}});
  auto made = api.call("POST", "/api/collections/docs/records",
                       form("title", "T", "doc", "../notes.txt", "hello"), "", true,
                       "multipart/form-data; boundary=B");
  ASSERT_EQ(made.status, 200) << made.body;
  json rec = json::parse(made.body);
  std::string name = rec["doc"];
  // The client sent "../notes.txt"; the directory part is dropped and a random part follows
  // "notes_".
  EXPECT_EQ(name.rfind("notes_", 0), 0u);
  std::string base = "/api/files/docs/" + rec["id"].get<std::string>() + "/";
  auto served = api.call("GET", base + name);
  EXPECT_EQ(served.status, 200);
  EXPECT_EQ(served.body, "hello");
  // No file field of the record holds these names, so they answer 404 whether or not such a file
  // exists.
  for (const char* bad : {"..%2F..%2Fdata.db", "data.db", "%2E%2E%2F.token_secret"})
    EXPECT_EQ(api.call("GET", base + bad).status, 404) << bad;
  EXPECT_TRUE(
      std::filesystem::exists(api.store().storage_dir() / rec["collectionId"].get<std::string>() /
                              rec["id"].get<std::string>() / name));

  auto too_big = api.call("POST", "/api/collections/docs/records",
                          form("title", "T", "doc", "a.txt", "more than ten bytes"), "", true,
                          "multipart/form-data; boundary=B");
  EXPECT_EQ(too_big.status, 400);
  EXPECT_TRUE(json::parse(too_big.body)["data"].contains("doc"));
}

TEST(Files, TellsPicturesByTheirFirstBytes) {
  using namespace std::string_literals;
  // The s suffix keeps the embedded zero bytes. A plain literal would end at the first one,
  // cutting the WEBP case to 5 bytes and losing the tag at offset 8.
  const std::pair<std::string, std::string> cases[] = {
      {"\xFF\xD8\xFF\xE0rest"s, "image/jpeg"},
      {"\x89PNG\r\n\x1A\n\0\0"s, "image/png"},
      {"RIFF\x10\0\0\0WEBPVP8 "s, "image/webp"},
      {"RIFF\x10\0\0\0WAVEfmt "s, ""},
      {"\x89PNG\r\n\r\n"s, ""},
      {"<svg xmlns=\"http://www.w3.org/2000/svg\"/>"s, ""},
      {"\xFF\xD8"s, ""},
      {""s, ""},
  };
  for (const auto& [data, type] : cases) EXPECT_EQ(picture_type_of(data), type) << data;
}

}  // namespace
}  // namespace qz::api

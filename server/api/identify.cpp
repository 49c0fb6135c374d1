// Lets the host prove that this server holds its data folder before it sends the superuser
// password: only a process that can read the folder's identity key answers the challenge.
#include "server/api/context.h"
#include "server/auth/jwt.h"
#include "server/core/ids.h"

namespace qz::api {

namespace {

std::string unhex(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i + 1 < text.size(); i += 2)
    out.push_back(static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16)));
  return out;
}
}  // namespace

void add_identify_routes(http::Router& r, db::Store& store) {
  // The key is the 32 bytes the file's hex spells.
  std::string key = unhex(store.identity_key());
  r.add("POST", "/api/quenzo/identify", [key](Request& req) -> boost::asio::awaitable<Response> {
    Body body = parse_body(req);
    auto it = body.values.find("challenge");
    if (it == body.values.end() || !it->is_string() || it->get<std::string>().size() < 16 ||
        it->get<std::string>().size() > 256)
      throw bad_request(
          "Invalid challenge.",
          {{"challenge", field_error("validation_length_out_of_range",
                                     "A challenge of 16 to 256 characters is required.")}});
    co_return Response::json(200,
                             {{"proof", to_hex(auth::hmac_sha256(key, it->get<std::string>()))}});
  });
}

}  // namespace qz::api

/*
 * Signs a member or superuser in by email and password and answers a token with the record. A
 * request passes the collection checks, then the blank checks, then the attempt limiter, and only
 * after these the lookup and the slow password comparison. An unknown email, a wrong password and
 * an inactive account end in the same failure branch, so they count and read alike. The limiter is
 * shared by all requests of the process.
 */
#include "server/api/context.h"
#include "server/auth/attempt_limiter.h"
#include "server/auth/password.h"

namespace qz::api {

namespace asio = boost::asio;

namespace {
// Spent on unknown identities too, so timing does not tell which accounts exist.
const std::string& dummy_hash() {
  // Hashed once, on first use. The initialisation of a local static is thread-safe, which the pool
  // threads running this handler rely on.
  static const std::string hash = auth::hash_password("not-a-real-password");
  return hash;
}

// Per identity: five free tries, then a lock-out from 30 s doubling up to 15 minutes.
auth::AttemptLimiter& sign_in_limiter() {
  static auth::AttemptLimiter limiter(5, std::chrono::seconds(30), std::chrono::minutes(15));
  return limiter;
}

std::string limiter_key(const std::string& collection, std::string identity) {
  for (auto& ch : identity) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return collection + "/" + identity;
}

ApiError too_many_attempts(long long seconds) {
  return ApiError(429, "Too many failed sign-in attempts. Try again later.",
                  {{"error", "locked"}, {"retryAfterSeconds", seconds}});
}
}  // namespace

void add_auth_with_password_routes(http::Router& r, db::Store& store) {
  r.add(
      "POST", "/api/collections/{collection}/auth-with-password",
      [&store](Request& req) -> asio::awaitable<Response> {
        auto s = store.schema();
        const auto& c = collection_param(*s, req);
        if (!c.is_auth()) throw not_found();
        // The host signs in as superuser over 127.0.0.1; nobody else needs to.
        if (c.name == schema::kSuperusers && !req.from_loopback) throw not_found();
        Body body = parse_body(req);
        std::string identity = body.values.value("identity", "");
        std::string password = body.values.value("password", "");
        json errors = json::object();
        if (identity.empty())
          errors["identity"] = field_error("validation_required", "Cannot be blank.");
        if (password.empty())
          errors["password"] = field_error("validation_required", "Cannot be blank.");
        if (!errors.empty())
          throw bad_request("An error occurred while validating the submitted data.", errors);

        std::string key = limiter_key(c.id, identity);
        // Asked before the lookup and the hash, so a locked identity costs neither. Zero means not
        // locked; any other value goes out as the seconds to wait.
        if (long long left = sign_in_limiter().locked_for(key)) throw too_many_attempts(left);
        auto& conn = store.reader();
        auto st = conn.prepare("SELECT * FROM " + db::quote_identifier(c.name) +
                               " WHERE email = ? COLLATE NOCASE LIMIT 1");
        st.bind(1, identity);
        std::optional<json> record;
        if (st.step()) record = records::row_to_json(c, st);
        // Without a record the password is compared with the dummy hash, so `ok` alone never
        // proves a sign-in; the test below needs `record` as well.
        bool ok =
            auth::verify_password(password, record ? record->value("password", "") : dummy_hash());
        // An inactive member is refused like a wrong password: the answer tells nothing more.
        if (record && ok && !records::sign_in_allowed(c, *record)) ok = false;
        if (!record || !ok) {
          // The failure that brings on a lock already answers 429; one that does not answers 400.
          if (long long lock = sign_in_limiter().failed(key)) throw too_many_attempts(lock);
          throw bad_request("Failed to authenticate.");
        }
        sign_in_limiter().succeeded(key);
        records::Requester who;
        who.auth = *record;
        json out = records::public_record(c, *record, who);
        co_return Response::json(200, {{"token", issue_token(store, c, *record)},
                                       {"record", present(conn, *s, c, out, who, req)}});
      },
      http::Runs::OnPool);  // bcrypt
}

}  // namespace qz::api

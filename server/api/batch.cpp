// POST /api/batch: record creates, updates, upserts and deletes in one write transaction. Any
// failing request rolls back all of them (and publishes nothing); answers come in order.
#include "server/api/context.h"

namespace qz::api {

namespace asio = boost::asio;

namespace {

// Both limits are checked before the write job is queued, so an oversized batch does not hold up
// other writers.
constexpr std::size_t kMaxRequests = 50;
constexpr std::size_t kMaxBodyBytes = 4 * 1024 * 1024;

// The router never sees these inner requests, so read_requests fills in the path parameters that a
// route match would have set.
struct SubRequest {
  Request req;  // method, path, query, headers and params as a standalone request would have
  json body;
};

// The failure is keyed by the request's position as text: if the third request fails, the answer
// holds {"requests": {"2": {...}}} with that request's own error under "response".
ApiError batch_failed(std::size_t index, const json& response) {
  json failure = {{"code", "batch_request_failed"},
                  {"message", "Batch request failed."},
                  {"response", response}};
  json requests = json::object();
  requests[std::to_string(index)] = failure;
  return ApiError(400, "Batch transaction failed.", {{"requests", requests}});
}

// Throws 400 for anything that is not a record write of the records API.
std::vector<SubRequest> read_requests(const Request& batch, const json& values) {
  if (!values.is_object() || !values.contains("requests") || !values["requests"].is_array())
    throw bad_request("Failed to read the batch request data.",
                      {{"requests", field_error("validation_required", "Missing requests.")}});
  const json& list = values["requests"];
  // An empty list and one of 51 requests are both refused.
  if (list.empty() || list.size() > kMaxRequests)
    throw bad_request("Failed to read the batch request data.",
                      {{"requests", field_error("validation_length_out_of_range",
                                                "Between 1 and " + std::to_string(kMaxRequests) +
                                                    " requests are allowed.")}});
  std::vector<SubRequest> out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const json& item = list[i];
    SubRequest sub;
    // Each request starts with the batch's headers and client address; its own headers are then
    // laid over them.
    sub.req.headers = batch.headers;
    sub.req.client_ip = batch.client_ip;
    sub.req.from_loopback = batch.from_loopback;
    if (item.is_object() && item.contains("headers") && item["headers"].is_object())
      for (const auto& [k, v] : item["headers"].items()) {
        // Lower-cased before the comparison below, so "Authorization" in any spelling is caught
        // and cannot replace the batch's sign-in.
        std::string key = k;
        for (auto& ch : key) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        // The batch's own sign-in speaks for every request in it.
        if (key != "authorization" && v.is_string()) sub.req.headers[key] = v.get<std::string>();
      }
    // An item that is not an object gets an empty method and url, so the `allowed` check refuses
    // it.
    std::string method = item.is_object() ? item.value("method", "") : "";
    std::string url = item.is_object() ? item.value("url", "") : "";
    for (auto& ch : method) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    auto q = url.find('?');
    sub.req.method = method;
    sub.req.path = url.substr(0, q);
    if (q != std::string::npos) sub.req.query = http::parse_query(url.substr(q + 1));
    auto seg = http::split_path(sub.req.path);
    // "/api/collections/tasks/records/abc" has five segments and so takes only PATCH or DELETE;
    // without the id it has four and takes only POST or PUT.
    bool records_url = (seg.size() == 4 || seg.size() == 5) && seg[0] == "api" &&
                       seg[1] == "collections" && seg[3] == "records";
    bool with_id = seg.size() == 5;
    bool allowed = records_url && (((method == "POST" || method == "PUT") && !with_id) ||
                                   ((method == "PATCH" || method == "DELETE") && with_id));
    if (!allowed)
      throw batch_failed(i, ApiError(400,
                                     "Only record create, update, upsert and delete "
                                     "requests are allowed in a batch.")
                                .body());
    // Decoded only after the split, so an encoded slash stays inside its segment and cannot change
    // the count above.
    sub.req.params["collection"] = http::percent_decode(seg[2], false);
    if (with_id) sub.req.params["id"] = http::percent_decode(seg[4], false);
    // The item is known to be an object by now, as anything else was refused above. A missing or
    // null body counts as an empty one.
    sub.body = item.contains("body") && !item["body"].is_null() ? item["body"] : json::object();
    if (!sub.body.is_object())
      throw batch_failed(
          i, bad_request("Failed to load the submitted data due to invalid formatting.").body());
    out.push_back(std::move(sub));
  }
  return out;
}

// Carries out one request on the batch's open transaction and returns its status and body. The
// requester is built anew each time, because headers, query and body differ between requests even
// though the sign-in is the same.
json run_one(db::WriteContext& ctx, db::Store& store, const schema::Schema& s,
             const SubRequest& sub) {
  const auto& c = collection_param(s, sub.req);
  auto who = requester(store, sub.req, sub.body);
  const std::string& method = sub.req.method;
  if (method == "DELETE") {
    records::delete_record(ctx, store, s, c, sub.req.params.at("id"), who);
    return {{"status", 204}, {"body", nullptr}};
  }
  records::WriteResult result;
  // Matters for PUT only: an id that exists turns the upsert into an update, while an unknown or
  // missing id falls through to a create. The lookup uses the write connection, so it also finds a
  // record created earlier in the same batch.
  std::string id = sub.body.contains("id") && sub.body["id"].is_string() ? sub.body["id"] : "";
  if (method == "PATCH")
    result = records::update_record(ctx, store, s, c, sub.req.params.at("id"), sub.body, who);
  else if (method == "PUT" && !id.empty() && records::find_record(ctx.conn, c, id)) {
    json values = sub.body;
    // The id has already picked the record, so it is not passed on as a value to change.
    values.erase("id");
    result = records::update_record(ctx, store, s, c, id, values, who);
  } else
    result = records::create_record(ctx, store, s, c, sub.body, who);
  json out = records::public_record(c, result.record, who);
  return {{"status", 200}, {"body", present(ctx.conn, s, c, out, who, sub.req)}};
}

Response run_batch(db::WriteContext& ctx, db::Store& store, const std::vector<SubRequest>& subs) {
  // One schema snapshot serves the whole batch and keeps alive the collection references taken
  // from it.
  auto s = store.schema();
  json answers = json::array();
  for (std::size_t i = 0; i < subs.size(); ++i) {
    try {
      answers.push_back(run_one(ctx, store, *s, subs[i]));
    } catch (const ApiError& e) {
      // Wraps the error with its position and throws on, so it leaves the write job and the
      // transaction is rolled back. Returning a response here would commit the requests before it.
      throw batch_failed(i, e.body());
    }
  }
  return Response::json(200, answers);
}

// Size is checked before parsing, so an oversized body costs no parsing work.
std::vector<SubRequest> prepare(const Request& req) {
  if (req.body.size() > kMaxBodyBytes) throw ApiError(413, "The batch request is too large.");
  Body body = parse_body(req);
  if (!body.files.empty()) throw bad_request("Files cannot be uploaded in a batch request.");
  return read_requests(req, body.values);
}

}  // namespace

void add_batch_routes(http::Router& r, db::Store& store) {
  r.add("POST", "/api/batch", [&store](Request& req) -> asio::awaitable<Response> {
    std::vector<SubRequest> subs = prepare(req);
    // The job takes its own copy of the requests and does not depend on this coroutine's locals.
    auto job = [&store, subs](db::WriteContext& ctx) { return run_batch(ctx, store, subs); };
    co_return co_await run_write(store.writer(), std::move(job));
  });
}

}  // namespace qz::api

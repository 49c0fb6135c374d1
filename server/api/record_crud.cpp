/*
 * Serves list, view, create, update and delete for the records of any collection. Reads run on the
 * store's reader; changes are packed into a job for the single writer, so uploads, record change
 * and answer work in one write context. The handlers decide no access themselves: they work out
 * the caller as `who` and pass it to the records calls, which refuse by throwing. Each handler
 * holds the schema snapshot `s` to its end, because `c` refers into it.
 */
#include "server/api/context.h"
#include "server/api/files.h"
#include "server/records/found_record.h"

namespace qz::api {

namespace asio = boost::asio;

namespace {

// Never fails the request: an empty, non-numeric or overflowing value gives the fallback. `stoi`
// stops at the first character that does not fit, so "12abc" gives 12, and "-3" passes as -3;
// limits are left to the list call.
int int_param(const Request& req, const std::string& key, int fallback) {
  std::string v = req.query_value(key);
  if (v.empty()) return fallback;
  try {
    return std::stoi(v);
  } catch (...) {
    return fallback;
  }
}

// Case counts: "TRUE" is false here.
bool truthy(const std::string& v) { return v == "1" || v == "true" || v == "t"; }

}  // namespace

void add_record_routes(http::Router& r, db::Store& store) {
  r.add("GET", "/api/collections/{collection}/records",
        [&store](Request& req) -> asio::awaitable<Response> {
          auto s = store.schema();
          const auto& c = collection_param(*s, req);
          auto who = requester(store, req, json::object());
          records::ListParams p;
          p.page = int_param(req, "page", 1);
          p.per_page = int_param(req, "perPage", 30);
          p.sort = req.query_value("sort");
          p.filter = req.query_value("filter");
          p.skip_total = truthy(req.query_value("skipTotal"));
          auto& conn = store.reader();
          std::string expand = req.query_value("expand"), fields = req.query_value("fields");
          // With nothing to expand or pick, the items need no further work, so the list is taken
          // as finished JSON text and no tree is built.
          if (expand.empty() && fields.empty())
            co_return Response{200,
                               records::list_records_json(conn, *s, c, p, who),
                               "application/json",
                               {},
                               nullptr};
          json result = records::list_records(conn, *s, c, p, who);
          // These pointers go into the result's own array, so the expansion changes the items in
          // place. The array must not grow or shrink while they are in use.
          std::vector<json*> items;
          for (auto& item : result["items"]) items.push_back(&item);
          records::expand_records(conn, *s, c, items, expand, who);
          // Picking comes after the expansion, so that it works on the expanded items.
          if (!fields.empty())
            for (auto& item : result["items"]) item = records::pick_fields(item, fields);
          co_return Response::json(200, result);
        });

  r.add("GET", "/api/collections/{collection}/records/{id}",
        [&store](Request& req) -> asio::awaitable<Response> {
          auto s = store.schema();
          const auto& c = collection_param(*s, req);
          auto who = requester(store, req, json::object());
          auto& conn = store.reader();
          json record = records::view_record(conn, *s, c, req.params["id"], who);
          co_return Response::json(200, present(conn, *s, c, std::move(record), who, req));
        });

  r.add("POST", "/api/collections/{collection}/records",
        [&store](Request& req) -> asio::awaitable<Response> {
          auto s = store.schema();
          const auto& c = collection_param(*s, req);
          Body body = parse_body(req);
          auto who = requester(store, req, body.values);
          // The job holds `c` and `req` by reference, so the handler has to await it; returning
          // earlier could leave both dangling when the writer gets to the job.
          auto job = [&store, s, &c, body = std::move(body), who = std::move(who),
                      &req](db::WriteContext& ctx) {
            // This job is not mutable, so its captured body is const and the values are copied.
            json values = body.values;
            // In collections that allow replays, creating a record whose id is already stored
            // answers the stored one with 200, so a client can repeat a request whose answer was
            // lost. The lookup runs inside the write job: with one writer, no other create can
            // slip in between the check and the insert.
            if (records::create_replays(c.name) && values.contains("id") &&
                values["id"].is_string() && !values["id"].get<std::string>().empty() &&
                records::find_record(ctx.conn, c, values["id"].get<std::string>())) {
              json stored = records::view_record(ctx.conn, *s, c, values["id"], who);
              return Response::json(200, present(ctx.conn, *s, c, stored, who, req));
            }
            // The order matters: the record is created with the values that staging yields, and
            // the uploads are committed with the record that creation yields. `nullptr` says there
            // is no earlier record.
            auto staged = stage_uploads(ctx, store, c, body.files, values, nullptr);
            auto result = records::create_record(ctx, store, *s, c, values, who, staged.values);
            commit_uploads(ctx, store, c, result.record, staged);
            json out = records::public_record(c, result.record, who);
            return Response::json(200, present(ctx.conn, *s, c, out, who, req));
          };
          co_return co_await run_write(store.writer(), std::move(job));
        });

  r.add("PATCH", "/api/collections/{collection}/records/{id}",
        [&store](Request& req) -> asio::awaitable<Response> {
          auto s = store.schema();
          const auto& c = collection_param(*s, req);
          Body body = parse_body(req);
          auto who = requester(store, req, body.values);
          std::string id = req.params["id"];
          auto job = [&store, s, &c, body = std::move(body), who = std::move(who), &req,
                      id](db::WriteContext& ctx) mutable {
            // Moving empties the captured body, so this job can run only once.
            json values = std::move(body.values);
            // Read inside the job and not before it, so the update starts from the latest write:
            // two requests with "qty+": 3 on a quantity of 2 end at 8, not 5.
            auto current = records::find_record(ctx.conn, c, id);
            if (!current) throw not_found();
            auto staged = stage_uploads(ctx, store, c, body.files, values, &*current);
            auto result = records::update_found_record(ctx, store, *s, c, *current, values, who,
                                                       staged.values);
            commit_uploads(ctx, store, c, result.record, staged);
            json out = records::public_record(c, std::move(result.record), who);
            return Response::json(200, present(ctx.conn, *s, c, std::move(out), who, req));
          };
          co_return co_await run_write(store.writer(), std::move(job));
        });

  r.add("DELETE", "/api/collections/{collection}/records/{id}",
        [&store](Request& req) -> asio::awaitable<Response> {
          auto s = store.schema();
          const auto& c = collection_param(*s, req);
          auto who = requester(store, req, json::object());
          std::string id = req.params["id"];
          auto job = [&store, s, &c, who, id](db::WriteContext& ctx) {
            // A missing record or a refusal leaves this call as an exception, so 204 is answered
            // only after a real delete.
            records::delete_record(ctx, store, *s, c, id, who);
            return Response::no_content();
          };
          co_return co_await run_write(store.writer(), std::move(job));
        });
}

}  // namespace qz::api

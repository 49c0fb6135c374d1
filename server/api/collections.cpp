// Schema management for superusers: list, view, create, update, delete, import.
#include "server/api/context.h"
#include "server/db/ddl.h"

namespace qz::api {

namespace asio = boost::asio;
using schema::Collection;

namespace {

// The strict flag makes authenticate throw 401 when there is no valid token, so `auth` is an
// object below. A valid sign-in from another collection gets 403 instead.
void require_superuser(const db::Store& store, const Request& req) {
  json auth = authenticate(store, req, true);
  if (auth.value("collectionName", "") != schema::kSuperusers)
    throw ApiError(403, "Only superusers can perform this action.");
}

// The key may be an id or a name. The result points into `s`, so the caller must keep that schema
// alive while using it.
const Collection& find_or_404(const schema::Schema& s, const std::string& key) {
  const Collection* c = s.find(key);
  if (!c) throw not_found();
  return *c;
}

// A relation may hold its target as an id or as a name, so both are compared. A collection's
// relations to itself do not count, or it could never be deleted.
void refuse_if_referenced(const schema::Schema& s, const Collection& c) {
  for (const auto& other : s.collections) {
    if (other.id == c.id) continue;
    for (const auto& f : other.fields) {
      std::string target = f.option<std::string>("collectionId", "");
      if (f.type == "relation" && (target == c.id || target == c.name))
        throw bad_request("The collection cannot be deleted because it is still referenced by " +
                          other.name + ".");
    }
  }
}

// Saves `col` into the working schema `work` (so later collections of an import see it).
void save_into(db::WriteContext& ctx, schema::Schema& work, const Collection& col,
               const Collection* old) {
  // The tables change first; if that throws, `work` stays as it was. Entries are then matched by
  // id, so a renamed collection replaces its old entry instead of being added beside it.
  db::save_collection(ctx.conn, work, col, old);
  for (auto& existing : work.collections)
    if (existing.id == col.id) {
      existing = col;
      return;
    }
  work.collections.push_back(col);
}

// The shared schema is read again only once the transaction has committed. A job that fails leaves
// it untouched, and until the commit other requests keep seeing the old one.
void reload_after_commit(db::WriteContext& ctx, db::Store& store) {
  ctx.after_commit([&store] { store.reload_schema(store.reader()); });
}

}  // namespace

// Each handler checks for a superuser before anything else. Those that change the schema then do
// their work in one job on the writer, with their own copies of the body and key. The handlers
// keep a reference to `store`, so it must outlive the router's use.
void add_collection_routes(http::Router& r, db::Store& store) {
  r.add("GET", "/api/collections", [&store](Request& req) -> asio::awaitable<Response> {
    require_superuser(store, req);
    auto s = store.schema();
    // atoi gives 0 for text that is not a number, so page "abc" becomes 1. In the same way perPage
    // "0" becomes 1, and "5000" is cut to 1000.
    int page = std::max(1, std::atoi(req.query_value("page", "1").c_str()));
    int per_page = std::clamp(std::atoi(req.query_value("perPage", "30").c_str()), 1, 1000);
    json items = json::array();
    std::size_t total = s->collections.size();
    // Page 2 at 30 per page starts at index 30. A page past the end gives an empty list, still
    // with the true totals.
    for (std::size_t i = static_cast<std::size_t>(page - 1) * per_page;
         i < total && items.size() < static_cast<std::size_t>(per_page); ++i)
      items.push_back(s->collections[i].to_json());
    // totalPages rounds up: 31 collections at 30 per page give (31 + 29) / 30 = 2.
    co_return Response::json(200, {{"page", page},
                                   {"perPage", per_page},
                                   {"totalItems", total},
                                   {"totalPages", (total + per_page - 1) / per_page},
                                   {"items", items}});
  });

  r.add("GET", "/api/collections/{collection}",
        [&store](Request& req) -> asio::awaitable<Response> {
          require_superuser(store, req);
          auto s = store.schema();
          co_return Response::json(200, find_or_404(*s, req.params["collection"]).to_json());
        });

  r.add("POST", "/api/collections", [&store](Request& req) -> asio::awaitable<Response> {
    require_superuser(store, req);
    json body = parse_body(req).values;
    auto job = [&store, body](db::WriteContext& ctx) {
      // Copied inside the job, not before queueing it, so the work starts from the schema in force
      // when the job runs. The copy can be changed freely, as the store's own schema is replaced
      // only after the commit.
      schema::Schema work = *store.schema();
      Collection col = schema::collection_from_json(body, nullptr);
      if (work.find(col.id))
        throw bad_request(
            "Failed to create the collection.",
            {{"id", field_error("validation_invalid_id", "The collection id already exists.")}});
      save_into(ctx, work, col, nullptr);
      reload_after_commit(ctx, store);
      return Response::json(200, col.to_json());
    };
    co_return co_await run_write(store.writer(), std::move(job));
  });

  r.add("PATCH", "/api/collections/{collection}",
        [&store](Request& req) -> asio::awaitable<Response> {
          require_superuser(store, req);
          json body = parse_body(req).values;
          std::string key = req.params["collection"];
          auto job = [&store, body, key](db::WriteContext& ctx) {
            schema::Schema work = *store.schema();
            // This has to be a copy: save_into overwrites the entry in `work` that a reference
            // would point to.
            Collection old = find_or_404(work, key);
            // The old definition goes in with the body, since a PATCH may carry only some of the
            // settings.
            Collection col = schema::collection_from_json(body, &old);
            // Only the name of a system collection is fixed here; its other settings pass this
            // check.
            if (old.system && col.name != old.name)
              throw bad_request("System collections cannot be renamed.");
            save_into(ctx, work, col, &old);
            reload_after_commit(ctx, store);
            return Response::json(200, col.to_json());
          };
          co_return co_await run_write(store.writer(), std::move(job));
        });

  r.add("DELETE", "/api/collections/{collection}",
        [&store](Request& req) -> asio::awaitable<Response> {
          require_superuser(store, req);
          std::string key = req.params["collection"];
          auto job = [&store, key](db::WriteContext& ctx) {
            auto s = store.schema();
            const Collection& col = find_or_404(*s, key);
            // Both refusals come before the drop, so a rejected delete has touched no table.
            if (col.system) throw bad_request("System collections cannot be deleted.");
            refuse_if_referenced(*s, col);
            db::drop_collection(ctx.conn, col);
            // The path is worked out now because `col` belongs to a schema snapshot that this job
            // lets go of when it returns.
            auto folder = store.storage_dir() / col.id;
            // Removing files cannot be rolled back, so it waits for the commit. A failure to
            // remove them is ignored, and the collection stays deleted.
            ctx.after_commit([folder] {
              std::error_code ec;
              std::filesystem::remove_all(folder, ec);
            });
            reload_after_commit(ctx, store);
            return Response::no_content();
          };
          co_return co_await run_write(store.writer(), std::move(job));
        });

  r.add("PUT", "/api/collections/import", [&store](Request& req) -> asio::awaitable<Response> {
    require_superuser(store, req);
    json body = parse_body(req).values;
    auto job = [&store, body](db::WriteContext& ctx) {
      // A missing key becomes null and so gets the same 400 as a value that is not a list.
      const json& list = body.contains("collections") ? body["collections"] : json();
      if (!list.is_array())
        throw bad_request(
            "Failed to import the collections.",
            {{"collections", field_error("validation_required", "Cannot be blank.")}});
      schema::Schema work = *store.schema();
      std::vector<std::string> kept;
      // Two passes: create everything first without relations' targets missing, then the full
      // definitions.
      for (const auto& item : list) {
        // The id is tried first, then the name, so a definition without an id still finds its
        // collection. The second pass looks things up in the same way and must stay in step with
        // this one.
        std::string key = item.value("id", "");
        const Collection* old = key.empty() ? nullptr : work.find(key);
        if (!old) old = work.find(item.value("name", ""));
        if (old) continue;
        // The shell has no fields, so two collections that relate to each other can both be
        // created whatever their order in the list. Indexes are held back too, since they may name
        // columns that do not exist yet.
        json shell = item;
        shell["fields"] = json::array();
        shell["indexes"] = json::array();
        save_into(ctx, work, schema::collection_from_json(shell, nullptr), nullptr);
      }
      for (const auto& item : list) {
        std::string key = item.value("id", "");
        const Collection* found = key.empty() ? nullptr : work.find(key);
        if (!found) found = work.find(item.value("name", ""));
        // Relies on the first pass having added whatever was missing. It is a copy because
        // save_into replaces the entry that `found` points to, and the id is needed afterwards.
        Collection old = *found;
        save_into(ctx, work, schema::collection_from_json(item, &old), &old);
        // The id comes from the stored entry, as the imported item may have none.
        kept.push_back(old.id);
      }
      if (body.value("deleteMissing", false)) {
        for (const auto& col : store.schema()->collections) {
          if (col.system || std::find(kept.begin(), kept.end(), col.id) != kept.end()) continue;
          db::drop_collection(ctx.conn, col);
        }
      }
      reload_after_commit(ctx, store);
      return Response::no_content();
    };
    co_return co_await run_write(store.writer(), std::move(job));
  });
}

}  // namespace qz::api

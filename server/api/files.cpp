/*
 * Carries uploaded files from a record write to disk and back out over HTTP. A write calls
 * stage_uploads first, which checks the uploads and works out new values for the file fields
 * without storing anything. The caller saves those values with the record and hands the stored
 * record to commit_uploads, which writes the new files and queues the old ones for deletion after
 * the commit. The GET route reads from the same folder, storage dir / collection id / record id,
 * and keeps thumbs there in "thumbs_" folders that the deletion finds by the same naming.
 */
#include "server/api/files.h"

#include <algorithm>
#include <set>

#include "server/api/thumbs.h"
#include "server/core/atomic_file.h"
#include "server/core/ids.h"

namespace qz::api {

namespace asio = boost::asio;

namespace {

// Reads a file field's value in each shape it may have: an array, a single name, or an array held
// as JSON text. Both a.png and ["a.png"] give one name; an empty text or null gives an empty list.
std::vector<std::string> as_list(const json& v) {
  std::vector<std::string> out;
  if (v.is_array()) {
    for (const auto& i : v)
      if (i.is_string() && !i.get<std::string>().empty()) out.push_back(i.get<std::string>());
  } else if (v.is_string()) {
    std::string s = v.get<std::string>();
    if (!s.empty() && s.front() == '[') {
      // With exceptions off, a failed parse yields a value that is not an array, so text that
      // merely starts with '[' falls through and counts as one name.
      json parsed = json::parse(s, nullptr, false);
      if (parsed.is_array()) return as_list(parsed);
    }
    if (!s.empty()) out.push_back(s);
  }
  return out;
}

struct KeyParts {
  std::string name;
  char op = 0;
};
// Splits the modifier from a form key: "docs+" appends, "docs-" removes, "+docs" prepends (op '^')
// and "docs" has op 0. The size checks keep a lone "+" or "-" from turning into an empty name.
KeyParts split_key(const std::string& key) {
  if (key.size() > 1 && key.back() == '+') return {key.substr(0, key.size() - 1), '+'};
  if (key.size() > 1 && key.back() == '-') return {key.substr(0, key.size() - 1), '-'};
  if (key.size() > 1 && key.front() == '+') return {key.substr(1), '^'};
  return {key, 0};
}

std::string mime_of(const std::string& name) {
  static const std::map<std::string, std::string> kTypes = {
      {".png", "image/png"},        {".jpg", "image/jpeg"},  {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},        {".webp", "image/webp"}, {".svg", "image/svg+xml"},
      {".pdf", "application/pdf"},  {".txt", "text/plain"},  {".csv", "text/csv"},
      {".json", "application/json"}};
  auto dot = name.rfind('.');
  if (dot != std::string::npos) {
    std::string ext = name.substr(dot);
    for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (auto it = kTypes.find(ext); it != kTypes.end()) return it->second;
  }
  return "application/octet-stream";
}

// Keep this in step with picture_type_of: a type added only here would have its uploads refused,
// as their bytes could not be recognised.
const std::vector<std::string> kPictureTypes = {"image/jpeg", "image/png", "image/webp"};

// A field that takes only pictures the pages can show everywhere.
bool pictures_only(const std::vector<std::string>& mimes) {
  return !mimes.empty() && std::all_of(mimes.begin(), mimes.end(), [](const std::string& m) {
    return std::find(kPictureTypes.begin(), kPictureTypes.end(), m) != kPictureTypes.end();
  });
}

}  // namespace

std::string picture_type_of(std::string_view data) {
  auto starts = [&](std::string_view magic, std::size_t at = 0) {
    // The length is checked first because substr throws when its start lies past the end of the
    // data.
    return data.size() >= at + magic.size() && data.substr(at, magic.size()) == magic;
  };
  if (starts("\xFF\xD8\xFF")) return "image/jpeg";
  if (starts("\x89PNG\r\n\x1A\n")) return "image/png";
  // RIFF is a container that other formats such as WAVE share, so the tag at offset 8, after the
  // four-byte size, decides.
  if (starts("RIFF") && starts("WEBP", 8)) return "image/webp";
  return "";
}

// Builds the name used on disk: the directory part goes, other characters than letters and digits
// become '_', and a random part keeps equal names apart. "Logo Image.PNG" becomes "logo_image_",
// ten random characters and ".png".
std::string stored_file_name(const std::string& original) {
  std::string base = original, ext;
  if (auto slash = base.find_last_of("/\\"); slash != std::string::npos)
    base = base.substr(slash + 1);
  // A dot at position 0 does not start an extension: ".hidden" stays whole and is cleaned to
  // "_hidden".
  if (auto dot = base.rfind('.'); dot != std::string::npos && dot > 0) {
    ext = base.substr(dot);
    base = base.substr(0, dot);
  }
  auto clean = [](std::string s, std::size_t max) {
    std::string out;
    for (char c : s) {
      unsigned char u = static_cast<unsigned char>(c);
      out.push_back(std::isalnum(u) ? static_cast<char>(std::tolower(u)) : '_');
      if (out.size() >= max) break;
    }
    return out;
  };
  base = clean(base, 100);
  if (base.empty()) base = "file";
  std::string e = clean(ext.size() > 1 ? ext.substr(1) : "", 20);
  return base + "_" + random_id(10) + (e.empty() ? "" : "." + e);
}

// Works in three steps: the names in the body adjust each field's list, the uploads are checked
// and added to it, and the final lists are validated. A null `current` means a create, so the
// lists start empty. Errors are gathered per field and thrown together at the end.
StagedFiles stage_uploads(db::WriteContext&, const db::Store&, const schema::Collection& c,
                          const std::vector<Uploaded>& files, json& values, const json* current) {
  StagedFiles staged;
  json errors = json::object();
  std::set<std::string> fields_touched;
  // Current names per file field.
  std::map<std::string, std::vector<std::string>> lists;
  for (const auto& f : c.fields)
    if (f.type == "file")
      lists[f.name] = current ? as_list((*current)[f.name]) : std::vector<std::string>{};
  // Kept unchanged, so that the names missing from the final lists can be told at the end.
  auto original = lists;

  // Names the client keeps or removes.
  for (auto it = values.begin(); it != values.end();) {
    // The keys come in sorted order, so "docs" sets the list before "docs-" removes from it.
    auto parts = split_key(it.key());
    const schema::Field* f = c.field(parts.name);
    if (!f || f->type != "file") {
      ++it;
      continue;
    }
    auto names = as_list(it.value());
    auto& list = lists[parts.name];
    if (parts.op == '-') {
      std::erase_if(list, [&](const std::string& n) {
        return std::find(names.begin(), names.end(), n) != names.end();
      });
    } else if (parts.op == 0) {
      // Only names the record already holds can be kept; a client cannot point at other files.
      std::vector<std::string> kept;
      // The client's order wins: a record holding [a, b] that is sent [b, a, x] ends up with [b,
      // a]. An empty value clears the field.
      for (const auto& n : names)
        if (std::find(list.begin(), list.end(), n) != list.end()) kept.push_back(n);
      list = kept;
    }
    fields_touched.insert(parts.name);
    // File fields leave `values` here; their final value travels in staged.values instead.
    it = values.erase(it);
  }

  for (const auto& up : files) {
    auto parts = split_key(up.field);
    const schema::Field* f = c.field(parts.name);
    if (!f || f->type != "file") {
      errors[up.field] =
          field_error("validation_unknown_field", "Unknown field \"" + up.field + "\".");
      continue;
    }
    // A maxSize of 0 turns the limit off; without the option it is 5 MiB.
    auto max_size = f->option<std::size_t>("maxSize", 5242880);
    if (max_size > 0 && up.data.size() > max_size) {
      errors[parts.name] =
          field_error("validation_file_size_limit", "Failed to upload \"" + up.filename +
                                                        "\" - the maximum allowed file size is " +
                                                        std::to_string(max_size) + " bytes.");
      continue;
    }
    auto mimes = f->option<std::vector<std::string>>("mimeTypes", {});
    std::string type = up.content_type;
    // Parameters are cut off before comparing, so "text/plain; charset=utf-8" matches
    // "text/plain". A missing or generic type is then replaced by one taken from the file's
    // extension.
    if (auto semi = type.find(';'); semi != std::string::npos) type.resize(semi);
    if (type == "application/octet-stream" || type.empty()) type = mime_of(up.filename);
    if (!mimes.empty() && std::find(mimes.begin(), mimes.end(), type) == mimes.end()) {
      errors[parts.name] = field_error(
          "validation_invalid_mime_type",
          "\"" + up.filename + "\" mime type must be one of: " + json(mimes).dump() + ".");
      continue;
    }
    // The type a client names is only a claim: a picture field keeps the bytes only when they
    // are one of its pictures, so no page is ever handed a script or a broken image.
    if (pictures_only(mimes)) {
      // Unrecognised bytes give an empty type, which cannot match because the list holds nothing
      // but picture types here.
      std::string actual = picture_type_of(up.data);
      if (std::find(mimes.begin(), mimes.end(), actual) == mimes.end()) {
        errors[parts.name] = field_error(
            "validation_invalid_mime_type",
            "\"" + up.filename + "\" is not a picture of the types: " + json(mimes).dump() + ".");
        continue;
      }
    }
    Uploaded stored = up;
    stored.filename = stored_file_name(up.filename);
    auto& list = lists[parts.name];
    // A plain upload replaces the field's files unless the body also listed names to keep.
    if (!fields_touched.count(parts.name) && parts.op == 0) list.clear();
    // Marking the field makes a second plain upload to it append, so two parts named "docs" both
    // stay.
    fields_touched.insert(parts.name);
    if (parts.op == '^')
      list.insert(list.begin(), stored.filename);
    else
      list.push_back(stored.filename);
    staged.uploads.push_back(std::move(stored));
  }

  for (const auto& name : fields_touched) {
    const schema::Field* f = c.field(name);
    auto& list = lists[name];
    // A single-file field keeps the last entry: [old, new] becomes [new]. An upload dropped here
    // is still in staged.uploads, and commit_uploads skips it because the record does not hold its
    // name.
    if (!f->multiple() && list.size() > 1) list.erase(list.begin(), list.end() - 1);
    if (f->multiple() && list.size() > static_cast<std::size_t>(f->max_select()))
      errors[name] = field_error("validation_too_many_values",
                                 "Select no more than " + std::to_string(f->max_select()) + ".");
    staged.values[name] = f->multiple() ? json(list) : json(list.empty() ? "" : list.front());
    for (const auto& old : original[name])
      if (std::find(list.begin(), list.end(), old) == list.end())
        staged.removed[name].push_back(old);
  }
  for (const auto& f : c.fields) {
    if (f.type != "file" || !f.required) continue;
    // Runs over untouched fields too, so a create that leaves out a required file fails. An error
    // already set for the field is more precise and stays.
    if (lists[f.name].empty() && !errors.contains(f.name))
      errors[f.name] = field_error("validation_required", "Cannot be blank.");
  }
  if (!errors.empty())
    throw bad_request(current ? "Failed to update record." : "Failed to create record.", errors);
  return staged;
}

void commit_uploads(db::WriteContext& ctx, const db::Store& store, const schema::Collection& c,
                    const json& record, const StagedFiles& staged) {
  // No file field was touched, so there is nothing to write or remove.
  if (staged.values.empty()) return;
  std::string id = record.value("id", "");
  auto folder = store.storage_dir() / c.id / id;
  // The record as stored decides: a name a hook took out of it is neither written nor kept.
  auto held = [&](const std::string& field, const std::string& name) {
    // An upload's field still carries its modifier ("docs+"), while the record's key is the bare
    // name.
    auto list = as_list(record.value(split_key(field).name, json()));
    return std::find(list.begin(), list.end(), name) != list.end();
  };
  for (const auto& up : staged.uploads) {
    if (!held(up.field, up.filename)) continue;
    std::filesystem::create_directories(folder);
    write_file_atomic(folder / up.filename, up.data);
  }
  std::vector<std::string> removed;
  for (const auto& [field, names] : staged.removed)
    for (const auto& name : names)
      if (!held(field, name)) removed.push_back(name);
  if (removed.empty()) return;
  // Deletion waits for the commit because a rolled back record would still name these files. The
  // lambda holds copies, as it runs after this function's locals are gone.
  ctx.after_commit([folder, removed] {
    std::error_code ec;
    for (const auto& name : removed) {
      // The error_code overloads do not throw, so a file already gone does not stop the rest from
      // being removed.
      std::filesystem::remove(folder / name, ec);
      // Cached thumbs of the file go with it.
      std::filesystem::remove_all(folder / ("thumbs_" + name), ec);
    }
  });
}

void add_file_routes(http::Router& r, db::Store& store) {
  r.add(
      "GET", "/api/files/{collection}/{record}/{filename}",
      [&store](Request& req) -> asio::awaitable<Response> {
        // `c` and `holder` refer into this schema, so `s` has to stay in scope until the answer is
        // built.
        auto s = store.schema();
        const auto& c = collection_param(*s, req);
        auto& conn = store.reader();
        auto record = records::find_record(conn, c, req.params["record"]);
        if (!record) throw not_found();
        const std::string& name = req.params["filename"];
        // Only a name held by one of the record's file fields is served: no path is ever built
        // from URL text.
        const schema::Field* holder = nullptr;
        for (const auto& f : c.fields) {
          if (f.type != "file") continue;
          auto list = as_list((*record)[f.name]);
          if (std::find(list.begin(), list.end(), name) != list.end()) holder = &f;
        }
        if (!holder) throw not_found();
        auto folder = store.storage_dir() / c.id / record->value("id", "");
        std::string data;
        try {
          // A file that cannot be read, for instance one gone from disk, answers 404 like an
          // unknown name.
          data = read_file(folder / name);
        } catch (...) {
          throw not_found();
        }
        Response res{200, std::move(data), mime_of(name), {}, nullptr};
        std::string thumb = req.query_value("thumb");
        auto thumbs = holder->option<std::vector<std::string>>("thumbs", {});
        // 100x100 is offered on each file field without being listed. Any other size, say 200x200,
        // has to be in the field's "thumbs" option.
        bool listed =
            thumb == "100x100" || std::find(thumbs.begin(), thumbs.end(), thumb) != thumbs.end();
        auto size = parse_thumb_size(thumb);
        bool image = res.content_type == "image/png" || res.content_type == "image/jpeg" ||
                     res.content_type == "image/gif";
        // A thumb of a non-image, or of a size the field does not offer, answers the original.
        if (size && listed && image) {
          bool jpeg = res.content_type == "image/jpeg";
          // For a.png at 100x100 this is thumbs_a.png/100x100_a.png. commit_uploads deletes that
          // folder by name, so change both together.
          auto cached = folder / ("thumbs_" + name) / (thumb + "_" + name);
          std::error_code ec;
          if (std::filesystem::exists(cached, ec)) {
            res.body = read_file(cached);
            res.content_type = jpeg ? "image/jpeg" : "image/png";
          } else if (auto made = make_thumb(res.body, *size, jpeg)) {
            std::filesystem::create_directories(cached.parent_path(), ec);
            try {
              write_file_atomic(cached, *made);
            } catch (const std::exception& e) {
              // The cache only saves work: when writing it fails, the thumb just made is still
              // served.
              log::error(std::string("cannot cache a thumb: ") + e.what());
            }
            res.body = std::move(*made);
            res.content_type = jpeg ? "image/jpeg" : "image/png";
          }
        }
        // An SVG opened as a page can run scripts; the sandbox directive stops them, while inline
        // styles keep working.
        if (res.content_type == "image/svg+xml")
          res.headers.emplace_back("Content-Security-Policy",
                                   "default-src 'none'; style-src 'unsafe-inline'; sandbox");
        std::string download = req.query_value("download");
        if (download == "1" || download == "true")
          res.headers.emplace_back("Content-Disposition", "attachment; filename=\"" + name + "\"");
        else
          res.headers.emplace_back("Content-Disposition", "inline; filename=\"" + name + "\"");
        // 2592000 seconds are 30 days. Long caching fits because an upload gets a new random name
        // instead of reusing the old one.
        res.headers.emplace_back("Cache-Control", "max-age=2592000");
        co_return res;
      },
      http::Runs::OnPool);  // file reads and thumbnails
}

}  // namespace qz::api

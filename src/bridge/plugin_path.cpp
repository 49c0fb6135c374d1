/*
 * Offers path operations to the pages, nearly all of them on the text alone, without looking at
 * the disk. Only resolve_directory uses the host's folders and only resolve depends on the current
 * directory. Most results pass through normal_text, so equal paths come out in one spelling. The
 * add helper wraps each body's json result in a success reply; a body reports bad input by
 * throwing.
 */
#include "src/bridge/plugin_path.h"

#include <fmt/format.h>

#include <stdexcept>
#include <string>

namespace quenzo::bridge {
namespace {

namespace fs = std::filesystem;

// "a/b/" and "a/b" name the same entry; only the root keeps its slash.
std::string normal_text(const fs::path& path) {
  // Works on the text only: "a/./b/../c" becomes "a/c" and links are not followed.
  std::string text = path.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  // An empty path stays empty when normalized, so it is answered as the current folder.
  return text.empty() ? "." : text;
}

fs::path base_directory(const Folders& folders, const std::string& name) {
  const Folder* folder = nullptr;
  if (name == "Temp") folder = &folders.temp;
  if (name == "Download") folder = &folders.download;
  if (name == "Home") folder = &folders.home;
  if (name == "AppData") folder = &folders.app_data;
  if (name == "AppLocalData") folder = &folders.app_local_data;
  if (name == "AppLog") folder = &folders.app_log;
  // An unknown name and a known folder that the host has not set give the same error.
  if (!folder || !*folder)
    throw std::invalid_argument(fmt::format("Unknown base directory {}", name));
  return (*folder)();
}

fs::path joined(const std::vector<std::string>& parts) {
  fs::path path;
  // An absolute part replaces everything before it: "a", "/b", "c" gives "/b/c".
  for (const auto& part : parts) path /= part;
  return path;
}

void add(BridgeHost& host, const std::string& command, std::vector<Param> params,
         std::function<json(const Args&)> body) {
  register_command(host.registry, plugin_command("path", command), Kind::Inline, std::move(params),
                   [body = std::move(body)](const Args& args, const CallContext&) {
                     return Reply::success(body(args));
                   });
}

}  // namespace

void register_path_plugin(BridgeHost& host) {
  add(host, "resolve_directory", {{"directory", ArgKind::Text}, {"path", ArgKind::OptionalText}},
      [&host](const Args& args) {
        auto folder = base_directory(host.folders, args.text("directory"));
        // relative_path drops a leading slash; without that, "/x" would replace the base folder
        // instead of being appended to it.
        if (const auto path = args.optional_text("path")) folder /= fs::path(*path).relative_path();
        return normal_text(folder);
      });
  add(host, "join", {{"paths", ArgKind::TextList}},
      [](const Args& args) { return normal_text(joined(args.text_list("paths"))); });
  add(host, "resolve", {{"paths", ArgKind::TextList}},
      [](const Args& args) { return normal_text(fs::absolute(joined(args.text_list("paths")))); });
  add(host, "normalize", {{"path", ArgKind::Text}},
      [](const Args& args) { return normal_text(args.text("path")); });
  add(host, "dirname", {{"path", ArgKind::Text}}, [](const Args& args) {
    // Normalized first because parent_path of "a/b/" would be "a/b"; without the trailing slash it
    // is "a".
    const fs::path path = normal_text(args.text("path"));
    // The root "/" ends here. A bare name such as "x.pdf" passes and gets "." as its folder.
    if (!path.has_relative_path()) throw std::invalid_argument("Path has no parent folder");
    return normal_text(path.has_parent_path() ? path.parent_path() : ".");
  });
  add(host, "basename", {{"path", ArgKind::Text}, {"ext", ArgKind::OptionalText}},
      [](const Args& args) {
        // The root has no file name, so its answer is an empty string.
        std::string name = fs::path(normal_text(args.text("path"))).filename().string();
        // The name must be longer than ext so that something remains: "x.pdf" without ".pdf" is
        // "x", while a file named ".pdf" keeps its name.
        if (const auto ext = args.optional_text("ext");
            ext && !ext->empty() && name.size() > ext->size() && name.ends_with(*ext)) {
          name.resize(name.size() - ext->size());
        }
        return name;
      });
  add(host, "extname", {{"path", ArgKind::Text}}, [](const Args& args) {
    const auto extension = fs::path(normal_text(args.text("path"))).extension().string();
    // Covers no extension at all, a name like ".profile", whose leading dot starts none, and "x.",
    // whose extension is the dot alone. "a.tar.gz" gives "gz".
    if (extension.size() < 2) throw std::invalid_argument("Path has no extension");
    return extension.substr(1);
  });
  // The text is tested as given, without normalizing; an empty path answers false.
  add(host, "is_absolute", {{"path", ArgKind::Text}},
      [](const Args& args) { return fs::path(args.text("path")).is_absolute(); });
}

}  // namespace quenzo::bridge

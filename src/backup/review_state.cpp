/*
 * Stores one small JSON record under the data root and reads it back with type checks. The readers
 * and mark_review_opened go through get_review_state, so a file it rejects counts as no review for
 * them too. Nothing is cached: each call works on the file. Marking is a read followed by a write
 * with no lock here, so callers must not change the record at the same time.
 */
#include "src/backup/review_state.h"

#include <fstream>
#include <sstream>

#include "src/backup/manifest.h"
#include "src/core/atomic_file.h"

namespace quenzo::backup {
namespace fs = std::filesystem;

namespace {
constexpr const char* kReviewFile = "exercise_review.json";

nlohmann::ordered_json record_json(const ReviewState& state) {
  nlohmann::ordered_json record;
  record["reviewing"] = state.reviewing;
  record["exercise_name"] = state.exercise_name;
  record["return_qbk_path"] = state.return_qbk_path;
  record["opened"] = state.opened;
  return record;
}
}  // namespace

nlohmann::ordered_json get_review_state(const fs::path& data_root) {
  std::ifstream in(data_root / kReviewFile, std::ios::binary);
  if (!in) return nullptr;
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions turned off, broken JSON gives a discarded value. That is not an object, so an
  // empty or cut-off file ends as null on the next line.
  const auto value = nlohmann::json::parse(text.str(), nullptr, false);
  if (!value.is_object()) return nullptr;
  ReviewState state;
  const auto reviewing = value.find("reviewing");
  const auto name = value.find("exercise_name");
  const auto path = value.find("return_qbk_path");
  const auto opened = value.find("opened");
  // A missing field is accepted and keeps its default, but one field of the wrong type rejects the
  // whole record.
  if ((reviewing != value.end() && !reviewing->is_boolean()) ||
      (name != value.end() && !name->is_string()) || (path != value.end() && !path->is_string()) ||
      (opened != value.end() && !opened->is_boolean()))
    return nullptr;
  if (reviewing != value.end()) state.reviewing = reviewing->get<bool>();
  if (name != value.end()) state.exercise_name = name->get<std::string>();
  if (path != value.end()) state.return_qbk_path = path->get<std::string>();
  // A missing mark reads as true although the struct starts with false: {"reviewing":true} comes
  // back with opened true.
  state.opened = opened == value.end() || opened->get<bool>();
  if (!state.reviewing) return nullptr;
  return record_json(state);
}

std::optional<std::string> set_review_state(const fs::path& data_root, const ReviewState& state) {
  if (auto error =
          write_file_atomic(data_root / kReviewFile, ordered_record_text(record_json(state)))) {
    return "write review state: " + *error;
  }
  return std::nullopt;
}

void clear_review_state(const fs::path& data_root) {
  // Removing a file that is not there is no error, and other failures are dropped.
  std::error_code ignored;
  fs::remove(data_root / kReviewFile, ignored);
}

bool review_opened(const fs::path& data_root) {
  const auto record = get_review_state(data_root);
  return !record.is_null() && record.value("opened", true);
}

std::optional<std::string> mark_review_opened(const fs::path& data_root) {
  const auto record = get_review_state(data_root);
  if (record.is_null()) return std::nullopt;
  return set_review_state(data_root, {true, record.value("exercise_name", std::string()),
                                      record.value("return_qbk_path", std::string()), true});
}

}  // namespace quenzo::backup

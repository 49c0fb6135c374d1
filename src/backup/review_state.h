#pragma once
// The record of an archived fiscal exercise opened for review (exercise_review.json): whether a
// review is under way, the exercise's name and the return-point backup file. The pages run the
// review; this only keeps the record across restarts.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace quenzo::backup {

struct ReviewState {
  bool reviewing = false;
  std::string exercise_name;
  std::string return_qbk_path;
  // Set once the archive's data is in place. A record written for a review whose restore never
  // finished names data that was never opened: the live data stays in use and writable.
  bool opened = false;
};

// The record when a review is under way; null otherwise (no file, unreadable, wrong shape, or
// reviewing false).
nlohmann::ordered_json get_review_state(const std::filesystem::path& data_root);
// "write review state: {}" on failure.
std::optional<std::string> set_review_state(const std::filesystem::path& data_root,
                                            const ReviewState& state);
void clear_review_state(const std::filesystem::path& data_root);
// Whether the record under way has its archive in place (a record from before the mark counts
// as opened).
bool review_opened(const std::filesystem::path& data_root);
// Marks the record under way as opened; nothing when there is none.
std::optional<std::string> mark_review_opened(const std::filesystem::path& data_root);

}  // namespace quenzo::backup

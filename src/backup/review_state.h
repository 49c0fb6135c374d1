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
};

// The record when a review is under way; null otherwise (no file, unreadable, wrong shape, or
// reviewing false).
nlohmann::ordered_json get_review_state(const std::filesystem::path& data_root);
// "write review state: {}" on failure.
std::optional<std::string> set_review_state(const std::filesystem::path& data_root,
                                            const ReviewState& state);
void clear_review_state(const std::filesystem::path& data_root);

}  // namespace quenzo::backup

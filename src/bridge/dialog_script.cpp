/*
 * Feeds a DialogService from a JSON list that may grow while the program runs. Each question first
 * goes through take_new_answers, which reads the source afresh and queues the entries past taken_
 * into answers_; ScriptedDialogs then picks the reply. taken_ counts list positions, so a script
 * may only be extended at its end.
 */
#include "src/bridge/dialog_script.h"

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace quenzo::bridge {
namespace {

std::string script_text(const std::string& source) {
  // The very first character decides: a list with a blank before its bracket is opened as a file
  // name.
  if (source.starts_with('[')) return source;
  std::ifstream in(source, std::ios::binary);
  // Not written yet: no answers so far.
  if (!in) return "[]";
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

DialogScript::DialogScript(std::string source) : source_(std::move(source)) {}

void DialogScript::take_new_answers() {
  std::lock_guard lock(mutex_);
  const auto script = nlohmann::json::parse(script_text(source_), nullptr, false);
  // With exceptions switched off, text that does not parse comes back as a discarded value, which
  // is no array either.
  if (!script.is_array()) throw std::runtime_error("The scripted dialog answers are not a list");
  // taken_ moves on only after an entry is queued, so nothing is queued twice and a bad entry is
  // met again at the next question.
  for (; taken_ < script.size(); ++taken_) {
    const auto& answer = script[taken_];
    if (answer.is_boolean()) {
      answers_.answer_confirm(answer.get<bool>());
    } else if (answer.is_string()) {
      answers_.answer_path(std::filesystem::path(answer.get<std::string>()));
    } else if (answer.is_null()) {
      answers_.answer_path(std::nullopt);
    } else {
      throw std::runtime_error("Scripted dialog answer " + std::to_string(taken_ + 1) +
                               " is not true, false, a path or null");
    }
  }
}

bool DialogScript::confirm(const std::string& title, const std::string& text) {
  take_new_answers();
  return answers_.confirm(title, text);
}

std::optional<std::filesystem::path> DialogScript::pick_file(const std::string& title,
                                                             const FileFilter& filter) {
  take_new_answers();
  return answers_.pick_file(title, filter);
}

std::optional<std::filesystem::path> DialogScript::pick_folder(const std::string& title) {
  take_new_answers();
  return answers_.pick_folder(title);
}

std::optional<std::string> DialogScript::pick_printer(const std::string& title,
                                                      const std::string& text,
                                                      const std::vector<std::string>& printers) {
  take_new_answers();
  return answers_.pick_printer(title, text, printers);
}

}  // namespace quenzo::bridge

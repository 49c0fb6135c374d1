// Records as JSON text straight from a statement's rows: the same text as dumping
// public_record(row_to_json(...)), without building a tree per row, for the pages of a list.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "server/records/records.h"

namespace qz::records {

// Appends `text` as a JSON string, as nlohmann's dump writes it (UTF-8 kept, invalid bytes
// replaced).
void append_json_string(std::string& out, std::string_view text);

class RecordJson {
 public:
  // For the rows of `st`, read by `who`; the columns are looked up once here.
  RecordJson(const Collection& c, const db::Statement& st, const Requester& who);
  void append(std::string& out, const db::Statement& st) const;

 private:
  enum class Kind { Number, Bool, Parsed, Text, Constant };
  struct Member {
    std::string key;  // `"name":`
    int column = -1;
    const schema::Field* field = nullptr;
    Kind kind = Kind::Constant;
    std::string constant;  // the member's value for Kind::Constant
    bool email = false;    // left out of records whose address the caller may not see
  };
  void append_value(std::string& out, const Member& m, const db::Statement& st) const;
  bool email_shown(const db::Statement& st) const;

  const Collection& c_;
  const Requester& who_;
  // A visibility hook trims the record as a tree: each row then goes through one.
  bool through_tree_ = false;
  std::vector<Member> members_;  // in the order of the keys, as the tree dumps them
  bool check_email_ = false;
  int id_column_ = -1, email_visibility_column_ = -1;
  std::string own_id_;  // the caller's id when it is a record of this collection
};

}  // namespace qz::records

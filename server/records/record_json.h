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
  // A member an answer adds to each record from a column of its own (a figure joined to the
  // row), written as the tree writes an int64, a double, a bool or a text; one named as a field
  // takes that field's place. Its column is not read as a field.
  struct Extra {
    enum class Type { Integer, Real, Bool, Text };
    std::string name;
    int column = -1;
    Type type = Type::Text;
  };
  // For the rows of `st`, read by `who`; the columns are looked up once here.
  RecordJson(const Collection& c, const db::Statement& st, const Requester& who,
             std::vector<Extra> extras = {});
  void append(std::string& out, const db::Statement& st) const;

 private:
  enum class Kind { Number, Bool, Parsed, Text, Constant, Integer, Real, Flag };
  struct Member {
    // What is written before the value: `,"name":`, with a text's opening quote, or with the
    // whole value of a constant.
    std::string text;
    int column = -1;
    const schema::Field* field = nullptr;
    Kind kind = Kind::Text;
    bool email = false;  // left out of records whose address the caller may not see
  };
  // A member's value in the row being written: a text as stored (and whether it needs no
  // escaping), a whole number read again as it is written, or the value's JSON made ahead.
  struct Value {
    std::string_view text;
    bool plain = false;
    bool integer = false;
    std::string made;
  };
  bool email_shown(const db::Statement& st) const;

  const Collection& c_;
  const Requester& who_;
  std::vector<Extra> extras_;
  // A visibility hook trims the record as a tree: each row then goes through one.
  bool through_tree_ = false;
  std::vector<Member> members_;        // in the order of the keys, as the tree dumps them
  mutable std::vector<Value> values_;  // one per member, for the row being written
  bool check_email_ = false;
  int id_column_ = -1, email_visibility_column_ = -1;
  std::string own_id_;  // the caller's id when it is a record of this collection
};

}  // namespace qz::records

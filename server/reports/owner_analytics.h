// The owner's figures for a range: profit after cost of goods, expenses and waste, the cash that
// moved, how the sales went and who or what performed best.
#pragma once

#include "server/reports/range_rows.h"

namespace qz::reports {

struct OwnerQuery {
  Range range;
  std::string register_id, user_name, method;
};

// `start`, `end`, `registerId`, `userId` (an operator's name), `method`.
OwnerQuery read_owner_query(const json& body);

json owner_analytics(db::Connection& conn, const db::Store& store, const OwnerQuery& q);

}  // namespace qz::reports

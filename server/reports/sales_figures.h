// The sales report's figures for a range, a register, a user and payment methods, as the report
// screen shows them and a closure stores them.
#pragma once

#include "server/reports/range_rows.h"

namespace qz::reports {

struct Bucket {
  std::string name;
  SysMillis start, end;
};

struct SalesQuery {
  Range range;
  std::string register_id, user_name;
  std::vector<std::string> methods;
  std::vector<Bucket> buckets;
  bool lines = false;
};

// `from`, `to`, `registerId`, `userName`, `methods`, `buckets`, `lines`; 400 naming the member
// at fault.
SalesQuery read_sales_query(const json& body);

json sales_figures(db::Connection& conn, const db::Store& store, const SalesQuery& q);

}  // namespace qz::reports

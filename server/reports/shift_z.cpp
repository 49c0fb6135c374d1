/*
 * Fills in a cash session's snapshot at the moment the session closes. The hook runs before the
 * update is stored, gathers orders, cash rows and shift floats between opening and closing time,
 * and writes the computed figures into the record being saved.
 */
#include "server/reports/shift_z.h"

#include "server/api/fields.h"
#include "server/reports/day_figures.h"

namespace qz::reports {

namespace {

using api::text_field;

void fill_z(db::HookContext& hc) {
  // Passes only on the change into "closed"; a later edit of a session that is already closed
  // doesn't recompute its figures.
  if (text_field(hc.record, "status") != "closed" || text_field(hc.current, "status") == "closed")
    return;
  json& z = hc.record["z_snapshot"];
  if (!z.is_object()) return;
  auto from = query::parse_datetime(text_field(hc.record, "opened_at"));
  auto to = query::parse_datetime(text_field(hc.record, "closed_at"));
  if (!from || !to) return;
  Range range{*from, *to, query::format_datetime(*from), query::format_datetime(*to)};
  db::Connection& conn = hc.ctx.conn;
  auto orders = orders_in(conn, range);
  auto cash = cash_rows_in(conn, *hc.store, range);
  // The empty user and method list leave the register as the only value set here.
  FigureQuery q{text_field(hc.record, "register_id"), "", {}};
  DayFigures f = day_figures(conn, *hc.store, orders, cash,
                             shift_floats_in(conn, *hc.store, range, q.register_id), q);
  json day = day_figures_json(f);
  z["financials"] = {{"grossSales", day["grossSales"]},
                     {"discounts", day["discounts"]},
                     {"promotions", day["promotions"]},
                     {"netSales", day["netSales"]},
                     {"tax", day["vat"]},
                     {"tips", day["tips"]},
                     {"totalSales", day["totalSales"]},
                     {"refunds", day["refunds"]}};
  z["payments"] = day["received"];
  // Moved last, because the assignments above still read from `day`.
  z["day"] = std::move(day);
}

}  // namespace

void add_shift_z_hooks(db::Hooks& hooks) {
  hooks.on("cash_sessions", db::HookEvent::BeforeUpdate, fill_z);
}

}  // namespace qz::reports

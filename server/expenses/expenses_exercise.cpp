// A new exercise starts without expenses and their history; the categories are master data.
#include "server/expenses/expenses.h"

namespace qz::expenses {

void add_exercise_steps(exercise::Registry& registry) {
  registry.reset("expenses");
  registry.reset("expense_audit_logs");
  registry.carry("expenseCategories", "expense_categories");
}

}  // namespace qz::expenses

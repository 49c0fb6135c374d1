import type { Namespaces } from "../dictionary";

// The sync status banner and the error pages.
export default {
  sync: {
    critical_fail: "Critical data failed to load: ",
    pos_warning: "The POS may not work correctly.",
    some_fail: "Some data failed to load: ",
    pos_available: "Core POS functions are still available.",
    retrying: "Retrying…",
    retry: "Retry",
    dismiss: "Dismiss warning",
    unknown_error: "Unknown error",
    "labels.settings": "Menu & Categories",
    "labels.orders": "Orders",
    "labels.registers": "Cash Registers",
    "labels.users": "Staff Accounts",
    "labels.customers": "Customers",
    "labels.payments": "Payments",
    "labels.expenses": "Expenses",
    "labels.expenseCategories": "Expense Categories",
    "labels.transactions": "Transactions",
    "labels.tables": "Tables",
    "labels.loyalty": "Loyalty",
  },
  common: {
    try_again: "Try again",
    go_home: "Go Home",
    loading: "Loading...",
  },
  errors: {
    application_error: "Application Error",
    unexpected_error_occurred: "An unexpected error occurred",
    go_home: "Go Home",
    something_went_wrong: "Something went wrong",
    something_went_wrong_title: "Something went wrong!",
    page_not_found: "Page Not Found",
    "404": "404",
  },
} satisfies Namespaces;

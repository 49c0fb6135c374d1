import type { Namespaces } from "../dictionary";

// The customer list, guest customers and the online-customer question.
export default {
  customers: {
    title: "Customers",
    subtitle: "Manage your client database",
    new_customer: "New Customer",
    "filters.birthdate_range": "Birthdate Range",
    "filters.clear": "Clear filters",
    search_placeholder: "Search customers...",
    "table.avatar": "Avatar",
    "table.name": "Name",
    "table.phone": "Phone",
    "table.status": "Status",
    "table.solde": "Balance",
    "table.birth_date": "Birth Date",
    "table.actions": "Actions",
    "table.no_customers": "No customers found",
    "pagination.showing": "Showing {{start}} to {{end}} of {{total}} entries",
    "pagination.page": "Page {{current}} of {{total}}",
  },
  "": {
    guest_customer: "Guest Customer",
    save_as_customer: "Save as Customer",
    save_as_customer_done: "Customer saved",
    guest_orders_adopted: "{{count}} order(s) linked to this customer.",
    link_to_existing_title: "Existing customer found",
    link_to_existing_desc:
      "“{{name}}” already has this phone number. Link this guest's orders to them instead of creating a duplicate?",
    link_to_existing: "Link to {{name}}",
    create_new_customer_anyway: "Create a new customer anyway",
    cc_ask_title: "Create customer records for online orders?",
    cc_ask_desc:
      "You can save every online buyer to your customer list, or keep them as guests on the order (recommended — keeps the customer list clean). Guests can be saved as customers individually at any time. This choice applies to all future online orders and can be changed in Settings → Integrations.",
    cc_ask_keep_guests: "Keep as guests (recommended)",
    cc_ask_always_create: "Always create customers",
    "messages.delete_confirmation": "This customer will be deleted.",
  },
} satisfies Namespaces;

import type { Namespaces } from "../dictionary";

// The account settings page and its notifications menu.
export default {
  account: {
    search_placeholder: "Search here",
    title: "Account Settings",
    "linked_devices.title": "Linked Devices",
    "linked_devices.description": "all devices that currently logged in with your account",
    "linked_devices.logout_all": "Logout from All Devices",
    "pin.change_title": "Change PIN",
    "pin.description":
      "This is your secret keyword that will be used to perform important actions and for start your shift work.",
    "pin.current_label": "Current PIN",
    "pin.new_label": "New PIN",
    "pin.confirm_label": "Confirm New PIN",
    "pin.button": "Change PIN",
  },
  notifications: {
    order: "New Order Created for",
    payment: "Payment Completed for",
    stock: "Out of Stock Item for",
    ready: "Ready to Serve for",
    promo: "New Promo Discount for",
  },
} satisfies Namespaces;

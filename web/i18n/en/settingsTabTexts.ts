import type { Namespaces } from "../dictionary";

// The printer, kitchen-queue and shortcut tabs' own texts.
export default {
  settings: {
    android_escpos: "Android ESC/POS Printing",
    bt_printer: "Bluetooth Printer",
    bt_printer_desc: "Select a paired thermal printer.",
    builtin_printer: "Built-in Printer",
    builtin_printer_desc:
      "ESC/POS data is sent to 127.0.0.1:9100, the local print daemon of SUNMI, PAX, Imin and most Android POS terminals. No configuration is needed.",
    loading_pos: "Loading POS Settings...",
    not_selected: "Not Selected",
    paper_width_dots: "58mm = 384 · 80mm = 512 or 576 dots",
    printer_ip: "Printer IP Address",
    queue_pickup: "Queue & Pickup System",
    queue_pickup_desc: "Configure the customer-facing order status screen and order pickup flow.",
    queue_remove_delay: "Auto-Remove Delay (seconds)",
    queue_remove_delay_desc:
      "Time (in seconds) before a completed pickup order disappears from the screen.",
    refresh_printer_lists: "Refresh printer lists",
    select_printer_ph: "Select a printer...",
    send_test_receipt: "Send Test Receipt",
    shortcuts_help_after:
      "). The change is saved instantly. Avoid using system-reserved shortcuts like Alt+F4.",
    shortcuts_help_before:
      "Click on a shortcut box and then press the desired key combination on your keyboard (e.g. ",
    shortcuts_help_title: "How to record a shortcut?",
    usb_printer: "USB Printer",
    usb_printer_desc: "Connect printer via USB and tap Refresh.",
  },
} satisfies Namespaces;

import type { Namespaces } from "../dictionary";

// The printer, kitchen-queue and shortcut tabs' own texts.
export default {
  settings: {
    android_escpos: "Impresión ESC/POS en Android",
    bt_printer: "Impresora Bluetooth",
    bt_printer_desc: "Elija una impresora térmica emparejada.",
    builtin_printer: "Impresora integrada",
    builtin_printer_desc:
      "Los datos ESC/POS se envían a 127.0.0.1:9100, el servicio de impresión local de SUNMI, PAX, Imin y la mayoría de los TPV Android. No hace falta configurar nada.",
    loading_pos: "Cargando los ajustes del TPV...",
    not_selected: "Sin elegir",
    paper_width_dots: "58 mm = 384 · 80 mm = 512 o 576 puntos",
    printer_ip: "Dirección IP de la impresora",
    queue_pickup: "Sistema de cola y recogida",
    queue_pickup_desc: "Configure la pantalla de estado de pedidos para clientes y la recogida.",
    queue_remove_delay: "Retraso de retirada automática (segundos)",
    queue_remove_delay_desc:
      "Tiempo (en segundos) antes de que un pedido recogido desaparezca de la pantalla.",
    refresh_printer_lists: "Actualizar las listas de impresoras",
    select_printer_ph: "Elija una impresora...",
    send_test_receipt: "Imprimir ticket de prueba",
    shortcuts_help_after:
      "). El cambio se guarda al instante. Evite los atajos reservados del sistema como Alt+F4.",
    shortcuts_help_before:
      "Pulse en la casilla de un atajo y después la combinación de teclas que quiera (p. ej. ",
    shortcuts_help_title: "¿Cómo se graba un atajo?",
    usb_printer: "Impresora USB",
    usb_printer_desc: "Conecte la impresora por USB y pulse Actualizar.",
  },
} satisfies Namespaces;

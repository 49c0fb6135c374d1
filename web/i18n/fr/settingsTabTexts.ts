import type { Namespaces } from "../dictionary";

// The printer, kitchen-queue and shortcut tabs' own texts.
export default {
  settings: {
    android_escpos: "Impression ESC/POS Android",
    bt_printer: "Imprimante Bluetooth",
    bt_printer_desc: "Choisissez une imprimante thermique appairée.",
    builtin_printer: "Imprimante intégrée",
    builtin_printer_desc:
      "Les données ESC/POS partent vers 127.0.0.1:9100, le service d'impression local des terminaux SUNMI, PAX, Imin et de la plupart des caisses Android. Aucun réglage n'est nécessaire.",
    loading_pos: "Chargement des réglages de la caisse...",
    not_selected: "Non choisie",
    paper_width_dots: "58 mm = 384 · 80 mm = 512 ou 576 points",
    printer_ip: "Adresse IP de l'imprimante",
    queue_pickup: "File d'attente et retrait",
    queue_pickup_desc:
      "Réglez l'écran de suivi des commandes côté client et le retrait des commandes.",
    queue_remove_delay: "Délai de retrait automatique (secondes)",
    queue_remove_delay_desc:
      "Temps (en secondes) avant qu'une commande retirée disparaisse de l'écran.",
    refresh_printer_lists: "Actualiser les listes d'imprimantes",
    select_printer_ph: "Choisir une imprimante...",
    send_test_receipt: "Imprimer un ticket de test",
    shortcuts_help_after:
      "). La modification est enregistrée aussitôt. Évitez les raccourcis réservés au système comme Alt+F4.",
    shortcuts_help_before:
      "Cliquez sur la case d'un raccourci puis appuyez sur la combinaison de touches voulue (par ex. ",
    shortcuts_help_title: "Comment enregistrer un raccourci ?",
    usb_printer: "Imprimante USB",
    usb_printer_desc: "Branchez l'imprimante en USB puis touchez Actualiser.",
  },
} satisfies Namespaces;

import type { Namespaces } from "../dictionary";

// The till's answers to staff: the payment-success screen, the floor plan's modes, the
// refused controls' reasons and the register's below-zero question.
export default {
  payment_success: {
    title: "Paiement effectué",
    order: "Commande",
    change_due: "Monnaie à rendre",
    paid: "Montant payé",
    on_account: "Sur le compte du client",
    receipt_printing: "Impression du ticket…",
    receipt_printed: "Ticket imprimé",
    receipt_failed: "Ticket non imprimé : vérifiez l'imprimante",
    next: "Commande suivante",
  },
  tables: {
    mode_order: "Mode commande",
    mode_layout: "Mode plan",
  },
  cash: {
    below_zero_warning:
      "Cette opération rendra le solde de la caisse négatif. Solde actuel : {{current}}, montant : {{amount}}, solde après : {{result}}. Voulez-vous continuer ?",
  },
  promotions: {
    engine_off:
      "Les promotions sont désactivées : la caisse n'en applique aucune, active ou non, tant que Activer les promotions n'est pas coché dans Paramètres → Général.",
    engine_off_link: "Ouvrir Paramètres → Général",
  },
  access: {
    needs_right: "Nécessite {{right}} : demandez à un responsable",
  },
  "": {
    discount_above_whole: "Une remise en pourcentage ne peut pas dépasser 100 %.",
  },
} satisfies Namespaces;

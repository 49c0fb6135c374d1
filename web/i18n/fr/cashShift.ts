import type { Namespaces } from "../dictionary";

// The cash shift dialog's own texts beside the shared ones of the till's neighbours.
export default {
  cash_shift: {
    register: "Caisse",
    opened_by: "Ouverte par",
    since: "Depuis",
    cash_refunds: "Remboursements en espèces",
    error_required: "Saisissez un montant.",
    error_invalid: "Saisissez un nombre, par exemple 12,50.",
    error_negative: "Le montant ne peut pas être négatif.",
    error_zero: "Saisissez un montant supérieur à 0.",
    pending_warning: "{{count}} commande(s) de ce service sont encore en attente.",
    session_open: "Cette caisse a déjà une session ouverte.",
    needs_right: "Nécessite le droit {{right}}.",
    register_cash: "Espèces de la caisse",
    opening_gap: "Écart avec la caisse",
    gap_question: "D'où vient l'écart ?",
    gap_from_safe: "Espèces apportées du coffre",
    gap_to_safe: "Espèces déposées au coffre",
    gap_counted: "Un écart de comptage",
    reprint_last_z: "Réimprimer le dernier Z",
    no_closed_shift: "Aucune session clôturée à imprimer.",
    session_closed: "Cette session de caisse est déjà clôturée.",
    no_register: "Aucune caisse active n'accepte les espèces.",
    opened: "Service ouvert",
    movement_saved: "Mouvement d'espèces enregistré",
    closed: "Service clôturé",
    failed: "Le service n'a pas pu être enregistré",
  },
} satisfies Namespaces;

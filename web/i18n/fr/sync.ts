import type { Namespaces } from "../dictionary";

// The sync status banner and the error pages.
export default {
  sync: {
    critical_fail: "Échec du chargement de données essentielles : ",
    pos_warning: "Le point de vente risque de ne pas fonctionner correctement.",
    some_fail: "Certaines données n’ont pas pu être chargées : ",
    pos_available: "Les fonctions principales du point de vente restent disponibles.",
    retrying: "Nouvel essai…",
    retry: "Réessayer",
    dismiss: "Masquer l’avertissement",
    unknown_error: "Erreur inconnue",
    "labels.settings": "Menu et catégories",
    "labels.orders": "Commandes",
    "labels.registers": "Caisses",
    "labels.users": "Comptes du personnel",
    "labels.customers": "Clients",
    "labels.payments": "Paiements",
    "labels.expenses": "Dépenses",
    "labels.expenseCategories": "Catégories de dépenses",
    "labels.transactions": "Transactions",
    "labels.tables": "Tables",
    "labels.loyalty": "Fidélité",
  },
  common: {
    try_again: "Réessayer",
    go_home: "Retour à l’accueil",
    loading: "Chargement...",
  },
  errors: {
    application_error: "Erreur de l’application",
    unexpected_error_occurred: "Une erreur inattendue s’est produite",
    go_home: "Retour à l’accueil",
    something_went_wrong: "Une erreur s’est produite",
    something_went_wrong_title: "Une erreur s’est produite !",
    page_not_found: "Page introuvable",
    "404": "404",
  },
} satisfies Namespaces;

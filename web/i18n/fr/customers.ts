import type { Namespaces } from "../dictionary";

// The customer list, guest customers and the online-customer question.
export default {
  customers: {
    title: "Clients",
    subtitle: "Gérez votre fichier clients",
    new_customer: "Nouveau client",
    "filters.birthdate_range": "Dates d'anniversaire",
    "filters.clear": "Effacer les filtres",
    search_placeholder: "Rechercher des clients...",
    "table.avatar": "Photo",
    "table.name": "Nom",
    "table.phone": "Téléphone",
    "table.status": "Statut",
    "table.solde": "Solde",
    "table.birth_date": "Date de naissance",
    "table.actions": "Actions",
    "table.no_customers": "Aucun client trouvé",
    "pagination.showing": "Affichage de {{start}} à {{end}} sur {{total}}",
    "pagination.page": "Page {{current}} sur {{total}}",
  },
  "": {
    guest_customer: "Client invité",
    save_as_customer: "Enregistrer comme client",
    save_as_customer_done: "Client enregistré",
    guest_orders_adopted: "{{count}} commande(s) rattachée(s) à ce client.",
    link_to_existing_title: "Client existant trouvé",
    link_to_existing_desc:
      "« {{name}} » a déjà ce numéro de téléphone. Rattacher les commandes de cet invité à ce client plutôt que de créer un doublon ?",
    link_to_existing: "Rattacher à {{name}}",
    create_new_customer_anyway: "Créer quand même un nouveau client",
    cc_ask_title: "Créer des fiches clients pour les commandes en ligne ?",
    cc_ask_desc:
      "Vous pouvez enregistrer chaque acheteur en ligne dans votre liste de clients, ou les garder comme invités sur la commande (recommandé — la liste reste propre). Un invité peut être enregistré comme client à tout moment. Ce choix s'applique à toutes les futures commandes en ligne et se modifie dans Paramètres → Intégrations.",
    cc_ask_keep_guests: "Garder comme invités (recommandé)",
    cc_ask_always_create: "Toujours créer des clients",
    "messages.delete_confirmation": "Ce client sera supprimé.",
  },
} satisfies Namespaces;

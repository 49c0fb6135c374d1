import type { Namespaces } from "../dictionary";

// The dashboard.
export default {
  dashboard: {
    title: "Aperçu du tableau de bord",
    welcome: "Bon retour",
    quickActions: "Actions rapides",
    syncing: "Synchronisation...",
    todaySales: "Ventes du jour",
    todayExpenses: "Dépenses du jour",
    netProfit: "Net prévu (aujourd'hui)",
    activeOrders: "Commandes actives",
    kitchenServing: "En cuisine et en service",
    popularDishes: "Plats populaires",
    mostOrdered: "Articles les plus commandés",
    ordersAllTime: "commandes au total",
    noSalesData: "Aucune donnée de vente pour l'instant.",
    recentOrders: "Commandes récentes",
    liveFeed: "Flux en direct des transactions du jour",
    noOrdersToday: "Aucune commande aujourd'hui",
    items: "articles",
    orders: "commandes",
    noPermission: "Vous n'avez pas l'autorisation de voir le tableau de bord.",
    noAccess: "Vous n'avez pas le droit de consulter le tableau de bord.",
    goBack: "Retour",
    totalPersons: "Total des personnes",
    seatedAndExpected: "Installés et attendus",
    showData: "Afficher les données du tableau de bord",
    hideData: "Masquer les données du tableau de bord",
    showShort: "Afficher",
    hideShort: "Masquer",
    quickActionsShort: "Raccourcis",
    dataHidden: "Données du tableau de bord masquées",
    dataHiddenHint:
      "Choisissez « Afficher les données du tableau de bord » pour voir les chiffres du jour.",
    loading: "Chargement du tableau de bord",
  },
} satisfies Namespaces;

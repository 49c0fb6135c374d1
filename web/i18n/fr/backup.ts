import type { Namespaces } from "../dictionary";

export default {
  settings: {
    "backup.title": "Sauvegarde et restauration",
    "backup.desc":
      "Enregistrez toutes vos données dans un seul fichier et restaurez-les quand vous le souhaitez. Fonctionne entièrement hors ligne.",
    "backup.desktop_only_title": "Disponible dans l'application de bureau",
    "backup.desktop_only_desc":
      "La sauvegarde et la restauration fonctionnent dans l'application de bureau Quenzo.",
    "backup.back": "Retour",
    "backup.backup_title": "Créer une sauvegarde",
    "backup.backup_card_desc":
      "Enregistrez toutes vos données dans un seul fichier .qbk transportable.",
    "backup.restore_title": "Restaurer une sauvegarde",
    "backup.restore_card_desc":
      "Remplacez les données actuelles par le contenu d'un fichier de sauvegarde.",
    "backup.restore_card_warn": "Destructif — demande une confirmation et votre code PIN",
    "backup.data_location_label": "Emplacement des données",
    "backup.data_location_portable": "Portable",
    "backup.data_location_custom": "Personnalisé",
    "backup.data_location_system": "Dossier système",
    "backup.folder_label": "Dossier de sauvegarde par défaut",
    "backup.folder_unset": "Non défini — il vous sera demandé lors de la sauvegarde",
    "backup.folder_change": "Modifier",
    "backup.auto_label": "Créer automatiquement une sauvegarde à la fermeture de l'application",
    "backup.auto_desc":
      "À la fermeture, Quenzo enregistre discrètement une sauvegarde dans votre dossier par défaut et ne garde que la plus récente (quenzo-autobackup.qbk).",
    "backup.auto_no_folder_hint":
      "Il vous sera demandé de choisir un dossier lors de la première exécution.",
    "backup.recovery_title": "Le dernier démarrage a trouvé une restauration inachevée",
    "backup.recovery_rolled_back":
      "Vos données ont été remises telles qu'elles étaient avant la restauration. Rien n'a été perdu ; vous pouvez relancer la restauration.",
    "backup.recovery_completed":
      "La restauration a été interrompue tout à la fin ; les données restaurées sont en place.",
    "backup.recovery_failed":
      "Les données n'ont pas pu être remises automatiquement. N'encaissez pas de ventes ; contactez le support avec ce détail : {{detail}}",
    "backup.backup_btn": "Sauvegarder maintenant",
    "backup.backup_running": "Sauvegarde en cours…",
    "backup.progress_choose_folder": "Choisissez un dossier…",
    "backup.progress_preparing": "Préparation d'une sauvegarde cohérente…",
    "backup.progress_writing": "Écriture du fichier de sauvegarde…",
    "backup.backup_done": "Sauvegarde créée",
    "backup.backup_failed": "Échec de la sauvegarde",
    "backup.no_room_data":
      "Pas assez d'espace libre sur le disque qui contient vos données : il manque {{missing}} Mo ({{needed}} Mo nécessaires, {{free}} Mo libres). Libérez de l'espace sur cet ordinateur, puis réessayez.",
    "backup.no_room_folder":
      "Pas assez d'espace libre dans le dossier de sauvegarde : il manque {{missing}} Mo ({{needed}} Mo nécessaires, {{free}} Mo libres). Libérez de l'espace ou choisissez un autre dossier.",
    "backup.no_room_margin":
      "La sauvegarde occupe environ {{backup}} Mo, et {{margin}} Mo sont gardés libres à côté.",
    "backup.restore_warning":
      "La restauration REMPLACE toutes les données actuelles (produits, commandes, clients, personnel, paramètres) par le contenu de la sauvegarde. Une copie de sécurité de vos données actuelles est d'abord effectuée.",
    "backup.restore_choose": "Choisir un fichier de sauvegarde (.qbk)",
    "backup.restore_validating": "Vérification de la sauvegarde…",
    "backup.restore_invalid": "Ce fichier n'a pas pu être vérifié :",
    "backup.confirm_label": "Tapez « RESTORE » pour confirmer",
    "backup.pin_label": "Code PIN de sécurité",
    "backup.restore_btn": "Remplacer toutes les données et restaurer",
    "backup.pin_bad": "Code PIN de sécurité incorrect.",
    "backup.pin_not_set":
      "Aucun code PIN de sécurité n'est défini pour votre compte. Définissez-en un, puis réessayez.",
    "backup.restore_dont_close": "Veuillez ne pas fermer l'application pendant la restauration.",
    "backup.restore_warnings": "Restauré avec des avertissements",
    "backup.restore_done": "Restauration terminée",
    "backup.restore_reloading": "Rechargement de l'application…",
    "backup.restore_kept_backup":
      "La dernière sauvegarde automatique, de vos données telles qu'elles étaient avant cette restauration, est conservée sous {{file}} : elle peut être restaurée depuis cet écran.",
    "backup.notice_skipped_no_folder":
      "La sauvegarde automatique à la dernière fermeture a été ignorée : aucun dossier de sauvegarde n'a été choisi.",
    "backup.notice_reason_no_room":
      "le disque du dossier de sauvegarde n'avait pas assez d'espace libre",
    "backup.notice_reason_no_folder":
      "le dossier de sauvegarde est introuvable (la clé est-elle branchée ?)",
    "backup.notice_reason_server_down": "le serveur de données ne répondait pas",
    "backup.notice_reason_failed": "la sauvegarde n'a pas pu être écrite",
    "backup.auto_failed": "La sauvegarde automatique à la dernière fermeture a échoué : {{error}}",
    "backup.notice_open": "Ouvrir Sauvegarde et restauration",
    "backup.auto_config_refused":
      "La sauvegarde automatique n'a pas été modifiée ; elle garde son dossier et son réglage.",
    "backup.step_validating": "Vérification de la sauvegarde…",
    "backup.step_safety_snapshot": "Création d'une copie de sécurité…",
    "backup.step_stopping": "Arrêt des services…",
    "backup.step_restoring_database": "Restauration de la base de données…",
    "backup.step_restoring_files": "Restauration des fichiers…",
    "backup.step_restoring_settings": "Restauration des paramètres…",
    "backup.step_finalizing": "Finalisation…",
    "backup.cat_products": "Produits",
    "backup.cat_customers": "Clients",
    "backup.cat_inventory": "Stock",
    "backup.cat_orders": "Commandes",
    "backup.cat_settings": "Paramètres",
    "backup.cat_images": "Images",
    "backup.total_records": "Total des enregistrements",

    "exercise.new_title": "Nouvel exercice…",
    "exercise.new_card_desc":
      "Clôturez l'année en cours et commencez-en une nouvelle en reportant les données de votre choix.",
    "exercise.new_card_warn":
      "Archive, puis remet à zéro les données d'exploitation — demande une confirmation et votre code PIN",
    "exercise.new_desc":
      "Archivez l'exercice en cours (conservé en lecture seule) et ouvrez-en un nouveau. Choisissez ce qui est reporté ; les données d'exploitation sont remises à zéro. Une archive complète est d'abord enregistrée.",
    "exercise.preflight_title": "Clôturez d'abord l'activité en cours",
    "exercise.preflight_desc":
      "Il y a {{held}} commande(s) ouverte(s) et {{sessions}} session(s) de caisse ouverte(s). Clôturez-les avant de commencer un nouvel exercice.",
    "exercise.preflight_action_hint":
      "Utilisez « Tout terminer et clôturer » ci-dessous pour terminer chaque commande ouverte et clôturer chaque session ouverte automatiquement, puis commencer le nouvel exercice.",
    "exercise.closing_label": "Exercice clôturé",
    "exercise.new_name_label": "Nom du nouvel exercice",
    "exercise.carry_title": "Reporter sur le nouvel exercice",
    "exercise.carry_balances_title": "Soldes d'ouverture",
    "exercise.carry_products": "Produits et menu",
    "exercise.carry_customers": "Clients",
    "exercise.carry_suppliers": "Fournisseurs",
    "exercise.carry_inventory_items": "Articles de stock et recettes",
    "exercise.carry_expense_categories": "Catégories de dépenses",
    "exercise.carry_tables": "Tables et salles",
    "exercise.carry_staff": "Serveurs et livreurs",
    "exercise.carry_promotions": "Promotions",
    "exercise.carry_customer_balances": "Soldes clients (créances)",
    "exercise.carry_supplier_balances": "Soldes fournisseurs (dettes)",
    "exercise.carry_inventory_qty": "Quantités en stock",
    "exercise.carry_cash_balances": "Soldes des caisses",
    "exercise.carry_loyalty": "Points de fidélité",
    "exercise.reset_note":
      "{{total}} enregistrements d'exploitation (commandes, paiements, mouvements de caisse et de stock, dépenses, rapports, registres de fidélité et fournisseurs…) seront remis à zéro. Tout est d'abord conservé dans l'archive.",
    "exercise.confirm_label": "Tapez « NEW EXERCISE » pour confirmer",
    "exercise.pin_label": "Code PIN de sécurité",
    "exercise.run_btn": "Archiver et commencer un nouvel exercice",
    "exercise.complete_close_btn": "Tout terminer et clôturer",
    "exercise.resolve_hint":
      "Saisissez le nouveau nom, la confirmation et le code PIN ci-dessus pour activer.",
    "exercise.progress_archiving": "Archivage de l'exercice en cours…",
    "exercise.progress_rolling": "Démarrage du nouvel exercice…",
    "exercise.progress_resolving": "Finalisation des commandes ouvertes et clôture des sessions…",
    "exercise.progress_return_point": "Enregistrement d'un point de retour…",
    "exercise.progress_opening": "Ouverture de l'exercice archivé…",
    "exercise.done": "Nouvel exercice commencé. Redémarrage…",
    "exercise.history_title": "Exercices",
    "exercise.history_empty": "Aucun exercice pour le moment.",
    "exercise.status_active": "Actif",
    "exercise.status_archived": "Archivé",
    "exercise.review_btn": "Restaurer pour consulter",
    "exercise.reviewing_banner": "Consultation de l'exercice archivé « {{name}} » (lecture seule)",
    "exercise.return_current": "Revenir à l'exercice en cours",
    "exercise.review_not_opened":
      "L'exercice archivé n'a pas pu être ouvert. Les données actuelles restent en service et les ventes continuent :",
    "update.title": "Mise à jour de Quenzo POS",
    "update.checking": "Recherche de mises à jour pour garder votre système sûr...",
    "update.required": "Une version plus récente est requise pour accéder à Quenzo POS.",
    "update.backing_up": "Sauvegarde de la base de données...",
    "update.backing_up_hint":
      "Mise en sécurité des ventes locales et de la configuration avant l'installation de la mise à jour.",
    "update.downloading": "Téléchargement et installation de la nouvelle mise à jour...",
    "update.ready": "Mise à jour téléchargée avec succès !",
    "update.ready_hint": "Cliquez ci-dessous pour relancer Quenzo POS et appliquer la mise à jour.",
    "update.relaunch": "Relancer Quenzo POS",
    "update.backup_failed":
      "La sauvegarde de la base de données a échoué. Mise à jour annulée pour protéger les données.",
    "update.failed": "Échec de la mise à jour",
    "update.network_failed":
      "La connexion réseau a échoué pendant la nouvelle tentative de mise à jour.",
    "update.unexpected": "Une erreur inattendue s'est produite pendant la mise à jour.",
    "update.retrying": "Nouvelle tentative dans {{seconds}} secondes...",
    "update.retry_now": "Réessayer maintenant",
    "update.policy": "Politique de mise à jour stricte activée",
  },
  host: {
    backup_busy:
      "Une autre sauvegarde ou restauration est en cours. Réessayez quand elle sera terminée.",
    backup_folder_missing: "Le dossier de sauvegarde choisi n'existe pas.",
    restore_not_granted:
      "La restauration n'a pas été confirmée par un PIN de sécurité. Saisissez votre PIN et réessayez.",
    review_return_point_refused:
      "Le point de retour doit être un fichier de sauvegarde que ce terminal vient d'écrire.",
    backup_folder_refused: "Choisissez le dossier de sauvegarde avec le sélecteur de dossier.",
    restore_path_refused:
      "Ce fichier de sauvegarde ne peut pas être restauré d'ici. Choisissez-le avec « Choisir un fichier de sauvegarde » et réessayez.",
    cloud_address_refused:
      "Changer l'adresse du lien en ligne demande le droit de gérer les paramètres sur ce terminal.",
    cloud_server_only: "La liaison Cloud ne se configure que sur le terminal serveur.",
    backup_failed:
      "La sauvegarde n'a pas pu être écrite. Le détail figure dans le journal du terminal.",
    backup_unreadable:
      "Ce fichier ne peut pas être lu comme une sauvegarde. Le détail figure dans le journal du terminal.",
    restore_failed: "La restauration a échoué. Le détail figure dans le journal du terminal.",
    auto_backup_config_failed:
      "Les réglages de sauvegarde automatique n'ont pas pu être enregistrés.",
    review_state_failed: "La revue n'a pas pu être ouverte ou fermée.",
    exit_backup_failed:
      "La sauvegarde automatique à la fermeture a échoué. Le détail figure dans le journal du terminal.",
    update_failed:
      "La mise à jour n'a pas pu être installée. Le détail figure dans le journal du terminal.",
    cloud_config_failed: "Les réglages du lien en ligne n'ont pas pu être enregistrés.",
    restore_rolled_back:
      "La restauration a échoué et vos données ont été remises comme avant. Le détail figure dans le journal du terminal.",
    restore_snapshot_put_back:
      "La restauration a échoué ; la copie de sécurité prise à son début a été remise en place et ce qui a été enregistré après a été mis de côté. Le détail figure dans le journal du terminal.",
    restore_not_put_back:
      "La restauration a échoué et vos données n'ont pas pu être remises en place. Rien n'a été supprimé : redémarrez Quenzo pour réessayer.",
    restore_server_running:
      "Le serveur de données fonctionne encore : la sauvegarde n'a pas été restaurée et rien n'a changé. Fermez toute autre copie de Quenzo et réessayez.",
    restore_no_room:
      "L'espace disque libre ne suffit pas pour la copie de sécurité : rien n'a été restauré. Libérez de l'espace et réessayez.",
    restore_snapshot_failed:
      "La copie de sécurité n'a pas pu être faite : rien n'a été restauré. Le détail figure dans le journal du terminal.",
    backup_no_room:
      "L'espace disque libre ne suffit pas pour la sauvegarde. Libérez de l'espace ou choisissez un autre dossier.",
  },
} satisfies Namespaces;

import type { Namespaces } from "../dictionary";

export default {
  settings: {
    "backup.title": "Copia de seguridad y restauración",
    "backup.desc":
      "Guarde todos sus datos en un solo archivo y restáurelos cuando lo necesite. Funciona totalmente sin conexión.",
    "backup.desktop_only_title": "Disponible en la aplicación de escritorio",
    "backup.desktop_only_desc":
      "La copia de seguridad y la restauración funcionan en la aplicación de escritorio de Quenzo.",
    "backup.back": "Volver",
    "backup.backup_title": "Crear una copia de seguridad",
    "backup.backup_card_desc": "Guarde todos sus datos en un solo archivo .qbk portátil.",
    "backup.restore_title": "Restaurar una copia de seguridad",
    "backup.restore_card_desc":
      "Sustituya los datos actuales por el contenido de un archivo de copia de seguridad.",
    "backup.restore_card_warn": "Destructivo — requiere confirmación y su PIN",
    "backup.data_location_label": "Ubicación de los datos",
    "backup.data_location_portable": "Portátil",
    "backup.data_location_custom": "Personalizada",
    "backup.data_location_system": "Carpeta del sistema",
    "backup.folder_label": "Carpeta de copias predeterminada",
    "backup.folder_unset": "Sin definir — se le preguntará al hacer la copia",
    "backup.folder_change": "Cambiar",
    "backup.auto_label": "Crear automáticamente una copia de seguridad al cerrar la aplicación",
    "backup.auto_desc":
      "Al salir, Quenzo guarda discretamente una copia en su carpeta predeterminada y conserva solo la más reciente (quenzo-autobackup.qbk).",
    "backup.auto_no_folder_hint":
      "Se le pedirá que elija una carpeta la primera vez que se ejecute.",
    "backup.recovery_title": "El último inicio encontró una restauración sin terminar",
    "backup.recovery_rolled_back":
      "Sus datos se dejaron como estaban antes de la restauración. No se perdió nada; puede volver a restaurar.",
    "backup.recovery_completed":
      "La restauración se interrumpió al final; los datos restaurados están en su sitio.",
    "backup.recovery_failed":
      "Los datos no se pudieron recuperar solos. No registre ventas; contacte con soporte con este detalle: {{detail}}",
    "backup.backup_btn": "Hacer copia ahora",
    "backup.backup_running": "Haciendo la copia…",
    "backup.progress_choose_folder": "Elija una carpeta…",
    "backup.progress_preparing": "Preparando una copia coherente…",
    "backup.progress_writing": "Escribiendo el archivo de copia…",
    "backup.backup_done": "Copia de seguridad creada",
    "backup.backup_failed": "La copia de seguridad falló",
    "backup.no_room_data":
      "No hay suficiente espacio libre en el disco que guarda sus datos: faltan {{missing}} MB ({{needed}} MB necesarios, {{free}} MB libres). Libere espacio en este equipo y vuelva a intentarlo.",
    "backup.no_room_folder":
      "No hay suficiente espacio libre en la carpeta de copias: faltan {{missing}} MB ({{needed}} MB necesarios, {{free}} MB libres). Libere espacio allí o elija otra carpeta.",
    "backup.no_room_margin":
      "La copia ocupa unos {{backup}} MB, y se dejan {{margin}} MB libres a su lado.",
    "backup.restore_warning":
      "Restaurar SUSTITUYE todos los datos actuales (productos, pedidos, clientes, personal, ajustes) por el contenido de la copia. Antes se hace una copia de seguridad de sus datos actuales.",
    "backup.restore_choose": "Elegir un archivo de copia (.qbk)",
    "backup.restore_validating": "Verificando la copia…",
    "backup.restore_invalid": "No se pudo verificar este archivo:",
    "backup.confirm_label": "Escriba 'RESTORE' para confirmar",
    "backup.pin_label": "PIN de seguridad",
    "backup.restore_btn": "Sustituir todos los datos y restaurar",
    "backup.pin_bad": "PIN de seguridad incorrecto.",
    "backup.pin_not_set":
      "Su cuenta no tiene un PIN de seguridad. Defina uno primero y vuelva a intentarlo.",
    "backup.restore_dont_close": "No cierre la aplicación mientras se restaura.",
    "backup.restore_warnings": "Restaurado con advertencias",
    "backup.restore_done": "Restauración completada",
    "backup.restore_reloading": "Recargando la aplicación…",
    "backup.restore_kept_backup":
      "La última copia de seguridad automática, de sus datos tal como estaban antes de esta restauración, se conserva como {{file}}: puede restaurarse desde esta pantalla.",
    "backup.notice_skipped_no_folder":
      "La copia de seguridad automática del último cierre se omitió: no se eligió ninguna carpeta de copias.",
    "backup.notice_reason_no_room":
      "el disco de la carpeta de copias no tenía suficiente espacio libre",
    "backup.notice_reason_no_folder":
      "no se encontró la carpeta de copias (¿está conectada la memoria?)",
    "backup.notice_reason_server_down": "el servidor de datos no respondía",
    "backup.notice_reason_failed": "no se pudo escribir la copia",
    "backup.auto_failed": "La copia de seguridad automática al último cierre falló: {{error}}",
    "backup.notice_open": "Abrir Copia de seguridad y restauración",
    "backup.auto_config_refused":
      "La copia de seguridad automática no se cambió; conserva su carpeta y su ajuste.",
    "backup.step_validating": "Verificando la copia…",
    "backup.step_safety_snapshot": "Creando una copia de seguridad previa…",
    "backup.step_stopping": "Deteniendo los servicios…",
    "backup.step_restoring_database": "Restaurando la base de datos…",
    "backup.step_restoring_files": "Restaurando los archivos…",
    "backup.step_restoring_settings": "Restaurando los ajustes…",
    "backup.step_finalizing": "Finalizando…",
    "backup.cat_products": "Productos",
    "backup.cat_customers": "Clientes",
    "backup.cat_inventory": "Inventario",
    "backup.cat_orders": "Pedidos",
    "backup.cat_settings": "Ajustes",
    "backup.cat_images": "Imágenes",
    "backup.total_records": "Total de registros",

    "exercise.new_title": "Nuevo ejercicio…",
    "exercise.new_card_desc":
      "Cierre el año en curso y empiece uno nuevo, trasladando los datos que elija.",
    "exercise.new_card_warn":
      "Archiva y luego reinicia los datos operativos — requiere confirmación y su PIN",
    "exercise.new_desc":
      "Archive el ejercicio actual (se conserva de solo lectura) y abra uno nuevo. Elija qué se traslada; los datos operativos se reinician. Antes se guarda un archivo completo.",
    "exercise.preflight_title": "Cierre primero la actividad abierta",
    "exercise.preflight_desc":
      "Hay {{held}} pedido(s) abierto(s) y {{sessions}} sesión(es) de caja abierta(s). Ciérrelos antes de empezar un nuevo ejercicio.",
    "exercise.preflight_action_hint":
      "Use «Completar y cerrar todo» abajo para completar cada pedido abierto y cerrar cada sesión abierta automáticamente, y después empezar el nuevo ejercicio.",
    "exercise.closing_label": "Ejercicio que se cierra",
    "exercise.new_name_label": "Nombre del nuevo ejercicio",
    "exercise.carry_title": "Trasladar al nuevo ejercicio",
    "exercise.carry_balances_title": "Saldos de apertura",
    "exercise.carry_products": "Productos y menú",
    "exercise.carry_customers": "Clientes",
    "exercise.carry_suppliers": "Proveedores",
    "exercise.carry_inventory_items": "Artículos de inventario y recetas",
    "exercise.carry_expense_categories": "Categorías de gastos",
    "exercise.carry_tables": "Mesas y salas",
    "exercise.carry_staff": "Camareros y repartidores",
    "exercise.carry_promotions": "Promociones",
    "exercise.carry_customer_balances": "Saldos de clientes (cuentas por cobrar)",
    "exercise.carry_supplier_balances": "Saldos de proveedores (cuentas por pagar)",
    "exercise.carry_inventory_qty": "Cantidades de inventario",
    "exercise.carry_cash_balances": "Saldos de las cajas",
    "exercise.carry_loyalty": "Puntos de fidelidad",
    "exercise.reset_note":
      "Se reiniciarán {{total}} registros operativos (pedidos, pagos, movimientos de caja y de stock, gastos, informes, libros de fidelidad y de proveedores…). Todo queda guardado antes en el archivo.",
    "exercise.confirm_label": "Escriba 'NEW EXERCISE' para confirmar",
    "exercise.pin_label": "PIN de seguridad",
    "exercise.run_btn": "Archivar y empezar nuevo ejercicio",
    "exercise.complete_close_btn": "Completar y cerrar todo",
    "exercise.resolve_hint":
      "Introduzca arriba el nuevo nombre, la confirmación y el PIN para activarlo.",
    "exercise.progress_archiving": "Archivando el ejercicio actual…",
    "exercise.progress_rolling": "Empezando el nuevo ejercicio…",
    "exercise.progress_resolving": "Completando pedidos abiertos y cerrando sesiones…",
    "exercise.progress_return_point": "Guardando un punto de retorno…",
    "exercise.progress_opening": "Abriendo el ejercicio archivado…",
    "exercise.done": "Nuevo ejercicio iniciado. Reiniciando…",
    "exercise.history_title": "Ejercicios",
    "exercise.history_empty": "Todavía no hay ejercicios.",
    "exercise.status_active": "Activo",
    "exercise.status_archived": "Archivado",
    "exercise.review_btn": "Restaurar para consultar",
    "exercise.reviewing_banner": "Consultando el ejercicio archivado «{{name}}» (solo lectura)",
    "exercise.return_current": "Volver al actual",
    "exercise.review_not_opened":
      "No se pudo abrir el ejercicio archivado. Los datos actuales siguen en uso y las ventas continúan:",
    "update.title": "Actualización de Quenzo POS",
    "update.checking": "Buscando actualizaciones para mantener su sistema seguro...",
    "update.required": "Se requiere una versión más reciente para acceder a Quenzo POS.",
    "update.backing_up": "Haciendo copia de seguridad de la base de datos...",
    "update.backing_up_hint":
      "Protegiendo las ventas locales y la configuración antes de instalar la actualización.",
    "update.downloading": "Descargando e instalando la nueva actualización...",
    "update.ready": "¡Actualización descargada correctamente!",
    "update.ready_hint": "Haga clic abajo para reiniciar Quenzo POS y aplicar la actualización.",
    "update.relaunch": "Reiniciar Quenzo POS",
    "update.backup_failed":
      "La copia de seguridad de la base de datos falló. Actualización cancelada para proteger los datos.",
    "update.failed": "La actualización falló",
    "update.network_failed": "La conexión de red falló al reintentar la actualización.",
    "update.unexpected": "Se produjo un error inesperado durante la actualización.",
    "update.retrying": "Reintentando en {{seconds}} segundos...",
    "update.retry_now": "Reintentar ahora",
    "update.policy": "Política de actualización estricta activada",
  },
  host: {
    backup_busy:
      "Hay otra copia de seguridad o restauración en curso. Vuelva a intentarlo cuando termine.",
    backup_folder_missing: "La carpeta de copias de seguridad elegida no existe.",
    restore_not_granted:
      "La restauración no se confirmó con un PIN de seguridad. Introduzca su PIN y vuelva a intentarlo.",
    review_return_point_refused:
      "El punto de retorno debe ser un archivo de copia que este terminal acaba de escribir.",
    backup_folder_refused: "Elija la carpeta de copias con el selector de carpetas.",
    restore_path_refused:
      "Este archivo de copia no se puede restaurar desde aquí. Elíjalo con «Elegir un archivo de copia» y vuelva a intentarlo.",
    cloud_address_refused:
      "Cambiar la dirección del enlace en línea requiere el permiso de gestionar la configuración en este terminal.",
    cloud_server_only:
      "La configuración de la nube solo se puede establecer en el terminal servidor.",
    backup_failed:
      "No se pudo escribir la copia de seguridad. Los detalles están en el registro del terminal.",
    backup_unreadable:
      "Este archivo no se puede leer como copia de seguridad. Los detalles están en el registro del terminal.",
    restore_failed: "La restauración falló. Los detalles están en el registro del terminal.",
    auto_backup_config_failed: "No se pudo guardar la configuración de la copia automática.",
    review_state_failed: "No se pudo iniciar o terminar la revisión.",
    exit_backup_failed:
      "La copia automática al salir falló. Los detalles están en el registro del terminal.",
    update_failed:
      "No se pudo instalar la actualización. Los detalles están en el registro del terminal.",
    cloud_config_failed: "No se pudo guardar la configuración del enlace en línea.",
    restore_rolled_back:
      "La restauración falló y sus datos quedaron como estaban. Los detalles están en el registro del terminal.",
    restore_snapshot_put_back:
      "La restauración falló; se restituyó la copia de seguridad tomada al empezar y lo registrado después se guardó aparte. Los detalles están en el registro del terminal.",
    restore_not_put_back:
      "La restauración falló y no se pudieron devolver sus datos. No se borró nada: reinicie Quenzo para volver a intentarlo.",
    restore_server_running:
      "El servidor de datos sigue en marcha, así que la copia no se restauró y nada cambió. Cierre cualquier otra copia de Quenzo e inténtelo de nuevo.",
    restore_no_room:
      "No hay espacio libre suficiente para la copia de seguridad previa, así que no se restauró nada. Libere espacio e inténtelo de nuevo.",
    restore_snapshot_failed:
      "No se pudo tomar la copia de seguridad previa, así que no se restauró nada. Los detalles están en el registro del terminal.",
    backup_no_room:
      "No hay espacio libre suficiente para la copia de seguridad. Libere espacio o elija otra carpeta.",
  },
} satisfies Namespaces;

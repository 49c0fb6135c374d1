import type { Namespaces } from "../dictionary";

// The sales report's role preview and the dashboard's badges of the kitchen's two first states.
export default {
  zpreview: {
    button: "Vista por rol",
    title: "Informe Z — Vista previa por rol",
    subtitle:
      "Vea exactamente lo que ve cada rol antes de imprimir. Los importes ocultos muestran ••••.",
    cannot_view: "Este rol no puede ver el informe Z.",
  },
  status: {
    sent_to_kitchen: "Enviado a cocina",
    in_preparation: "En preparación",
  },
} satisfies Namespaces;

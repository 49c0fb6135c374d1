import type { Namespaces } from "../dictionary";

// What the till and the kitchen say through an outage and about other terminals' writes.
export default {
  sync: {
    offline_own_server:
      "غير متصل: توقف خادم البيانات الخاص بهذه المحطة. تبقى التغييرات على هذا الصندوق وتُحفظ عند عودته.",
  },
} satisfies Namespaces;

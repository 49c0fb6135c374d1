import type { Namespaces } from "../dictionary";

// What the till and the kitchen say through an outage and about other terminals' writes.
export default {
  sync: {
    offline_own_server:
      "离线：本终端自己的数据服务器已停止。更改保留在此收银台上，恢复后自动保存。",
  },
} satisfies Namespaces;

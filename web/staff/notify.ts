import type { Notify } from "../shell/access/toast";
import { toast } from "../shell/providers/toast";

/** The staff screens report through the one toast host. */
export const notify: Notify = ({ title, description, destructive }) => {
  toast({ title, description, variant: destructive ? "destructive" : "default" });
};

import { toast } from "../providers/toast";

/** What the sign-in screen hands to the page's toast host. */
export type Notify = (toast: {
  title: string;
  description?: string;
  destructive?: boolean;
}) => void;

/** The sign-in screen's outcomes on the one toast host. */
export const toastNotify: Notify = ({ title, description, destructive }) => {
  toast({ title, description, variant: destructive ? "destructive" : "default" });
};

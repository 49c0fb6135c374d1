/** What the sign-in screen hands to the page's toast host. */
export type Notify = (toast: {
  title: string;
  description?: string;
  destructive?: boolean;
}) => void;

export const consoleNotify: Notify = (toast) => {
  (toast.destructive ? console.warn : console.info)(toast.title, toast.description ?? "");
};

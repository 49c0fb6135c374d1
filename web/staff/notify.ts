/** The staff screens report through the one toast host, as the sign-in screen does. */
export { toastNotify as notify } from "../shell/access/toast";

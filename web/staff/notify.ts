import type { Translate } from "../i18n/translation";
import { toastNotify } from "../shell/access/toast";
import { isLastAdminError } from "./staffRules";

/** The staff screens report through the one toast host, as the sign-in screen does. */
export { toastNotify as notify };

/** A refused change to a member: the last administrator's guard has its own words. */
export function notifyRefused(t: Translate, error: unknown, failure: string): void {
  toastNotify({
    title: t("staff.error", "Error"),
    description: isLastAdminError(error)
      ? t(
          "staff.last_admin_error",
          "Cannot deactivate or delete the last active administrator. At least one active administrator must always exist.",
        )
      : failure,
    destructive: true,
  });
}

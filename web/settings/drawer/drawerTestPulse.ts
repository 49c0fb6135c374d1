import { cashDrawerApi, drawerErrorCode } from "../../pos/state/cashDrawerApi";
import { messageOf } from "../../shell/errorMessage";
import { toastError } from "../../shell/providers/toast";

export type TestOutcome = "ok" | "fail" | "refused";

/**
 * A settings test pulse leaves the same trace as a till opening: the server logs it first (and
 * may refuse it: then no pulse goes out and a toast says why), the outcome closes the row.
 */
export async function loggedTestPulse(
  pulse: () => Promise<void>,
  texts: { refusedTitle: string; refused: (code: string) => string },
  cashRegister = "",
): Promise<TestOutcome> {
  let logId: string;
  try {
    logId = await cashDrawerApi.openTestRequest(cashRegister);
  } catch (error) {
    toastError(texts.refusedTitle, texts.refused(drawerErrorCode(error) || messageOf(error)));
    return "refused";
  }
  try {
    await pulse();
    await cashDrawerApi.finalize(logId, true);
    return "ok";
  } catch (error) {
    await cashDrawerApi.finalize(logId, false, messageOf(error));
    return "fail";
  }
}

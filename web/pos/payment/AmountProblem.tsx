import { FormMessage, useNumberEntryMessage } from "../../ui";
import { amountProblem } from "./paymentMath";

/** Under an amount field of the payment dialog: why the typed text is no amount, if it is not. */
export function AmountProblem({ text }: { text: string }) {
  const explain = useNumberEntryMessage();
  const message = explain(amountProblem(text));
  return message ? <FormMessage className="text-xs">{message}</FormMessage> : null;
}

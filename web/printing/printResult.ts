// What every print answers: whether paper is known to have come out, and which way it went.

export type PrintPath = "escpos" | "native-pdf" | "iframe" | "android-escpos" | "none";

export type PrintFailureReason = "unconfigured" | "transport-failed" | "unconfirmed";

export interface PrintResult {
  ok: boolean;
  path: PrintPath;
  /** Only when `ok` is false; shown through the text "print.reason." + reason. */
  reason?: PrintFailureReason;
}

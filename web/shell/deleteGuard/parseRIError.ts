export interface RIErrorInfo {
  /** The data server refused because other records still reference this one. */
  blocked: boolean;
  message: string;
}

const REFERENCED = /\b(?:can't|cant|cannot) be deleted because it is still referenced/i;

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

/**
 * Tells a referenced-record refusal apart from any other failure. The data server answers it
 * with an `ri` member in the error's data, or (older servers) only with its message.
 */
export function parseRIError(error: unknown): RIErrorInfo {
  const e = isObject(error) ? error : {};
  const response = isObject(e.response) ? e.response : {};
  const message =
    (typeof response.message === "string" && response.message) ||
    (typeof e.message === "string" && e.message) ||
    "";
  // The client exposes the answer both as `response` and as `data`; its own data is inside.
  const data = isObject(e.data) ? e.data : {};
  const holders = [response.data, e.data, data.data];
  const blocked = holders.some((h) => isObject(h) && "ri" in h) || REFERENCED.test(message);
  return { blocked, message };
}

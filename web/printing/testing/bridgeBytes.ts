// The bytes of a native command's `data` as the host takes them: Base64 text (what the pages
// send) or a list of numbers (what older callers send). For stand-ins of the host in tests.
export function bridgeBytes(data: unknown): Uint8Array {
  if (typeof data === "string") return new Uint8Array(Buffer.from(data, "base64"));
  return Uint8Array.from(data as number[]);
}

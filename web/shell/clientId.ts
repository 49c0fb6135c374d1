// This terminal's identity for one run of the pages: the till stamps its live-order writes with
// it to recognise its own echoes, and the recovery ticket prints its first eight characters.
// It is made once per page load and never stored, so every run gets a new one.

export function randomId(): string {
  const cryptoApi = globalThis.crypto;
  if (cryptoApi?.randomUUID) return cryptoApi.randomUUID();
  const bytes = new Uint8Array(16);
  if (cryptoApi?.getRandomValues) cryptoApi.getRandomValues(bytes);
  else for (let i = 0; i < bytes.length; i++) bytes[i] = Math.floor(Math.random() * 256);
  return Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("");
}

export const clientId: string = randomId();

/** The short form printed on tickets: the first eight characters, upper-cased. */
export function machineLabel(id: string = clientId): string {
  return id.slice(0, 8).toUpperCase();
}

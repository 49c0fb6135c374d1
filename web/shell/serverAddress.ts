export const DEFAULT_SERVER_URL = "http://127.0.0.1:8090";
export const DEFAULT_SERVER_PORT = 8090;

const SCHEME = /^(https?):\/\//i;

/**
 * The canonical form of a typed data-server address: scheme, host and port, a scheme and a port
 * added when missing; a path or trailing slash is dropped (the data server answers at its root).
 * A scheme typed in capitals is written in small letters, since the client library only
 * recognises those.
 */
export function normalizeUrl(text: string): string {
  const trimmed = text.trim();
  if (trimmed === "") return DEFAULT_SERVER_URL;
  const scheme = SCHEME.exec(trimmed);
  const rest = scheme ? trimmed.slice(scheme[0].length) : trimmed;
  const authority = rest.split(/[/?#]/)[0];
  const withPort = authority.includes(":") ? authority : `${authority}:${DEFAULT_SERVER_PORT}`;
  return `${scheme ? scheme[1].toLowerCase() : "http"}://${withPort}`;
}

const IPV4 = /^(\d{1,3})\.(\d{1,3})\.(\d{1,3})\.(\d{1,3})$/;
const LABEL = /^[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?$/;

/** Whether a typed address names a host (IPv4 or host name) with an optional port 1..65535. */
export function isValidServerAddress(text: string): boolean {
  const trimmed = text.trim();
  if (trimmed === "") return false;
  const authority = trimmed.replace(SCHEME, "").split("/")[0];
  if (authority === "") return false;
  const parts = authority.split(":");
  if (parts.length > 2) return false;
  const [host, port] = parts;
  if (host === "") return false;
  if (port !== undefined) {
    if (!/^\d+$/.test(port)) return false;
    const value = Number(port);
    if (value < 1 || value > 65535) return false;
  }
  const ipv4 = IPV4.exec(host);
  if (ipv4) return ipv4.slice(1).every((group) => Number(group) <= 255);
  if (host.length > 253) return false;
  return host.split(".").every((label) => LABEL.test(label));
}

/** The address as the server-settings field shows it: without its scheme. */
export function withoutScheme(url: string): string {
  return url.replace(SCHEME, "");
}

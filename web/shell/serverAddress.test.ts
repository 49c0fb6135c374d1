import { describe, expect, it } from "vitest";
import { isValidServerAddress, normalizeUrl, withoutScheme } from "./serverAddress";

describe("normalizeUrl", () => {
  it.each([
    ["", "http://127.0.0.1:8090"],
    ["   ", "http://127.0.0.1:8090"],
    ["192.168.1.20", "http://192.168.1.20:8090"],
    ["192.168.1.20:9000", "http://192.168.1.20:9000"],
    ["https://10.0.0.2", "https://10.0.0.2:8090"],
    ["http://10.0.0.2:8090", "http://10.0.0.2:8090"],
    [" pos-server ", "http://pos-server:8090"],
    ["10.0.0.2/api/", "http://10.0.0.2:8090"],
    ["192.168.1.20/", "http://192.168.1.20:8090"],
    ["10.0.0.2:8090/base/", "http://10.0.0.2:8090"],
    ["https://pos-server:9443/_/?x=1", "https://pos-server:9443"],
    ["10.0.0.2?x", "http://10.0.0.2:8090"],
    ["HTTP://10.0.0.2", "http://10.0.0.2:8090"],
  ])("%j gives %j", (text, expected) => {
    expect(normalizeUrl(text)).toBe(expected);
  });
});

describe("isValidServerAddress", () => {
  const label63 = "a".repeat(63);
  const label64 = "a".repeat(64);
  it.each([
    ["192.168.1.20", true],
    ["http://192.168.1.20:8090", true],
    ["HTTPS://server.local", true],
    ["10.0.0.2:8090/some/path", true],
    ["1.2.3", true],
    ["pos-server", true],
    [`${label63}.local`, true],
    ["10.0.0.255:65535", true],
    ["", false],
    ["   ", false],
    ["http://", false],
    ["10.0.0.256", false],
    ["10.0.0.300", false],
    ["10.0.0.2:0", false],
    ["10.0.0.2:65536", false],
    ["10.0.0.2:80a", false],
    ["10.0.0.2:", false],
    ["10.0.0.2:80:90", false],
    [":8090", false],
    ["-server", false],
    ["server-", false],
    ["a..b", false],
    [`${label64}.local`, false],
    ["serv_er", false],
    [`${"a.".repeat(127)}ab`, false],
  ])("%j is %s", (text, expected) => {
    expect(isValidServerAddress(text)).toBe(expected);
  });
});

it("withoutScheme drops http:// and https:// only", () => {
  expect(["http://a:1", "https://b", "c:2"].map(withoutScheme)).toEqual(["a:1", "b", "c:2"]);
});

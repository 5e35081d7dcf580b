import { describe, expect, it } from "vitest";
import { findServers, hasStopMessage, isLocalHost, parseServerInput, serverUrl, splitSessionId } from "./devServerUrls";

const urls = (text: string) => findServers(text).map(serverUrl);

describe("servers in terminal output", () => {
  it.each([
    ["Local label with a trailing slash", "  ➜  Local:   http://localhost:5173/\n", ["http://localhost:5173"]],
    ["IPv6 loopback", "ready on http://[::1]:3000", ["http://[::1]:3000"]],
    ["listening on a bare host and port", "listening on 0.0.0.0:8000", ["http://0.0.0.0:8000"]],
    ["https kept", "serving at https://localhost:8443/app", ["https://localhost:8443"]],
    ["public host", "see http://example.com:8080 or example.com:80", []],
    [".dev host", "app at myapp.dev:3000", ["http://myapp.dev:3000"]],
    ["port out of range", "http://localhost:99999 and localhost:0", []],
    ["no port", "open http://localhost/ now", []],
    ["colour codes", "\x1b[32mhttp://\x1b[1;36mlocalhost\x1b[0m:\x1b[1m3000\x1b[22m/", ["http://localhost:3000"]],
    ["private ranges", "10.0.0.2:1 172.16.0.1:2 172.32.0.1:3 192.168.1.1:4 127.0.0.1:5", ["http://10.0.0.2:1", "http://172.16.0.1:2", "http://192.168.1.1:4", "http://127.0.0.1:5"]],
    ["both patterns, one address", "Network: http://192.168.0.5:5173 (192.168.0.5:5173)", ["http://192.168.0.5:5173"]],
    ["after an equals sign", "PORT=localhost:4000;", ["http://localhost:4000"]],
    ["inside a word", "xlocalhost:3000 is not at a boundary", []],
    ["no colon at all", "compiled successfully", []],
  ])("%s", (_name, text, found) => {
    expect(urls(text)).toEqual(found);
  });

  it.each([
    ["^CSIGINT received", true],
    ["Process exited with code 1", true],
    ["Keyboard Interrupt", true],
    ["Shutting down gracefully", true],
    ["server closed.", true],
    ["ready in 300 ms", false],
  ])("stop message %j: %s", (text, stops) => {
    expect(hasStopMessage(text)).toBe(stops);
  });

  it.each([
    ["LOCALHOST", true],
    ["[::1]", true],
    ["printer.local", true],
    ["api.test", true],
    ["box.lan", true],
    ["172.15.0.1", false],
    ["8.8.8.8", false],
    ["app.dev", false],
  ])("local host %s: %s", (host, local) => {
    expect(isLocalHost(host)).toBe(local);
  });
});

describe("typed servers", () => {
  it.each([
    ["localhost:3000", { url: "http://localhost:3000", hostname: "localhost", port: 3000 }],
    ["https://app.test", { url: "https://app.test", hostname: "app.test", port: 443 }],
    ["  box  ", { url: "http://box", hostname: "box", port: 80 }],
    ["HTTP://[::1]:8080", { url: "HTTP://[::1]:8080", hostname: "::1", port: 8080 }],
    ["", null],
    ["localhost:99999", null],
    ["http://", null],
  ])("%j", (input, server) => {
    expect(parseServerInput(input)).toEqual(server);
  });
});

describe("session ids", () => {
  const pane = "0f0e0d0c-0b0a-4908-8706-050403020100";
  it.each([
    [`proj-1-${pane}`, { projectId: "proj-1", paneId: pane }],
    ["plain", { projectId: "plain", paneId: "" }],
    ["a-b", { projectId: "a-b", paneId: "" }],
  ])("%s", (id, parts) => {
    expect(splitSessionId(id)).toEqual(parts);
  });
});

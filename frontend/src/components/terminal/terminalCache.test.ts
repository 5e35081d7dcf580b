import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ShellBridge } from "../../lib/shell/bridge";

// A stand-in for the WebGL add-on: jsdom has no WebGL.
const webgl = vi.hoisted(() => ({ created: 0, disposed: 0, loseContext: null as null | (() => void) }));
vi.mock("@xterm/addon-webgl", () => ({
  WebglAddon: class {
    constructor() {
      webgl.created++;
    }
    activate() {}
    dispose() {
      webgl.disposed++;
    }
    onContextLoss(listener: () => void) {
      webgl.loseContext = listener;
      return { dispose() {} };
    }
    clearTextureAtlas() {}
  },
}));

let cache: typeof import("./terminalCache");

beforeEach(async () => {
  vi.resetModules();
  Object.assign(webgl, { created: 0, disposed: 0, loseContext: null });
  cache = await import("./terminalCache");
});
afterEach(() => {
  delete window.__SHELL__;
});

function inShell(rendering: string) {
  window.__SHELL__ = { label: "main", rendering, invoke: async () => null } as unknown as ShellBridge;
}

describe("terminal renderer", () => {
  it("keeps the DOM renderer when the web view draws without compositing", () => {
    inShell("software");
    const entry = cache.getOrCreateTerminal("t-software", "/src", undefined);
    cache.loadWebglRenderer(entry);
    expect(webgl.created).toBe(0);
    expect(entry.webglLoaded).toBe(false);
  });

  it("loads WebGL once on a hardware GL and falls back to the DOM renderer on a lost context", async () => {
    inShell("hardware");
    const entry = cache.getOrCreateTerminal("t-hardware", "/src", undefined);
    cache.loadWebglRenderer(entry);
    cache.loadWebglRenderer(entry);
    // The add-on's code arrives on demand.
    await vi.dynamicImportSettled();
    expect(webgl.created).toBe(1);
    expect(entry.webglLoaded).toBe(true);

    webgl.loseContext?.();
    expect(webgl.disposed).toBeGreaterThanOrEqual(1);
    expect(entry.webglLoaded).toBe(false);
    expect(entry.webglAddon).toBeNull();
  });
});

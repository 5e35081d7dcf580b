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
    entry.renderer.load();
    expect(webgl.created).toBe(0);
    expect(entry.renderer.webglLoaded).toBe(false);
  });

  it("loads WebGL once on a hardware GL and falls back to the DOM renderer on a lost context", async () => {
    inShell("hardware");
    const entry = cache.getOrCreateTerminal("t-hardware", "/src", undefined);
    entry.renderer.load();
    entry.renderer.load();
    // The add-on's code arrives on demand.
    await vi.dynamicImportSettled();
    expect(webgl.created).toBe(1);
    expect(entry.renderer.webglLoaded).toBe(true);

    webgl.loseContext?.();
    expect(webgl.disposed).toBeGreaterThanOrEqual(1);
    expect(entry.renderer.webglLoaded).toBe(false);
    expect(entry.renderer.webglAddon).toBeNull();
  });
});

describe("the terminal's add-ons", () => {
  async function settings() {
    return (await import("../../stores/settingsStore")).useSettingsStore;
  }

  function disposeNow(sessionId: string) {
    vi.useFakeTimers();
    try {
      cache.scheduleTerminalDisposal(sessionId);
      vi.advanceTimersByTime(cache.TERMINAL_DISPOSE_DELAY);
    } finally {
      vi.useRealTimers();
    }
  }

  it("follow the settings while the terminal lives and go with it: its WebGL renderer too", async () => {
    inShell("hardware");
    const store = await settings();
    const { resolveTerminalTheme } = await import("../../themes/applyTheme");
    const entry = cache.getOrCreateTerminal("t-live", "/src", undefined);
    entry.renderer.load();
    await vi.dynamicImportSettled();

    store.setState({ terminalFontSize: 17, theme: "catppuccin-latte" });
    expect(entry.terminal.options.fontSize).toBe(17);
    expect(entry.terminal.options.theme?.background).toBe(resolveTerminalTheme("catppuccin-latte").background);

    disposeNow("t-live");
    expect(cache.terminalCache.has("t-live")).toBe(false);
    expect(webgl.disposed).toBe(1);
    store.setState({ terminalFontSize: 19 });
    expect(entry.terminal.options.fontSize).toBe(17);
  });

  it("a WebGL renderer that arrives after the terminal is gone is not loaded", async () => {
    inShell("hardware");
    const entry = cache.getOrCreateTerminal("t-gone", "/src", undefined);
    entry.renderer.load();
    disposeNow("t-gone");
    await vi.dynamicImportSettled();
    expect(webgl.created).toBe(0);
    expect(entry.renderer.webglLoaded).toBe(false);
  });
});


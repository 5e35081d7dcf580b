import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell, settle, type FakeShell } from "../test/fakeShell";

let shell: FakeShell;
let windowStart: typeof import("./windowStart");

beforeEach(async () => {
  vi.useFakeTimers({ shouldAdvanceTime: true });
  vi.resetModules();
  shell = installFakeShell("main");
  windowStart = await import("./windowStart");
});
afterEach(() => {
  vi.useRealTimers();
  shell.uninstall();
});

const mainWindow = { dedicated: false, notes: false };
const paletteKey = () =>
  window.dispatchEvent(new KeyboardEvent("keydown", { key: "k", code: "KeyK", ctrlKey: true, shiftKey: true, bubbles: true }));

describe("window start", () => {
  it("loads the stores and ends ready before any root component, which then takes that one start", async () => {
    windowStart.startWindowEarly();
    windowStart.startWindowEarly();
    await settle();
    const { useStartupStore } = await import("../stores/startupStore");
    await vi.waitFor(() => expect(useStartupStore.getState().phase).toBe("ready"));
    const loads = ["list_projects", "list_groups", "get_settings"];
    for (const cmd of loads) expect(shell.sequence().filter((c) => c === cmd)).toHaveLength(1);

    const started = windowStart.takeStartedWindow(mainWindow);
    await settle();
    for (const cmd of loads) expect(shell.sequence().filter((c) => c === cmd)).toHaveLength(1);

    // Taken once: a root mounted again starts the window again.
    const again = windowStart.takeStartedWindow(mainWindow);
    expect(again).not.toBe(started);
    await settle();
    expect(shell.sequence().filter((c) => c === "list_projects")).toHaveLength(2);
    again.dispose();
    started.dispose();
  });

  it("hands the areas' asks to the connected views only, and stops the areas on dispose", async () => {
    const started = windowStart.startWindow(mainWindow);
    await settle();
    const { useSettingsStore } = await import("../stores/settingsStore");
    useSettingsStore.setState({ keybindings: { ...useSettingsStore.getState().keybindings, commandPalette: { key: "k", ctrl: true, shift: true, alt: false, meta: false } } });
    const views = { openCommandPalette: vi.fn(), toggleSidebar: vi.fn() };

    paletteKey();
    const disconnect = started.connect(views);
    paletteKey();
    disconnect();
    paletteKey();
    expect(views.openCommandPalette).toHaveBeenCalledTimes(1);

    started.connect(views);
    started.dispose();
    paletteKey();
    expect(views.openCommandPalette).toHaveBeenCalledTimes(1);
  });
});

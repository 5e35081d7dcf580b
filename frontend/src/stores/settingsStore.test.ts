import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell, settle, type FakeShell } from "../test/fakeShell";

type Module = typeof import("./settingsStore");
let mod: Module;
let shell: FakeShell;
let errors: ReturnType<typeof vi.spyOn>;

const store = () => mod.useSettingsStore.getState();
const root = () => document.documentElement;

/** The native document: its 24 keys with its own defaults. */
function nativeDocument(overrides: Record<string, unknown> = {}): Record<string, unknown> {
  return {
    projectViewMode: "expanded",
    expandedDetailMode: "worktrees",
    preferredEditor: null,
    terminalFontSize: 13,
    terminalFontFamily: "monospace",
    theme: "catppuccin-mocha",
    secondaryTheme: null,
    shellPath: null,
    sidebarWidth: 304,
    sidebarSectionOrder: [],
    sidebarSectionSizes: null,
    keybindings: {},
    defaultProjectRoot: null,
    termsAcceptedAt: null,
    crossWindowTabNumbering: true,
    inactivePaneOpacity: 50,
    clickThroughFocus: true,
    shiftEnterMode: "newline",
    agentIdleTimeoutSeconds: 2,
    gitIndicatorMode: "all",
    autoUpdateMode: "startup",
    lastSeenVersion: null,
    labsWorktrees: false,
    uiScale: 1,
    ...overrides,
  };
}

beforeEach(async () => {
  vi.resetModules();
  root().removeAttribute("data-theme");
  root().removeAttribute("style");
  shell = installFakeShell("main");
  errors = vi.spyOn(console, "error").mockImplementation(() => {});
  mod = await import("./settingsStore");
});
afterEach(() => {
  shell.uninstall();
  errors.mockRestore();
});

describe("clamps and rounding", () => {
  it.each([
    ["setTerminalFontSize", 25, "terminalFontSize", 24],
    ["setTerminalFontSize", 7, "terminalFontSize", 8],
    ["setTerminalFontSize", 13.6, "terminalFontSize", 14],
    ["setUiScale", 0.5, "uiScale", 0.7],
    ["setUiScale", 1.234, "uiScale", 1.23],
    ["setAgentIdleTimeoutSeconds", 0.74, "agentIdleTimeoutSeconds", 0.5],
    ["setAgentIdleTimeoutSeconds", 0.75, "agentIdleTimeoutSeconds", 1],
    ["setAgentIdleTimeoutSeconds", 7, "agentIdleTimeoutSeconds", 5],
    ["setInactivePaneOpacity", 100.4, "inactivePaneOpacity", 100],
    ["setInactivePaneOpacity", -3, "inactivePaneOpacity", 0],
    // The native document keeps it as an unsigned integer.
    ["setSidebarWidth", 321.6, "sidebarWidth", 322],
  ] as const)("%s(%s) stores %s = %s", (action, value, key, stored) => {
    (store()[action] as (v: number) => void)(value);
    expect(store()[key]).toBe(stored);
  });

  it("steps the UI scale by 0.05 within its limits and sets the root font size", () => {
    store().increaseUiScale();
    expect(store().uiScale).toBe(1.05);
    expect(root().style.fontSize).toBe("16.8px");
    store().setUiScale(0.5);
    expect(root().style.fontSize).toBe("11.2px");
    store().decreaseUiScale();
    expect(store().uiScale).toBe(0.7);
    store().setUiScale(1.5);
    store().increaseUiScale();
    expect(store().uiScale).toBe(1.5);
    store().resetUiScale();
    expect(root().style.fontSize).toBe("16px");
  });

  it("font size steps stop at the limits", () => {
    store().setTerminalFontSize(24);
    store().setTerminalFontSize(store().terminalFontSize + 1);
    expect(store().terminalFontSize).toBe(24);
  });
});

describe("saving", () => {
  it("sends all 34 keys in order, then announces once the save is answered", async () => {
    store().setShellPath("/bin/zsh");
    await settle();
    expect(shell.sequence()).toEqual(["save_settings", "emit:settings-changed"]);
    const sent = shell.argsOf("save_settings")[0].settings;
    expect(Object.keys(sent)).toEqual(Object.keys(mod.defaultSettings()));
    expect(Object.keys(sent)).toHaveLength(34);
    expect(sent.shellPath).toBe("/bin/zsh");
    expect(shell.emitted("settings-changed")).toEqual([{ source: "main" }]);
  });

  // Every persisted change is announced, so no other window keeps a stale copy.
  it.each([
    ["setProjectViewMode", () => store().setProjectViewMode("compact")],
    ["setPreferredEditor", () => store().setPreferredEditor("code")],
    ["setKeybinding", () => store().setKeybinding("commandPalette", null)],
    ["resetModifierGroups", () => store().resetModifierGroups()],
    ["setDefaultProjectRoot", () => store().setDefaultProjectRoot("/work")],
    ["acceptTerms", () => store().acceptTerms()],
    ["setLastSeenVersion", () => store().setLastSeenVersion("1.2.3")],
    ["setTheme", () => store().setTheme("nord")],
    ["togglePresentationMode", () => store().togglePresentationMode()],
  ])("%s saves and announces", async (_, act) => {
    act();
    await settle();
    expect(shell.sequence()).toEqual(["save_settings", "emit:settings-changed"]);
  });

  it("a failed save is logged, keeps the value and still announces", async () => {
    shell.handle("save_settings", () => {
      throw "invalid args `settings` for command `save_settings`: bad";
    });
    store().setLabsWorktrees(true);
    await settle();
    expect(store().labsWorktrees).toBe(true);
    expect(errors).toHaveBeenCalledWith("Failed to persist settings:", "invalid args `settings` for command `save_settings`: bad");
    expect(shell.sequence()).toEqual(["save_settings", "emit:settings-changed"]);
  });

  it("setExpandedDetailMode also switches the list to expanded", () => {
    store().setProjectViewMode("compact");
    store().setExpandedDetailMode("panes");
    expect(store()).toMatchObject({ expandedDetailMode: "panes", projectViewMode: "expanded" });
  });

  it("outside the shell changes memory only", async () => {
    shell.uninstall();
    store().setTheme("dracula");
    store().togglePresentationMode();
    await settle();
    expect(store()).toMatchObject({ theme: "dracula", presentationMode: true });
    expect(shell.calls).toEqual([]);
  });
});

describe("themes", () => {
  it("setTheme applies the theme and drops a secondary theme equal to it", () => {
    store().setTheme("3024-day");
    expect(store()).toMatchObject({ theme: "3024-day", secondaryTheme: null });
    expect(root().getAttribute("data-theme")).toBe("3024-day");
  });

  it("toggleTheme swaps the two themes; without a secondary one it does nothing", async () => {
    store().toggleTheme();
    expect(store()).toMatchObject({ theme: "3024-day", secondaryTheme: "catppuccin-mocha" });
    expect(root().getAttribute("data-theme")).toBe("3024-day");
    store().setSecondaryTheme(null);
    await settle();
    const before = shell.calls.length;
    store().toggleTheme();
    await settle();
    expect(store().theme).toBe("3024-day");
    expect(shell.calls).toHaveLength(before);
  });
});

describe("loading", () => {
  it("merges the native document by the rules of each key and applies theme and scale", async () => {
    shell.handle("get_settings", () =>
      nativeDocument({
        theme: "nord",
        terminalFontSize: 0, // not taken: zero
        projectViewMode: "", // not taken: empty
        sidebarSectionOrder: "sidebar", // not taken: not a list
        secondaryTheme: null, // taken: null
        inactivePaneOpacity: 0, // taken: present
        uiScale: 1.25,
      }),
    );
    store().setMinimalMode(true);
    store().setModifierGroup("jumpToPane", null);
    await store().loadSettings();
    expect(store()).toMatchObject({
      theme: "nord",
      terminalFontSize: 13,
      projectViewMode: "expanded",
      sidebarSectionOrder: [],
      secondaryTheme: null,
      sidebarWidth: 304,
      inactivePaneOpacity: 0,
      minimalMode: true, // the native document does not keep it
    });
    expect(store().modifierGroups).toEqual({
      jumpToTab: { ctrl: true, meta: false, shift: false, alt: true },
      jumpToPane: { ctrl: false, meta: true, shift: false, alt: false },
    });
    expect(store().keybindings.commandPalette).toEqual({ key: "k", meta: true, ctrl: false, shift: false, alt: false });
    expect(root().getAttribute("data-theme")).toBe("nord");
    expect(root().style.fontSize).toBe("20px");
  });

  it("migrates stored bindings on load", async () => {
    shell.handle("get_settings", () =>
      nativeDocument({ keybindings: { previousTab: { key: "ArrowLeft", ctrl: true, meta: false, shift: false, alt: false }, custom: null } }),
    );
    await store().loadSettings();
    expect(store().keybindings.previousTab).toEqual({ key: "ArrowLeft", ctrl: true, meta: false, shift: false, alt: true });
    expect(store().keybindings).toHaveProperty("custom", null);
  });

  it("keeps its values when loading fails", async () => {
    shell.handle("get_settings", () => {
      throw "boom";
    });
    store().setTheme("dracula");
    await store().loadSettings();
    expect(store().theme).toBe("dracula");
    expect(errors).toHaveBeenCalledWith("Failed to load settings:", "boom");
  });

  it("reloads on another window's settings-changed only", async () => {
    shell.handle("get_settings", () => nativeDocument({ uiScale: 1 }));
    const stop = await mod.listenForSettingsChanges();
    shell.deliver("settings-changed", { source: "main" });
    await settle();
    expect(shell.argsOf("get_settings")).toHaveLength(0);
    store().setUiScale(1.3);
    shell.deliver("settings-changed", { source: "project-1-2" });
    await settle();
    expect(shell.argsOf("get_settings")).toHaveLength(1);
    // The other window switched the scale back: the root font size follows.
    expect(root().style.fontSize).toBe("16px");
    stop();
  });
});

describe("editors and shells", () => {
  it.each([
    ["an empty list clears the preferred editor", [], "code", null],
    ["an unknown preference takes the first detected", [{ id: "zed", name: "Zed", binary: "/usr/bin/zed" }], "code", "zed"],
    ["a known preference stays", [{ id: "zed", name: "Zed", binary: "z" }, { id: "code", name: "Code", binary: "c" }], "code", "code"],
  ])("detectEditors: %s", async (_, editors, preferred, expected) => {
    shell.handle("detect_editors", () => editors);
    mod.useSettingsStore.setState({ preferredEditor: preferred });
    await store().detectEditors();
    expect(store()).toMatchObject({ availableEditors: editors, editorsDetected: true, preferredEditor: expected });
    expect(shell.argsOf("save_settings")).toHaveLength(0);
  });

  it("marks detection done when it fails", async () => {
    shell.handle("detect_editors", () => {
      throw "which failed";
    });
    shell.handle("detect_shells", () => {
      throw "no /etc/shells";
    });
    await store().detectEditors();
    await store().detectShells();
    expect(store()).toMatchObject({ editorsDetected: true, shellsDetected: true, availableEditors: [] });
    expect(errors.mock.calls.map((c: unknown[]) => c[0])).toEqual(["Failed to detect editors:", "Failed to detect shells:"]);
  });

  describe("openInEditor", () => {
    const editor = { id: "vim", name: "Vim", binary: "/usr/bin/vim" };
    beforeEach(() => {
      mod.useSettingsStore.setState({ preferredEditor: "vim", availableEditors: [editor] });
      shell.handle("open_in_editor", ({ confirmed }) => {
        if (!confirmed) throw "CONFIRM_UNKNOWN_EDITOR";
      });
    });

    it.each([
      [true, [false, true]],
      [false, [false]],
    ])("asks about an unknown editor; answered %s", async (yes, confirmations) => {
      shell.handle("plugin:dialog|ask", () => yes);
      await store().openInEditor("/src/a.ts");
      expect(shell.argsOf("plugin:dialog|ask")).toEqual([
        { message: '"/usr/bin/vim" is not a recognized editor. Open it anyway?', title: "Unknown Editor", kind: "warning" },
      ]);
      expect(shell.argsOf("open_in_editor")).toEqual(
        confirmations.map((confirmed) => ({ editorBinary: "/usr/bin/vim", path: "/src/a.ts", confirmed })),
      );
    });

    it("does nothing without a detected preferred editor", async () => {
      mod.useSettingsStore.setState({ availableEditors: [] });
      await store().openInEditor("/x");
      expect(shell.calls).toEqual([]);
    });

    it("logs other failures", async () => {
      shell.handle("open_in_editor", () => {
        throw "Failed to open editor '/usr/bin/vim': gone";
      });
      await store().openInEditor("/x");
      expect(errors).toHaveBeenCalledWith("Failed to open in editor:", "Failed to open editor '/usr/bin/vim': gone");
    });
  });
});

import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell, type FakeShell } from "../test/fakeShell";
import { DEFAULT_TERMINAL_FONT_FAMILY } from "../stores/settingsStore";
import { LEGACY_PROJECTS_KEY, LEGACY_SETTINGS_KEY, LEGACY_WORKSPACES_KEY, migrateLocalStorage } from "./migrateLocalStorage";

let shell: FakeShell;
let logs: ReturnType<typeof vi.spyOn>[];

beforeEach(() => {
  localStorage.clear();
  shell = installFakeShell("main");
  logs = [vi.spyOn(console, "log").mockImplementation(() => {}), vi.spyOn(console, "error").mockImplementation(() => {})];
});
afterEach(() => {
  shell.uninstall();
  logs.forEach((l) => l.mockRestore());
});

describe("migrateLocalStorage", () => {
  it("copies settings (from an envelope) and tabs with defaults, and drops the projects key uncopied", async () => {
    localStorage.setItem(LEGACY_SETTINGS_KEY, JSON.stringify({ state: { theme: "nord", terminalFontSize: null, extra: 1 }, version: 0 }));
    localStorage.setItem(LEGACY_WORKSPACES_KEY, JSON.stringify({ workspaces: [{ id: "t1", projectId: "p1" }, { id: "t2", projectId: "p2", isActive: false }] }));
    localStorage.setItem(LEGACY_PROJECTS_KEY, JSON.stringify({ state: { projects: [{ id: "p1" }] } }));
    await migrateLocalStorage();
    expect(shell.argsOf("save_settings")).toEqual([
      {
        settings: {
          projectViewMode: "expanded",
          preferredEditor: null,
          terminalFontSize: 13,
          terminalFontFamily: DEFAULT_TERMINAL_FONT_FAMILY,
          theme: "nord",
          shellPath: null,
          keybindings: {},
          defaultProjectRoot: null,
        },
      },
    ]);
    expect(shell.argsOf("save_workspaces")).toEqual([
      {
        data: {
          workspaces: [
            { id: "t1", projectId: "p1", isActive: true },
            { id: "t2", projectId: "p2", isActive: false },
          ],
          activeWorkspaceId: null,
        },
      },
    ]);
    expect(shell.sequence()).not.toContain("save_project");
    expect([LEGACY_SETTINGS_KEY, LEGACY_WORKSPACES_KEY, LEGACY_PROJECTS_KEY].map((k) => localStorage.getItem(k))).toEqual([null, null, null]);
  });

  it("keeps a key whose copy failed, independently of the others", async () => {
    localStorage.setItem(LEGACY_SETTINGS_KEY, "{not json");
    localStorage.setItem(LEGACY_WORKSPACES_KEY, JSON.stringify({ state: { workspaces: [] } }));
    shell.handle("save_workspaces", () => {
      throw "database is locked";
    });
    await migrateLocalStorage();
    expect(localStorage.getItem(LEGACY_SETTINGS_KEY)).toBe("{not json");
    expect(localStorage.getItem(LEGACY_WORKSPACES_KEY)).not.toBeNull();
    expect(logs[1]).toHaveBeenCalledWith("[migration] Failed to migrate workspaces:", "database is locked");
    expect(logs[1]).toHaveBeenCalledWith("[migration] Failed to migrate settings:", expect.any(SyntaxError));
  });

  it("does nothing without keys", async () => {
    await migrateLocalStorage();
    expect(shell.calls).toEqual([]);
  });
});

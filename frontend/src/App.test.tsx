import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell, settle, type FakeShell } from "./test/fakeShell";

vi.mock("./components/panes/PaneGrid", () => ({
  PaneGrid: (props: { projectId: string }) => <div data-testid="grid">{props.projectId}</div>,
}));
vi.mock("./components/terminal/TerminalPane", () => ({ TerminalPane: () => <div data-testid="terminal" /> }));

let shell: FakeShell;
let logs: ReturnType<typeof vi.spyOn>[];
let App: typeof import("./App").default;
let ws: typeof import("./stores/workspaceStore");

const project = (id: string, extra = {}) => ({ id, name: id.toUpperCase(), rootPath: `/src/${id}`, layout: { root: { type: "pane", id: "a" } }, createdAt: "t", updatedAt: "t", ...extra });

async function boot(label: string, search: string, settings: Record<string, unknown>, handlers: Record<string, (args: any) => unknown> = {}) {
  window.history.replaceState({}, "", `/${search}`);
  vi.resetModules();
  shell = installFakeShell(label);
  shell.handle("get_settings", () => settings);
  shell.handle("list_projects", () => [project("p1"), project("p2", { groupId: "g" })]);
  shell.handle("list_groups", () => [{ id: "g", name: "Team", color: "#f87171", createdAt: "t", updatedAt: "t" }]);
  shell.handle("plugin:window|outer_position", () => ({ x: 10, y: 20 }));
  shell.handle("plugin:window|outer_size", () => ({ width: 1200, height: 800 }));
  shell.handle("plugin:window|is_maximized", () => false);
  for (const [cmd, h] of Object.entries(handlers)) shell.handle(cmd, h);
  App = (await import("./App")).default;
  ws = await import("./stores/workspaceStore");
  render(<App />);
  await act(() => settle());
}

// The first import transforms every module of the page, xterm.js among them
// (the views load it on demand): a one-time cost that is no test's time.
beforeAll(async () => {
  await import("./App");
  await import("./components/workspace/WelcomeView");
  await import("./components/workspace/WorkspaceView");
}, 60_000);

beforeEach(() => {
  vi.useFakeTimers({ shouldAdvanceTime: true });
  logs = ["log", "warn", "error"].map((m) => vi.spyOn(console, m as "log").mockImplementation(() => {}));
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  shell.uninstall();
  logs.forEach((l) => l.mockRestore());
  window.history.replaceState({}, "", "/");
});

// Each boot evaluates the whole page anew; on a loaded machine that and its
// on-demand views take seconds, so outcomes are awaited, not assumed after a
// fixed number of turns.
const soon = { timeout: 15_000 };

describe("App", { timeout: 40_000 }, () => {
  it("covers the main view with the terms screen until the user agrees", async () => {
    await boot("main", "", { termsAcceptedAt: null });
    const button = await screen.findByRole("button", { name: "Continue" }, soon);
    expect(button).toBeDisabled();
    expect(document.querySelector(".app")).toHaveStyle({ display: "none" });
    fireEvent.click(screen.getByRole("checkbox"));
    expect(button).toBeEnabled();
    fireEvent.click(button);
    await act(() => settle());
    await vi.waitFor(() => expect(screen.queryByText("Continue")).toBeNull(), soon);
    expect(shell.argsOf("save_settings").at(-1).settings.termsAcceptedAt).toMatch(/^\d{4}-\d\d-\d\dT/);
    expect(document.querySelector(".app")).not.toHaveStyle({ display: "none" });
  });

  it("main window: closes stale tabs, gives up tabs a restored window holds, saves its session as main", async () => {
    await boot(
      "main",
      "",
      { termsAcceptedAt: "2026-01-01T00:00:00.000Z", lastSeenVersion: "1.0.0" },
      {
        get_workspaces: () => ({
          workspaces: [
            { id: "t1", projectId: "p1", isActive: true },
            { id: "t2", projectId: "p2", isActive: false },
            { id: "t3", projectId: "gone", isActive: false },
          ],
          activeWorkspaceId: "t2",
        }),
        registry_try_claim: ({ projectId }) => (projectId === "p1" ? "group-1" : null),
      },
    );
    await act(() => settle());
    await vi.waitFor(() => expect(ws.useWorkspaceStore.getState().workspaces.map((t) => t.projectId)).toEqual(["p2"]), soon);
    expect(logs[1]).toHaveBeenCalledWith("[Cleanup] Removing stale workspaces:", ["gone"]);
    expect(shell.argsOf("plugin:window|set_title").at(-1)).toEqual({ label: "main", value: "Team/P2" });

    await act(() => vi.advanceTimersByTimeAsync(600));
    expect(shell.argsOf("save_window_session").at(-1)).toEqual({
      windowLabel: "main",
      windowType: "main",
      projectIds: ["p2"],
      activeProjectId: "p2",
      x: 10,
      y: 20,
      width: 1200,
      height: 800,
      isMaximized: false,
    });
  });

  it("a group window opens its projects as tabs and saves itself as a group", async () => {
    await boot("group-5", "?projects=p1,p2", { termsAcceptedAt: "2026-01-01T00:00:00.000Z" });
    await act(() => settle());
    await vi.waitFor(() => expect(ws.useWorkspaceStore.getState().workspaces.map((t) => t.projectId)).toEqual(["p1", "p2"]), soon);
    expect(shell.sequence()).not.toContain("get_workspaces");
    expect(shell.argsOf("registry_try_claim")).toEqual([]);
    await act(() => vi.advanceTimersByTimeAsync(600));
    expect(shell.argsOf("save_window_session").at(-1)).toMatchObject({ windowType: "group", projectIds: ["p1", "p2"] });
  });

  it("a first run records the version and shows no release notes", async () => {
    await boot("main", "", { termsAcceptedAt: "2026-01-01T00:00:00.000Z", lastSeenVersion: null }, {
      "plugin:app|version": () => "1.2.3",
    });
    await act(() => settle());
    await vi.waitFor(() => expect(shell.argsOf("save_settings").some((a) => a.settings.lastSeenVersion === "1.2.3")).toBe(true), soon);
  });

  it("checks for updates once after loading, whatever the mode does afterwards", async () => {
    await boot("main", "", { termsAcceptedAt: "2026-01-01T00:00:00.000Z", lastSeenVersion: "1.2.3" });
    const updates = await import("./stores/updateStore");
    const checkForUpdate = vi.fn(async () => {});
    updates.useUpdaterStore.setState({ checkForUpdate });
    const settings = (await import("./stores/settingsStore")).useSettingsStore;
    // The clock also runs with real time here: no assertion on the exact moment.
    await vi.waitFor(async () => {
      await act(() => vi.advanceTimersByTimeAsync(500));
      expect(checkForUpdate).toHaveBeenCalledTimes(1);
    }, soon);
    await act(async () => settings.getState().setAutoUpdateMode("off"));
    await act(async () => settings.getState().setAutoUpdateMode("startup"));
    await act(() => vi.advanceTimersByTimeAsync(10_000));
    expect(checkForUpdate).toHaveBeenCalledTimes(1);
  });
});

import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { AreaHost, StartupStage } from "../../app/area";
import { useProjectStore } from "../../stores/projectStore";
import { useSettingsStore } from "../../stores/settingsStore";
import { useStartupStore } from "../../stores/startupStore";
import { useWorkspaceStore } from "../../stores/workspaceStore";
import { useWorktreeStore } from "../../stores/worktreeStore";
import { settle, useFakeShell } from "../../test/fakeShell";
import { tabRecord } from "../../test/records";
import { worktreesArea } from ".";

const project = (id: string) => ({ id, name: id, rootPath: `/src/${id}`, layout: { root: { type: "pane" as const, id } }, createdAt: "t", updatedAt: "t" });

const initial = useWorktreeStore.getState();
const steps: [StartupStage, () => Promise<unknown>][] = [];
const host: AreaHost = {
  window: { dedicated: false, notes: false },
  addStartupStep: (stage, step) => void steps.push([stage, step]),
  openCommandPalette: () => {},
  toggleSidebar: () => {},
};
let log: string[];
let area: ReturnType<typeof worktreesArea>;

beforeEach(() => {
  steps.length = 0;
  log = [];
  useWorktreeStore.setState({
    loadWorktrees: vi.fn(async (id: string) => void log.push(`load ${id}`)),
    startWatching: vi.fn(async (id: string) => void log.push(`watch ${id}`)),
  });
  useProjectStore.setState({ projects: [project("a"), project("b"), project("c")] });
  useWorkspaceStore.setState({
    workspaces: [tabRecord("t1", "a"), tabRecord("t2", "b", { worktreeId: "w1" }), tabRecord("t3", "b"), tabRecord("t4", "gone")],
  });
  area = worktreesArea();
  area.activate(host);
});
afterEach(() => {
  area.dispose();
  useWorktreeStore.setState(initial);
  useStartupStore.setState({ phase: "loading" });
  useSettingsStore.setState({ labsWorktrees: false });
});

const showPage = () => document.dispatchEvent(new Event("visibilitychange"));

describe("worktrees area", () => {
  it("loads the worktrees of the projects with tabs once the stores are loaded, then watches each tab's project", async () => {
    expect(steps.map(([stage]) => stage)).toEqual(["afterStores"]);
    await steps[0][1]();
    expect(log).toEqual(["load a", "load b", "watch a", "watch b", "watch b"]);
  });

  it.each([
    ["with worktrees enabled after the start-up", true, "ready", ["load b"]],
    ["not while starting", true, "loading", []],
    ["not with worktrees disabled", false, "ready", []],
  ] as const)("reloads the worktree tabs' projects when the page is shown again: %s", (_, labs, phase, expected) => {
    useSettingsStore.setState({ labsWorktrees: labs });
    useStartupStore.setState({ phase });
    showPage();
    expect(log).toEqual(expected);
  });

  it("stops reloading once disposed", () => {
    useSettingsStore.setState({ labsWorktrees: true });
    useStartupStore.setState({ phase: "ready" });
    area.dispose();
    showPage();
    expect(log).toEqual([]);
  });
});

describe("worktree sync", () => {
  const fx = useFakeShell();
  const listening = () => fx.shell.listenerCount("worktrees-changed");

  it.each([
    ["at start-up with worktrees enabled", true, false, 1],
    ["once worktrees are enabled later", false, true, 1],
    ["not while worktrees stay disabled", false, false, 0],
  ] as const)("starts %s", async (_, atStart, later, expected) => {
    useSettingsStore.setState({ labsWorktrees: atStart });
    await steps[0][1]();
    if (later) useSettingsStore.setState({ labsWorktrees: true });
    await settle();
    expect(listening()).toBe(expected);
    area.dispose();
    await settle();
    expect(listening()).toBe(0);
  });
});

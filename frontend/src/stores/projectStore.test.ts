import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell, settle, type FakeShell } from "../test/fakeShell";
import type { ProjectConfig, ProjectGroup } from "../types/projects";

type Module = typeof import("./projectStore");
let mod: Module;
let shell: FakeShell;
let errors: ReturnType<typeof vi.spyOn>;

const store = () => mod.useProjectStore.getState();
const T0 = "2026-01-01T00:00:00.000Z";

function project(id: string, extra: Partial<ProjectConfig> = {}): ProjectConfig {
  return {
    id,
    name: id.toUpperCase(),
    rootPath: `/src/${id}`,
    terminalMode: "embedded",
    layout: { root: { type: "pane", id: `${id}-pane` } },
    createdAt: T0,
    updatedAt: T0,
    ...extra,
  };
}

function group(id: string, color?: string): ProjectGroup {
  return { id, name: id, ...(color !== undefined ? { color } : {}), createdAt: T0, updatedAt: T0 };
}

beforeEach(async () => {
  vi.resetModules();
  shell = installFakeShell("main");
  errors = vi.spyOn(console, "error").mockImplementation(() => {});
  mod = await import("./projectStore");
});
afterEach(() => {
  vi.useRealTimers();
  shell.uninstall();
  errors.mockRestore();
});

describe("loading", () => {
  it("converts older flat layouts, keeps unknown keys, and gives the same ids on every reload", async () => {
    const legacy = { ...project("a"), layout: { type: "grid", panes: [{ id: "x" }, { id: "y" }, { id: "z" }] }, extra: { k: 1 } };
    shell.handle("list_projects", () => [legacy, project("b")]);
    await store().loadProjects();
    const first = store().projects;
    expect(first[0].layout.root).toMatchObject({ type: "split", direction: "horizontal" });
    expect(first[0].extra).toEqual({ k: 1 });
    expect(first[1]).toEqual(project("b"));
    await store().loadProjects();
    expect(store().projects[0].layout).toEqual(first[0].layout);
  });

  it("keeps the list when loading fails", async () => {
    shell.handle("list_projects", () => [project("a")]);
    await store().loadProjects();
    shell.handle("list_projects", () => {
      throw "Failed to query projects: locked";
    });
    await store().loadProjects();
    expect(store().projects.map((p) => p.id)).toEqual(["a"]);
    expect(errors).toHaveBeenCalledWith("Failed to load projects:", "Failed to query projects: locked");
  });

  it("colours groups that have none with the first free colours, saves them once, and sends no notice", async () => {
    let stored = [group("g1"), group("g2", "#f87171"), group("g3", "")];
    shell.handle("list_groups", () => stored);
    shell.handle("save_group", ({ group: g }) => {
      stored = stored.map((s) => (s.id === g.id ? g : s));
    });
    await store().loadGroups();
    expect(store().groups.map((g) => g.color)).toEqual(["#fb923c", "#f87171", "#fbbf24"]);
    expect(shell.argsOf("save_group").map((a) => a.group.id)).toEqual(["g1", "g3"]);
    await store().loadGroups();
    expect(shell.argsOf("save_group")).toHaveLength(2);
    expect(shell.emitted("groups-changed")).toEqual([]);
  });

  it("discards the whole group load when a colour cannot be saved", async () => {
    shell.handle("list_groups", () => [group("g1")]);
    shell.handle("save_group", () => {
      throw "Failed to save group: busy";
    });
    await store().loadGroups();
    expect(store().groups).toEqual([]);
    expect(errors).toHaveBeenCalledWith("Failed to load groups:", "Failed to save group: busy");
  });

  it("outside the shell loads nothing and stays empty", async () => {
    shell.uninstall();
    await store().loadProjects();
    await store().loadGroups();
    expect(store()).toMatchObject({ projects: [], groups: [] });
  });
});

describe("group colours", () => {
  const palette = () => [...mod.GROUP_COLORS];
  it.each([
    ["no groups", () => [], "#f87171"],
    ["the first two used", () => ["#f87171", "#fb923c"], "#fbbf24"],
    ["empty entries ignored", () => ["", "#f87171"], "#fb923c"],
    ["all ten used", palette, "#f87171"],
    ["eleven groups", () => [...palette(), "#f87171"], "#fb923c"],
    ["all ten plus an empty entry", () => [...palette(), ""], "#fb923c"],
  ])("%s → %s", (_, colors, expected) => {
    expect(mod.nextGroupColor(colors())).toBe(expected);
  });

  it("a new group takes the palette colour after ten and eleven groups", async () => {
    mod.useProjectStore.setState({ groups: mod.GROUP_COLORS.map((c, i) => group(`g${i}`, c)) });
    expect((await store().createGroup("ten")).color).toBe("#f87171");
    expect((await store().createGroup("eleven")).color).toBe("#fb923c");
  });
});

describe("writes and notices", () => {
  it("createProject writes first, then adds the record, then announces", async () => {
    let listedDuringSave: string[] = [];
    shell.handle("save_project", () => {
      listedDuringSave = store().projects.map((p) => p.id);
    });
    const created = await store().createProject({ id: "given", name: "Api", rootPath: "/src/api", layout: { root: { type: "pane", id: "p" } } });
    expect(created).toMatchObject({ id: "given", name: "Api" });
    expect(created.createdAt).toBe(created.updatedAt);
    expect(listedDuringSave).toEqual([]);
    expect(store().projects).toEqual([created]);
    expect(shell.sequence()).toEqual(["save_project", "emit:projects-changed"]);
    expect(shell.emitted("projects-changed")).toEqual([{ source: "main" }]);
  });

  it("a failed write is logged, memory keeps the change and the notice still goes out", async () => {
    mod.useProjectStore.setState({ groups: [group("g", "#f87171")] });
    shell.handle("save_group", () => {
      throw "Failed to save group: readonly";
    });
    await store().updateGroup("g", { name: "Renamed" });
    expect(store().groups[0].name).toBe("Renamed");
    expect(errors).toHaveBeenCalledWith("Failed to update group:", "Failed to save group: readonly");
    expect(shell.sequence()).toEqual(["save_group", "emit:groups-changed"]);
  });

  it("a change to a record that is gone writes nothing but still announces", async () => {
    await store().updateGroup("missing", { name: "x" });
    expect(shell.sequence()).toEqual(["emit:groups-changed"]);
  });

  it("outside the shell changes memory only", async () => {
    shell.uninstall();
    const created = await store().createProject({ name: "A", rootPath: "/a", layout: { root: { type: "pane", id: "p" } } });
    await store().toggleStarProject(created.id);
    expect(store().projects[0].starred).toBe(true);
    expect(shell.calls).toEqual([]);
  });

  it.each([
    ["down: lands after the target", "a", "c", ["b", "c", "a", "d"]],
    ["up: lands before the target", "d", "b", ["a", "d", "b", "c"]],
    ["an unknown id leaves the order", "a", "zz", ["a", "b", "c", "d"]],
  ])("reorderProjects %s, and writes the whole list", async (_, moved, target, order) => {
    mod.useProjectStore.setState({ projects: ["a", "b", "c", "d"].map((id) => project(id)) });
    await store().reorderProjects(moved, target);
    expect(store().projects.map((p) => p.id)).toEqual(order);
    expect(shell.argsOf("save_projects_order")[0].projects.map((p: ProjectConfig) => p.id)).toEqual(order);
    expect(shell.sequence()).toEqual(["save_projects_order", "emit:projects-changed"]);
  });

  it("reordering onto itself does nothing", async () => {
    await store().reorderGroups("g", "g");
    expect(shell.calls).toEqual([]);
  });

  it("moveProjectToPosition regroups, moves, and writes the project and then the order", async () => {
    mod.useProjectStore.setState({ projects: [project("a", { groupId: "g1" }), project("b"), project("c")] });
    await store().moveProjectToPosition("a", null, "c");
    expect(store().projects.map((p) => p.id)).toEqual(["b", "c", "a"]);
    expect(shell.sequence()).toEqual(["save_project", "save_projects_order", "emit:projects-changed"]);
    expect(shell.argsOf("save_project")[0].config).not.toHaveProperty("groupId");
    await store().moveProjectToPosition("b", "g2");
    expect(store().projects.map((p) => [p.id, p.groupId])).toEqual([["b", "g2"], ["c", undefined], ["a", undefined]]);
  });

  it("toggleStarProject flips the star without touching updatedAt", async () => {
    mod.useProjectStore.setState({ projects: [project("a")] });
    await store().toggleStarProject("a");
    await store().toggleStarProject("a");
    expect(store().projects[0]).toMatchObject({ starred: false, updatedAt: T0 });
    expect(shell.argsOf("save_project").map((a) => a.config.starred)).toEqual([true, false]);
  });

  it("pinned servers go first and are rewritten with the project", async () => {
    mod.useProjectStore.setState({ projects: [project("a")] });
    const first = await store().pinServer("a", { url: "http://localhost:3000", hostname: "localhost", port: 3000 });
    const second = await store().pinServer("a", { url: "http://localhost:5173", hostname: "localhost", port: 5173, label: "vite" });
    expect(store().projects[0].pinnedServers!.map((s) => s.id)).toEqual([second.id, first.id]);
    await store().updatePinnedServer("a", first.id, { label: "api" });
    await store().unpinServer("a", second.id);
    expect(store().projects[0].pinnedServers).toEqual([{ ...first, label: "api" }]);
    expect(shell.argsOf("save_project")).toHaveLength(4);
  });
});

describe("debounced updateProject", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    mod.useProjectStore.setState({ projects: [project("a"), project("b")] });
  });

  it("writes a burst once, 300 ms after its last change, with the state of that moment", async () => {
    await store().updateProject("a", { name: "one" });
    await vi.advanceTimersByTimeAsync(200);
    await store().updateProject("a", { color: "#f87171" });
    await vi.advanceTimersByTimeAsync(200);
    await store().updateProject("a", { name: "three" });
    expect(store().projects[0]).toMatchObject({ name: "three", color: "#f87171" });
    await vi.advanceTimersByTimeAsync(299);
    expect(shell.argsOf("save_project")).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    await settle();
    expect(shell.argsOf("save_project")).toEqual([{ config: store().projects[0] }]);
    expect(shell.sequence()).toEqual(["save_project", "emit:projects-changed"]);
  });

  it("keeps separate timers per project", async () => {
    await store().updateProject("a", { name: "A2" });
    await vi.advanceTimersByTimeAsync(150);
    await store().updateProject("b", { name: "B2" });
    await vi.advanceTimersByTimeAsync(150);
    await settle();
    expect(shell.argsOf("save_project").map((a) => a.config.name)).toEqual(["A2"]);
    await vi.advanceTimersByTimeAsync(150);
    await settle();
    expect(shell.argsOf("save_project").map((a) => a.config.name)).toEqual(["A2", "B2"]);
  });

  it("does not write a project deleted before its timer fires", async () => {
    await store().updateProject("a", { name: "gone" });
    await store().deleteProject("a");
    await vi.advanceTimersByTimeAsync(1000);
    expect(shell.argsOf("save_project")).toEqual([]);
    expect(shell.argsOf("delete_project")).toEqual([{ id: "a" }]);
  });

  it("keeps a pending change across a reload that another window's notice triggers", async () => {
    await mod.listenForStoreChanges();
    shell.handle("list_projects", () => [project("a", { name: "from other window", starred: true }), project("b")]);
    await store().updateProject("a", { name: "mine" });
    shell.deliver("projects-changed", { source: "project-12345678-1" });
    await settle();
    expect(store().projects[0]).toMatchObject({ name: "mine", starred: true });
    await vi.advanceTimersByTimeAsync(300);
    await settle();
    expect(shell.argsOf("save_project")[0].config).toMatchObject({ name: "mine", starred: true });
  });

  it("keeps a change whose save is still unanswered across a reload", async () => {
    await mod.listenForStoreChanges();
    let answer!: () => void;
    shell.handle("save_project", () => new Promise<void>((resolve) => (answer = resolve)));
    shell.handle("list_projects", () => [project("a"), project("b")]);
    await store().updateProject("a", { name: "mine" });
    await vi.advanceTimersByTimeAsync(300);
    shell.deliver("projects-changed", { source: "group-5" });
    await settle();
    expect(store().projects[0].name).toBe("mine");
    answer();
    await settle();
    shell.deliver("projects-changed", { source: "group-5" });
    await settle();
    expect(store().projects[0].name).toBe("A");
  });

  it("deleteGroup ungroups its projects, each written on its own 300 ms later", async () => {
    mod.useProjectStore.setState({
      projects: [project("a", { groupId: "g" }), project("b", { groupId: "g" }), project("c", { groupId: "h" })],
      groups: [group("g", "#f87171"), group("h", "#fb923c")],
    });
    await store().deleteGroup("g");
    expect(store().groups.map((g) => g.id)).toEqual(["h"]);
    expect(store().projects.map((p) => p.groupId)).toEqual([undefined, undefined, "h"]);
    expect(shell.sequence()).toEqual(["delete_group", "emit:groups-changed"]);
    await vi.advanceTimersByTimeAsync(300);
    await settle();
    const saved = shell.argsOf("save_project").map((a) => a.config);
    expect(saved.map((c) => c.id)).toEqual(["a", "b"]);
    saved.forEach((c) => expect(c).not.toHaveProperty("groupId"));
    expect(shell.emitted("projects-changed")).toHaveLength(2);
  });
});

describe("reloads on notices", () => {
  it("reload the affected list for another window's notice, not for this window's own", async () => {
    shell.handle("list_projects", () => [project("a")]);
    shell.handle("list_groups", () => [group("g", "#f87171")]);
    const stop = await mod.listenForStoreChanges();
    shell.deliver("projects-changed", { source: "main" });
    shell.deliver("groups-changed", { source: "main" });
    shell.deliver("projects-changed", { source: "notes-1" });
    shell.deliver("groups-changed", { source: "notes-1" });
    await settle();
    expect(shell.sequence()).toEqual(["list_projects", "list_groups"]);
    expect(store().projects.map((p) => p.id)).toEqual(["a"]);
    stop();
    shell.deliver("projects-changed", { source: "notes-1" });
    await settle();
    expect(shell.sequence()).toEqual(["list_projects", "list_groups"]);
  });
});

describe("notes", () => {
  beforeEach(() => {
    mod.useProjectStore.setState({ projects: [project("a")], groups: [group("g", "#f87171")] });
  });

  it("puts a new note first and leaves out empty category values", async () => {
    const first = await store().addNote("a", "first");
    const second = await store().addNote("a", "second", { priority: "high" });
    const empty = await store().addNote("a", undefined, {});
    expect(store().projects[0].notes!.map((n) => n.id)).toEqual([empty.id, second.id, first.id]);
    expect(empty).not.toHaveProperty("categoryValues");
    expect(empty.content).toBe("");
    expect(second.categoryValues).toEqual({ priority: "high" });
  });

  it("updates content and attachments, the latter only when given", async () => {
    const note = await store().addNote("a", "x");
    const attachment = { id: "f", filePath: "/n/f.png", fileName: "f.png", mimeType: "image/png", addedAt: T0 };
    await store().updateNote("a", note.id, "y", [attachment]);
    await store().updateNote("a", note.id, "z");
    expect(store().projects[0].notes![0]).toMatchObject({ content: "z", attachments: [attachment] });
    await store().updateNote("a", note.id, "z", []);
    expect(store().projects[0].notes![0].attachments).toEqual([]);
  });

  it("setNoteCategoryValue with null removes only that category's entry", async () => {
    const note = await store().addGroupNote("g", "x", { priority: "high", type: "bug" });
    await store().setGroupNoteCategoryValue("g", note.id, "priority", null);
    expect(store().groups[0].notes![0].categoryValues).toEqual({ type: "bug" });
    expect(shell.sequence().slice(-2)).toEqual(["save_group", "emit:groups-changed"]);
  });

  it("reorders, stars and deletes within the owner; an unknown id still saves", async () => {
    const n1 = await store().addNote("a", "1");
    const n2 = await store().addNote("a", "2");
    await store().reorderNotes("a", n2.id, n1.id);
    expect(store().projects[0].notes!.map((n) => n.content)).toEqual(["1", "2"]);
    const saves = shell.argsOf("save_project").length;
    await store().reorderNotes("a", n2.id, "nope");
    expect(shell.argsOf("save_project")).toHaveLength(saves + 1);
    await store().toggleStarNote("a", n1.id);
    await store().deleteNote("a", n2.id);
    expect(store().projects[0].notes).toEqual([expect.objectContaining({ id: n1.id, starred: true })]);
  });
});

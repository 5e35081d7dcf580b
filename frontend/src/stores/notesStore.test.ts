import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell, settle, type FakeShell } from "../test/fakeShell";
import type { NotesConfig } from "../types/notes";
import type { NoteItem, ProjectConfig, ProjectGroup } from "../types/projects";

type NotesModule = typeof import("./notesStore");
type ProjectsModule = typeof import("./projectStore");
let notes: NotesModule;
let projectsMod: ProjectsModule;
let shell: FakeShell;
let errors: ReturnType<typeof vi.spyOn>;

const store = () => notes.useNotesStore.getState();
const T0 = "2026-01-01T00:00:00.000Z";
const note = (id: string, extra: Partial<NoteItem> = {}): NoteItem => ({
  id,
  content: `note ${id}`,
  createdAt: T0,
  updatedAt: T0,
  ...extra,
});
const project = (id: string, notesList: NoteItem[] = []): ProjectConfig => ({
  id,
  name: id.toUpperCase(),
  rootPath: `/src/${id}`,
  layout: { root: { type: "pane", id: `${id}-pane` } },
  createdAt: T0,
  updatedAt: T0,
  notes: notesList,
});
const group = (id: string, notesList: NoteItem[] = []): ProjectGroup => ({
  id,
  name: id.toUpperCase(),
  createdAt: T0,
  updatedAt: T0,
  notes: notesList,
});

const BOARD: NotesConfig = {
  unassignedNotes: [note("u1"), note("u2"), note("u3")],
  categories: [
    {
      id: "priority",
      name: "Priority",
      createdAt: T0,
      values: [
        { id: "high", label: "High", color: "#f87171", shortText: "H" },
        { id: "low", label: "Low", color: "#4ade80", shortText: "L" },
      ],
    },
  ],
  pinnedProjectIds: ["g1"],
  activeCategoryFilters: { priority: ["high"] },
  sortBy: "title",
  futureKey: "kept",
};

/** The native side: records that answer list_* and take save_*. */
function nativeRecords(projects: ProjectConfig[], groups: ProjectGroup[], board: NotesConfig | (() => never) = BOARD) {
  const db = { projects: [...projects], groups: [...groups], board };
  shell.handle("list_projects", () => db.projects);
  shell.handle("list_groups", () => db.groups);
  shell.handle("notes_get_config", () => (typeof db.board === "function" ? db.board() : db.board));
  shell.handle("notes_save_config", ({ config }) => void (db.board = config));
  shell.handle("save_project", ({ config }) => {
    db.projects = db.projects.map((p) => (p.id === config.id ? config : p));
  });
  shell.handle("save_group", ({ group: g }) => {
    db.groups = db.groups.map((x) => (x.id === g.id ? g : x));
  });
  return db;
}

async function loadAll() {
  await projectsMod.useProjectStore.getState().loadProjects();
  await projectsMod.useProjectStore.getState().loadGroups();
  await store().loadConfig();
}

beforeEach(async () => {
  vi.resetModules();
  shell = installFakeShell("notes-1");
  errors = vi.spyOn(console, "error").mockImplementation(() => {});
  projectsMod = await import("./projectStore");
  notes = await import("./notesStore");
});
afterEach(() => {
  shell.uninstall();
  errors.mockRestore();
});

describe("loading", () => {
  it("takes each key of the document, or its default when absent, and keeps unknown keys", async () => {
    nativeRecords([], []);
    await store().loadConfig();
    expect(store()).toMatchObject({
      pinnedProjectIds: ["g1"],
      minColumnWidth: 280,
      sortBy: "title",
      sortDirection: "desc",
      showCategoryFilters: true,
      activeCategoryFilters: { priority: ["high"] },
    });
    await store().setSortDirection("asc");
    expect(shell.argsOf("notes_save_config")[0].config).toMatchObject({ futureKey: "kept", sortDirection: "asc" });
  });

  it("saves nothing before a load succeeded: a failed load cannot wipe the board", async () => {
    let fail = true;
    const db = nativeRecords([], [], BOARD);
    shell.handle("notes_get_config", () => {
      if (fail) throw "disk on fire";
      return db.board;
    });
    await store().loadConfig();
    const pinning = store().pinProjectTab("p9");
    await settle();
    expect(shell.argsOf("notes_save_config")).toEqual([]);
    fail = false;
    await store().loadConfig();
    await pinning;
    const saved = shell.argsOf("notes_save_config");
    expect(saved).toHaveLength(1);
    expect(saved[0].config.unassignedNotes.map((n: NoteItem) => n.id)).toEqual(["u1", "u2", "u3"]);
    expect(saved[0].config.pinnedProjectIds).toEqual(["g1", "p9"]);
    expect(saved[0].config.categories).toHaveLength(1);
  });
});

describe("board settings and categories", () => {
  beforeEach(async () => {
    nativeRecords([], []);
    await store().loadConfig();
  });

  it.each<[string, () => Promise<void>, number, Partial<NotesConfig>]>([
    ["pinning a pinned id saves nothing", () => store().pinProjectTab("g1"), 0, {}],
    ["unpinning an unpinned id still saves", () => store().unpinProjectTab("zz"), 1, { pinnedProjectIds: ["g1"] }],
    ["an empty value list removes the entry", () => store().setCategoryFilter("priority", []), 1, { activeCategoryFilters: {} }],
    [
      "deleting a category drops its filter entry in the same save",
      () => store().deleteCategory("priority"),
      1,
      { categories: [], activeCategoryFilters: {} },
    ],
  ])("%s", async (_what, action, saves, expected) => {
    await action();
    const saved = shell.argsOf("notes_save_config");
    expect(saved).toHaveLength(saves);
    if (saves) expect(saved[0].config).toMatchObject(expected);
  });

  it("reorders values and announces its own save, ignoring its own notice", async () => {
    await store().reorderCategoryValues("priority", "low", "high");
    expect(store().categories[0].values.map((v) => v.id)).toEqual(["low", "high"]);
    expect(shell.emitted("notes-changed")).toEqual([{ source: "notes-1" }]);
  });

  it("reloads on another window's notice only", async () => {
    const stop = await notes.initNotesSync();
    const before = shell.argsOf("notes_get_config").length;
    shell.deliver("notes-changed", { source: "notes-1" });
    shell.deliver("notes-changed", { source: "main" });
    await settle();
    expect(shell.argsOf("notes_get_config").length).toBe(before + 1);
    stop();
  });
});

describe("routing notes by board id", () => {
  let db: ReturnType<typeof nativeRecords>;
  beforeEach(async () => {
    db = nativeRecords(
      [project("p1", [note("a:b"), note("p-2")]), project("p2")],
      [group("g1", [note("g-1")])],
    );
    await loadAll();
  });

  it("reaches the note whose id holds a colon", async () => {
    await store().updateNote("builtin:p1:a:b", "changed");
    expect(db.projects[0].notes?.[0].content).toBe("changed");
  });

  it("lists every owner's notes: projects, then groups, then unassigned", () => {
    expect(store().getAllNotes().map((n) => n.id)).toEqual([
      "builtin:p1:a:b",
      "builtin:p1:p-2",
      "builtin:g1:g-1",
      "builtin:unassigned:u1",
      "builtin:unassigned:u2",
      "builtin:unassigned:u3",
    ]);
  });

  it("bulk deletes change memory once and write each owner once; nothing comes back", async () => {
    await store().deleteNotes(["builtin:p1:a:b", "builtin:p1:p-2", "builtin:unassigned:u1", "builtin:unassigned:u3"]);
    expect(shell.argsOf("save_project")).toHaveLength(1);
    expect(shell.argsOf("notes_save_config")).toHaveLength(1);
    expect(db.projects[0].notes).toEqual([]);
    expect((db.board as NotesConfig).unassignedNotes.map((n) => n.id)).toEqual(["u2"]);
  });

  it("bulk category changes set and clear values across owners", async () => {
    await store().setNotesCategoryValue(["builtin:g1:g-1", "builtin:unassigned:u2"], "priority", "high");
    expect(db.groups[0].notes?.[0].categoryValues).toEqual({ priority: "high" });
    await store().setNoteCategoryValue("builtin:unassigned:u2", "priority", null);
    expect((db.board as NotesConfig).unassignedNotes[1].categoryValues).toEqual({});
  });

  it("moves an unassigned note with attachments to the top of a project, without values or star", async () => {
    const files = [{ id: "f1", filePath: "/x/1.png", fileName: "1.png", mimeType: "image/png", addedAt: T0 }];
    await store().updateNoteAttachments("builtin:unassigned:u1", [...files, { ...files[0], id: "f2" }]);
    await store().setNoteCategoryValue("builtin:unassigned:u1", "priority", "high");
    await store().moveNote("builtin:unassigned:u1", "project", "p2");
    const moved = db.projects[1].notes![0];
    expect(moved).toMatchObject({ content: "note u1" });
    expect(moved.attachments).toHaveLength(2);
    expect(moved.categoryValues).toBeUndefined();
    expect(moved.starred).toBeUndefined();
    expect(moved.id).not.toBe("u1");
    expect((db.board as NotesConfig).unassignedNotes.map((n) => n.id)).toEqual(["u2", "u3"]);
  });

  it.each<[string, () => void]>([
    ["a target deleted meanwhile in another window", () => (db.projects = db.projects.filter((p) => p.id !== "p2"))],
    [
      "a write that fails",
      () =>
        shell.handle("save_project", () => {
          throw "disk full";
        }),
    ],
  ])("leaves the note where it was after %s", async (_what, arrange) => {
    arrange();
    await store().moveNote("builtin:p1:p-2", "project", "p2");
    expect(db.projects[0].notes?.map((n) => n.id)).toEqual(["a:b", "p-2"]);
    expect(projectsMod.useProjectStore.getState().projects[0].notes?.map((n) => n.id)).toEqual(["a:b", "p-2"]);
    expect(db.projects.find((p) => p.id === "p2")?.notes ?? []).toEqual([]);
  });
});

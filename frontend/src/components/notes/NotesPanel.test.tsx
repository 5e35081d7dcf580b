import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useNoteSelectionStore } from "../../stores/noteSelectionStore";
import { useNotesStore } from "../../stores/notesStore";
import { useProjectStore } from "../../stores/projectStore";
import { settle, useFakeShell } from "../../test/fakeShell";
import { project } from "../../test/projectRecords";
import type { NoteCategory } from "../../types/notes";
import { NotesPanel } from "./NotesPanel";

// The editor stands in as a plain text area: the board's own rules are tested.
vi.mock("./editor/NoteEditor", () => ({
  default: (props: { content: string }) => <textarea aria-label="editor" value={props.content} readOnly />,
}));

const fixture = useFakeShell("notes-1");
const TIME = "2026-01-01T00:00:00.000Z";
const note = (id: string, content: string, updatedAt: string, categoryValues?: Record<string, string>) => ({
  id,
  content,
  createdAt: TIME,
  updatedAt,
  ...(categoryValues ? { categoryValues } : {}),
});
const type: NoteCategory = {
  id: "type",
  name: "Type",
  createdAt: TIME,
  values: [
    { id: "bug", label: "Bug", color: "#f87171" },
    { id: "idea", label: "Idea", color: "#60a5fa" },
  ],
};

beforeEach(() => {
  vi.stubGlobal(
    "ResizeObserver",
    class {
      observe() {}
      disconnect() {}
    },
  );
  fixture.shell.handle("registry_get_global_tab_order", () => []);
  useProjectStore.setState({
    projects: [
      project({ id: "p-web", name: "Web", notes: [note("w1", "Login bug", "2026-01-03T00:00:00.000Z", { type: "bug" })] }),
      project({ id: "p-api", name: "Api", notes: [note("a1", "Rate limits", "2026-01-02T00:00:00.000Z", { type: "idea" })] }),
    ],
    groups: [],
  });
  const config = { unassignedNotes: [note("u1", "Groceries", "2026-01-04T00:00:00.000Z")], categories: [type] };
  useNotesStore.setState({ config, categories: [type], activeCategoryFilters: {}, showCategoryFilters: true, searchQuery: "", boardLoaded: true });
  useNoteSelectionStore.setState({ isSelectionMode: false, selectedNoteIds: new Set() });
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  window.history.replaceState(null, "", "/");
});

const tab = (name: string) => screen.getByText(name, { selector: ".notes-tab-name" });
const chip = (label: string) => screen.getByText(label, { selector: ".notes-panel-category-chip" });
const shown = () => [...document.querySelectorAll<HTMLElement>(".note-card")].map((c) => c.dataset.noteId);

async function open() {
  render(<NotesPanel />);
  await settle();
}

describe("notes panel", () => {
  it.each([
    ["All shows every owner's notes, the latest first", () => {}, ["builtin:unassigned:u1", "builtin:p-web:w1", "builtin:p-api:a1"]],
    ["a project's tab shows its notes only", () => fireEvent.click(tab("Api")), ["builtin:p-api:a1"]],
    [
      "the search narrows by text",
      () => fireEvent.change(screen.getByPlaceholderText("Search notes..."), { target: { value: "login" } }),
      ["builtin:p-web:w1"],
    ],
    ["a category chip narrows to its value", () => fireEvent.click(chip("Idea")), ["builtin:p-api:a1"]],
  ])("%s", async (_what, act, expected) => {
    await open();
    act();
    await settle();
    expect(shown()).toEqual(expected);
  });

  it("clears the category filters with Clear filters, and saves both changes", async () => {
    await open();
    fireEvent.click(chip("Bug"));
    await settle();
    expect(shown()).toEqual(["builtin:p-web:w1"]);
    fireEvent.click(screen.getByText("Clear filters"));
    await settle();
    expect(shown()).toHaveLength(3);
    expect(fixture.shell.argsOf("notes_save_config").map((a) => a.config.activeCategoryFilters)).toEqual([{ type: ["bug"] }, {}]);
  });

  it("adds an unassigned note from All, saved with the board, and shows its card", async () => {
    await open();
    fireEvent.click(screen.getByText("Add note"));
    await settle();
    const added = useNotesStore.getState().config.unassignedNotes;
    expect(added.map((n) => n.content)).toEqual(["Groceries", ""]);
    expect(fixture.shell.argsOf("notes_save_config").at(-1).config.unassignedNotes).toEqual(added);
    expect(shown()).toContain(`builtin:unassigned:${added[1].id}`);
  });

  it("adds a note to the project of the open tab", async () => {
    const saved: unknown[] = [];
    fixture.shell.handle("save_project", (args) => void saved.push(args.config));
    await open();
    fireEvent.click(tab("Web"));
    fireEvent.click(screen.getByText("Add note"));
    await settle();
    const notes = useProjectStore.getState().projects.find((p) => p.id === "p-web")!.notes!;
    expect(notes).toHaveLength(2);
    expect(saved).toEqual([expect.objectContaining({ id: "p-web", notes })]);
    expect(shown()).toEqual(expect.arrayContaining(notes.map((n) => `builtin:p-web:${n.id}`)));
  });

  it("selects cards in selection mode and counts them", async () => {
    await open();
    fireEvent.click(screen.getByTitle("Select notes"));
    await settle();
    for (const id of ["builtin:p-web:w1", "builtin:p-api:a1"])
      fireEvent.mouseDown(document.querySelector(`[data-note-id="${id}"]`)!);
    await settle();
    expect(screen.getByText("2 selected")).toBeInTheDocument();
    expect([...useNoteSelectionStore.getState().selectedNoteIds].sort()).toEqual(["builtin:p-api:a1", "builtin:p-web:w1"]);
  });

  it.each([
    [
      "open only in this notes window: its tab opens a project window",
      [["main", "p-web"], ["notes-1", "p-api"]],
      "Open project in new window",
      ["create_window", { projectId: "p-api", projectName: "Api" }],
    ],
    [
      "open in a project window too: its tab goes there",
      [["main", "p-web"], ["notes-1", "p-api"], ["project-2", "p-api"]],
      "Focus project window",
      ["navigate_to_tab", { windowLabel: "project-2", tabId: "p-api" }],
    ],
  ])("a notes window's own project, %s", async (_what, order, title, [command, args]) => {
    window.history.replaceState(null, "", "/?notes=true&project=p-api");
    useProjectStore.setState({ projects: [project({ id: "p-web", name: "Web" }), project({ id: "p-api", name: "Api" })] });
    fixture.shell.handle("registry_get_global_tab_order", () => order);
    await open();
    const tab = screen.getByText("Api", { selector: ".notes-tab-name" }).closest(".notes-tab")!;
    expect(tab).toHaveClass("active");
    const status = tab.querySelector(".notes-tab-status")!;
    expect(status).toHaveAttribute("title", title);
    fireEvent.click(status);
    await settle();
    expect(fixture.shell.calls.filter((c) => c.cmd === command).map((c) => c.args)).toEqual([args]);
  });
});

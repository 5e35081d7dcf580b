import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useNoteSelectionStore } from "../../stores/noteSelectionStore";
import { useNotesStore } from "../../stores/notesStore";
import { useProjectStore } from "../../stores/projectStore";
import { settle, useFakeShell } from "../../test/fakeShell";
import type { NoteCategory } from "../../types/notes";
import type { NoteItem } from "../../types/projects";
import { NotesSection, type NotesSectionProps } from "./NotesSection";

// The editor stands in as a plain text area: the section's own rules are tested.
vi.mock("./editor/NoteEditor", () => ({
  default: (props: { content: string }) => <textarea aria-label="editor" value={props.content} readOnly />,
}));

useFakeShell("main");
const TIME = "2026-01-01T00:00:00.000Z";
const note = (id: string, extra: Partial<NoteItem> = {}): NoteItem => ({ id, content: id, createdAt: TIME, updatedAt: TIME, ...extra });
const type: NoteCategory = {
  id: "type",
  name: "Type",
  createdAt: TIME,
  values: [
    { id: "bug", label: "Bug", color: "#f87171" },
    { id: "idea", label: "Idea", color: "#60a5fa" },
  ],
};
const NOTES = [
  note("n-bug", { categoryValues: { type: "bug" }, starred: true }),
  note("n-idea", { categoryValues: { type: "idea" } }),
  note("n-plain"),
];

let added: [string, Record<string, string> | undefined][];
let stars: string[];
beforeEach(() => {
  added = [];
  stars = [];
  useNotesStore.setState({ categories: [type], sortBy: "manual", sortDirection: "desc", boardLoaded: true });
  useNoteSelectionStore.setState({ isSelectionMode: false, selectedNoteIds: new Set() });
  useProjectStore.setState({ groups: [], toggleStarNote: async (_projectId, noteId) => void stars.push(noteId) });
});
afterEach(cleanup);

function renderSection(props: Partial<NotesSectionProps> = {}) {
  const all: NotesSectionProps = {
    notes: NOTES,
    sourceId: "p1",
    sourceName: "Web",
    onAddNote: async (content, values) => {
      added.push([content, values]);
      return note("n-new");
    },
    filter: "project",
    onFilterChange: () => {},
    showFilter: false,
    categoryFilters: {},
    onCategoryFilterChange: () => {},
    onClearCategoryFilters: () => {},
    filterStarredOnly: false,
    onToggleStarredFilter: () => {},
    globalStarActive: false,
    ...props,
  };
  return render(<NotesSection {...all} />);
}
const shown = () => [...document.querySelectorAll<HTMLElement>(".note-card")].map((c) => c.dataset.noteId);

describe("notes section", () => {
  it("names the section in title case with its count, and collapses to the header", async () => {
    renderSection();
    await settle();
    expect(screen.getByTitle("Collapse notes")).toHaveTextContent(/^Notes \(3\)$/);
    expect(shown()).toHaveLength(3);
    fireEvent.click(screen.getByTitle("Collapse notes"));
    expect(shown()).toEqual([]);
    expect(screen.getByTitle("Expand notes")).toBeInTheDocument();
  });

  it.each([
    ["no filter lists every note", {}, false, ["n-bug", "n-idea", "n-plain"]],
    ["a value lists its notes", { type: ["idea"] }, false, ["n-idea"]],
    ["two values of one category list either", { type: ["bug", "idea"] }, false, ["n-bug", "n-idea"]],
    ["starred only", {}, true, ["n-bug"]],
    ["starred and a value", { type: ["idea"] }, true, []],
  ])("%s", async (_what, categoryFilters, filterStarredOnly, expected) => {
    renderSection({ categoryFilters, filterStarredOnly });
    await settle();
    expect(shown()).toEqual(expected.map((id) => `builtin:p1:${id}`));
  });

  it.each([
    ["without filters it has no values", {}, false, {}, []],
    ["it takes a filter's only value", { type: ["bug"] }, false, { type: "bug" }, []],
    ["two values of a category give none", { type: ["bug", "idea"] }, false, {}, []],
    ["under the starred filter it is starred", {}, true, {}, ["n-new"]],
  ])("a new note: %s", async (_what, categoryFilters, filterStarredOnly, values, starred) => {
    renderSection({ categoryFilters, filterStarredOnly });
    await settle();
    fireEvent.click(screen.getByTitle("Add note"));
    await settle();
    expect(added).toEqual([["", values]]);
    expect(stars).toEqual(starred);
  });

  it.each([
    ["takes the focus when nothing holds it", false],
    ["leaves it in the terminal the user types in", true],
  ])("the starter note of an empty list %s", async (_what, typing) => {
    const terminal = document.body.appendChild(document.createElement("textarea"));
    if (typing) terminal.focus();
    renderSection({ notes: [] });
    await settle();
    const starter = screen.getByPlaceholderText("Start typing a note...");
    expect(document.activeElement).toBe(typing ? terminal : starter);
    terminal.remove();
  });

  it("offers the group and its projects as places for a new note in the group listing", async () => {
    const targets: string[] = [];
    renderSection({
      filter: "group-and-project",
      sourcedNotes: [{ note: note("g1"), sourceType: "group", sourceId: "g", sourceName: "Team" }],
      addTargets: [
        { type: "group", id: "g", name: "Team" },
        { type: "project", id: "p1", name: "Web" },
      ],
      onAddNoteToTarget: async (kind, id) => {
        targets.push(`${kind}:${id}`);
        return note("n-new");
      },
    });
    await settle();
    fireEvent.click(screen.getByTitle("Add note"));
    fireEvent.click(screen.getByText("Web", { selector: ".notes-add-target-name" }));
    await settle();
    expect(targets).toEqual(["project:p1"]);
    expect(added).toEqual([]);
  });
});

import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { toBoardNote } from "../../lib/notes/boardNotes";
import { useNotesStore } from "../../stores/notesStore";
import { settle, useFakeShell } from "../../test/fakeShell";
import { NoteCard } from "./NoteCard";

// The editor stands in as a plain text area: the card's own rules are tested.
vi.mock("./editor/NoteEditor", () => ({
  default: (props: { content: string; onChange(text: string): void; onBlur?(): void }) => (
    <textarea aria-label="editor" value={props.content} onChange={(e) => props.onChange(e.target.value)} onBlur={props.onBlur} />
  ),
}));

const fixture = useFakeShell("notes-1");
const note = (content: string) =>
  toBoardNote({ id: "n1", content, createdAt: "2026-01-01T00:00:00.000Z", updatedAt: "2026-01-01T00:00:00.000Z" }, "unassigned");

let updates: [string, string][];
let deletes: string[];
beforeEach(() => {
  updates = [];
  deletes = [];
  useNotesStore.setState({
    updateNote: async (id, content) => void updates.push([id, content]),
    deleteNotes: async (ids) => void deletes.push(...ids),
  });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

async function renderCard(content: string) {
  const view = render(<NoteCard note={note(content)} />);
  await screen.findByLabelText("editor", {}, { timeout: 5000 });
  return view;
}

describe("note card", () => {
  it("hands the text over 1 s after the last change, once; leaving the editor hands it over at once", async () => {
    await renderCard("start");
    vi.useFakeTimers();
    const editor = screen.getByLabelText("editor");
    fireEvent.change(editor, { target: { value: "start a" } });
    await act(() => vi.advanceTimersByTimeAsync(600));
    fireEvent.change(editor, { target: { value: "start ab" } });
    await act(() => vi.advanceTimersByTimeAsync(999));
    expect(updates).toEqual([]);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(updates).toEqual([["builtin:unassigned:n1", "start ab"]]);
    fireEvent.change(editor, { target: { value: "start abc" } });
    fireEvent.blur(editor);
    await act(() => vi.advanceTimersByTimeAsync(2000));
    expect(updates).toEqual([
      ["builtin:unassigned:n1", "start ab"],
      ["builtin:unassigned:n1", "start abc"],
    ]);
  });

  it("hands a pending edit over when the card goes", async () => {
    const view = await renderCard("start");
    fireEvent.change(screen.getByLabelText("editor"), { target: { value: "typed" } });
    view.unmount();
    expect(updates).toEqual([["builtin:unassigned:n1", "typed"]]);
  });

  it.each([
    ["a blank note goes without a question", "  ", null, ["builtin:unassigned:n1"]],
    ["a note with text asks first, and yes deletes", "text", true, ["builtin:unassigned:n1"]],
    ["no keeps it", "text", false, []],
  ])("%s", async (_what, content, answer, deleted) => {
    fixture.shell.handle("plugin:dialog|ask", () => answer);
    await renderCard(content);
    fireEvent.click(screen.getByTitle("Delete note"));
    await settle();
    const asked = fixture.shell.argsOf("plugin:dialog|ask");
    expect(asked).toEqual(answer === null ? [] : [{ message: "Delete this note?", title: "Confirm Delete", kind: "warning" }]);
    expect(deletes).toEqual(deleted);
  });
});

import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { useNotesStore } from "../../stores/notesStore";
import { GROUP_COLORS } from "../../stores/projectStore";
import { settle, useFakeShell } from "../../test/fakeShell";
import type { NoteCategory } from "../../types/notes";
import { CategoryManager, nextValueColor } from "./CategoryManager";

const fixture = useFakeShell("notes-1");
const TIME = "2026-01-01T00:00:00.000Z";
const priority: NoteCategory = {
  id: "priority",
  name: "Priority",
  createdAt: TIME,
  values: [
    { id: "high", label: "High", color: GROUP_COLORS[0] },
    { id: "low", label: "Low", color: GROUP_COLORS[2] },
  ],
};
const type: NoteCategory = { id: "type", name: "Type", createdAt: TIME, values: [{ id: "bug", label: "Bug", color: GROUP_COLORS[1] }] };

const saved = () => fixture.shell.argsOf("notes_save_config").map((a) => a.config);
const categories = () => useNotesStore.getState().categories;

beforeEach(() => {
  // One note uses "High"; "Type" is used by none.
  const config = {
    unassignedNotes: [{ id: "n1", content: "x", createdAt: TIME, updatedAt: TIME, categoryValues: { priority: "high" } }],
    categories: [priority, type],
  };
  useNotesStore.setState({ config, categories: config.categories, boardLoaded: true });
});
afterEach(cleanup);

async function open() {
  render(<CategoryManager onClose={() => {}} />);
  await settle();
}
const block = (name: string) => screen.getByDisplayValue(name).closest(".category-block") as HTMLElement;

describe("category manager", () => {
  it("adds a category, and a value in the first colour no other value of its category uses", async () => {
    await open();
    fireEvent.click(screen.getByText("Add Category"));
    await settle();
    expect(categories().map((c) => c.name)).toEqual(["Priority", "Type", "New Category"]);
    fireEvent.click(within(block("Priority")).getByText("Add value"));
    await settle();
    const added = categories()[0].values[2];
    expect([added.label, added.color]).toEqual(["New Value", GROUP_COLORS[1]]);
    expect(saved().at(-1).categories[0].values).toHaveLength(3);
  });

  it.each([
    ["Enter commits the trimmed name", "  Urgency  ", "Urgency"],
    ["a blank name keeps the old one", "   ", "Priority"],
  ])("%s", async (_what, typed, kept) => {
    await open();
    const field = screen.getByDisplayValue("Priority");
    fireEvent.change(field, { target: { value: typed } });
    fireEvent.keyDown(field, { key: "Enter" });
    fireEvent.blur(field);
    await settle();
    expect(categories()[0].name).toBe(kept);
    expect(screen.getByDisplayValue(kept)).toBeInTheDocument();
  });

  it.each([
    ["an unused category goes without a question", "Type", null, ["Priority"]],
    ["a used one asks naming its notes; yes deletes it", "Priority", true, ["Type"]],
    ["no keeps it", "Priority", false, ["Priority", "Type"]],
  ])("%s", async (_what, name, answer, left) => {
    fixture.shell.handle("plugin:dialog|ask", () => answer);
    await open();
    fireEvent.click(within(block(name)).getByTitle("Delete category"));
    await settle();
    const asked = fixture.shell.argsOf("plugin:dialog|ask").map((a) => a.message);
    expect(asked).toEqual(
      answer === null ? [] : ['"Priority" is used by 1 note. Deleting it will remove all its values from those notes.'],
    );
    expect(categories().map((c) => c.name)).toEqual(left);
  });

  it("asks before deleting a value in use, and deletes an unused one at once", async () => {
    fixture.shell.handle("plugin:dialog|ask", () => false);
    await open();
    const rows = () => within(block("Priority")).getAllByTitle("Delete value");
    fireEvent.click(rows()[0]);
    await settle();
    expect(fixture.shell.argsOf("plugin:dialog|ask").map((a) => a.message)).toEqual(['"High" is assigned to 1 note. Delete it?']);
    fireEvent.click(rows()[1]);
    await settle();
    expect(categories()[0].values.map((v) => v.label)).toEqual(["High"]);
  });

  it.each([
    ["the first colour when none is used", [], GROUP_COLORS[0]],
    ["the first one free", [GROUP_COLORS[0], GROUP_COLORS[2]], GROUP_COLORS[1]],
    ["the first again when all are used", GROUP_COLORS, GROUP_COLORS[0]],
  ])("a new value's colour: %s", (_what, used, expected) => {
    expect(nextValueColor(used.map((color, i) => ({ id: `v${i}`, label: "v", color })))).toBe(expected);
  });
});

import { describe, expect, it } from "vitest";
import type { BoardNote } from "../../types/notes";
import { filterBoardNotes, noteTitle, parseBoardId, sortNotes, sortTitle, toBoardNote } from "./boardNotes";

describe("board ids", () => {
  it.each([
    ["builtin:p1:n1", { ownerKey: "p1", noteId: "n1" }],
    ["builtin:unassigned:n1", { ownerKey: "unassigned", noteId: "n1" }],
    ["builtin:p1:a:b:c", { ownerKey: "p1", noteId: "a:b:c" }],
    ["other:p1:n1", null],
    ["builtin:p1", null],
  ])("%s splits into its owner and note", (id, expected) => {
    expect(parseBoardId(id)).toEqual(expected);
  });

  it("a board note carries its owner's key and name and reads missing keys as empty", () => {
    const note = toBoardNote({ id: "x:y", content: "## Plan\nrest", createdAt: "c", updatedAt: "u" }, "p1", "Proj");
    expect(note).toMatchObject({
      id: "builtin:p1:x:y",
      providerId: "builtin:p1",
      title: "Plan",
      folder: "Proj",
      attachments: [],
      categoryValues: {},
      starred: false,
      tags: [],
    });
    expect(parseBoardId(note.id)).toEqual({ ownerKey: "p1", noteId: "x:y" });
  });
});

describe("titles", () => {
  it.each([
    ["", "Untitled", ""],
    ["   \nbody", "Untitled", "   "],
    ["###", "Untitled", ""],
    ["# Plan", "Plan", "Plan"],
    ["  ## Plan  \nmore", "Plan", "  ## Plan  "],
    ["plain line\nsecond", "plain line", "plain line"],
  ])("%j is titled %j and sorts as %j", (content, title, sortKey) => {
    expect(noteTitle(content)).toBe(title);
    expect(sortTitle(content)).toBe(sortKey);
  });
});

const board = (id: string, content: string, values: Record<string, string> = {}, tags: string[] = []): BoardNote =>
  ({ ...toBoardNote({ id, content, createdAt: id, updatedAt: id, categoryValues: values }, "p"), tags });

describe("filters", () => {
  const notes = [
    board("1", "Fix the Parser", { priority: "high", type: "bug" }),
    board("2", "# Ideas\nparser rewrite", { priority: "low" }),
    board("3", "groceries", {}, ["Parser"]),
  ];
  it.each<[string, string, Record<string, string[]>, string[]]>([
    ["search matches title, content and tags in any case", "PARSER", {}, ["1", "2", "3"]],
    ["values of one category are alternatives", "", { priority: ["high", "low"] }, ["1", "2"]],
    ["categories combine with and", "", { priority: ["high", "low"], type: ["bug"] }, ["1"]],
    ["an entry with no values passes every note", "", { priority: [] }, ["1", "2", "3"]],
    ["search and categories combine", "ideas", { priority: ["low"] }, ["2"]],
  ])("%s", (_what, query, filters, expected) => {
    expect(filterBoardNotes(notes, query, filters).map((n) => n.id.split(":")[2])).toEqual(expected);
  });
});

describe("sorting", () => {
  const items = [
    { content: "## beta", createdAt: "2", updatedAt: "3" },
    { content: "alpha", createdAt: "3", updatedAt: "1" },
    { content: "# gamma", createdAt: "1", updatedAt: "2" },
  ];
  it.each([
    ["manual", "desc", ["## beta", "alpha", "# gamma"]],
    ["title", "asc", ["alpha", "## beta", "# gamma"]],
    ["title", "desc", ["# gamma", "## beta", "alpha"]],
    ["updatedAt", "desc", ["## beta", "# gamma", "alpha"]],
    ["createdAt", "asc", ["# gamma", "## beta", "alpha"]],
  ] as const)("%s %s", (sortBy, direction, expected) => {
    expect(sortNotes(items, sortBy, direction, (i) => i).map((i) => i.content)).toEqual(expected);
  });
});

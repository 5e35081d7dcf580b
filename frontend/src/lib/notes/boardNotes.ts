import type { NoteItem } from "../../types/projects";
import type { BoardNote, NotesSortBy, SortDirection } from "../../types/notes";

// A note's board id names its owner and the note: "builtin:" + owner key +
// ":" + note id. The owner key is a project's or a group's id, or
// "unassigned". Note ids may hold ":" themselves, so everything after the
// owner key is the note id.

export const BUILTIN_PREFIX = "builtin:";
export const UNASSIGNED = "unassigned";

export interface BoardRef {
  ownerKey: string;
  noteId: string;
}

export function boardIdOf(ownerKey: string, noteId: string): string {
  return `${BUILTIN_PREFIX}${ownerKey}:${noteId}`;
}

/** The owner key and note id of a board id; null for ids of another provider. */
export function parseBoardId(id: string): BoardRef | null {
  if (!id.startsWith(BUILTIN_PREFIX)) return null;
  const pieces = id.split(":");
  if (pieces.length < 3) return null;
  return { ownerKey: pieces[1], noteId: pieces.slice(2).join(":") };
}

const HEADING_MARKS = /^#+\s*/;

/** The first line, trimmed, without a heading's marks; "Untitled" when nothing is left. */
export function noteTitle(content: string): string {
  const first = content.split("\n")[0].trim();
  if (!first) return "Untitled";
  return first.replace(HEADING_MARKS, "") || "Untitled";
}

/** The text a list sorted by title compares: the first line without a heading's marks. */
export function sortTitle(content: string): string {
  return content.split("\n")[0].replace(HEADING_MARKS, "");
}

export function toBoardNote(note: NoteItem, ownerKey: string, folder?: string): BoardNote {
  return {
    id: boardIdOf(ownerKey, note.id),
    providerId: `${BUILTIN_PREFIX}${ownerKey}`,
    providerType: "builtin",
    title: noteTitle(note.content),
    content: note.content,
    attachments: note.attachments ?? [],
    categoryValues: note.categoryValues ?? {},
    starred: note.starred ?? false,
    createdAt: note.createdAt,
    updatedAt: note.updatedAt,
    ...(folder !== undefined ? { folder } : {}),
    tags: [],
    isReadonly: false,
  };
}

/** Whether a note's values pass every category entry with listed values. */
export function passesCategoryFilters(
  values: Record<string, string> | undefined,
  filters: Record<string, string[]>,
): boolean {
  return Object.entries(filters).every(
    ([categoryId, valueIds]) => valueIds.length === 0 || valueIds.includes(values?.[categoryId] ?? "\u0000"),
  );
}

/** Search (title, content, tags; case-insensitive), then the category filter. */
export function filterBoardNotes(
  notes: BoardNote[],
  query: string,
  filters: Record<string, string[]>,
): BoardNote[] {
  const needle = query.toLowerCase();
  return notes.filter(
    (note) =>
      (!needle ||
        note.title.toLowerCase().includes(needle) ||
        note.content.toLowerCase().includes(needle) ||
        note.tags.some((tag) => tag.toLowerCase().includes(needle))) &&
      passesCategoryFilters(note.categoryValues, filters),
  );
}

interface Sortable {
  content: string;
  createdAt: string;
  updatedAt: string;
}

/** A sorted copy; "manual" keeps the stored order, "desc" reverses the ascending order. */
export function sortNotes<T>(
  items: T[],
  sortBy: NotesSortBy,
  direction: SortDirection,
  noteOf: (item: T) => Sortable,
  titleOf: (item: T) => string = (item) => sortTitle(noteOf(item).content),
): T[] {
  if (sortBy === "manual") return items;
  const compare = (a: T, b: T): number => {
    if (sortBy === "title") return titleOf(a).localeCompare(titleOf(b));
    return noteOf(a)[sortBy].localeCompare(noteOf(b)[sortBy]);
  };
  const sorted = [...items].sort(compare);
  return direction === "desc" ? sorted.reverse() : sorted;
}

/** The category values of the filter entries that hold exactly one value: what a new note takes. */
export function valuesFromFilters(filters: Record<string, string[]>): Record<string, string> {
  const values: Record<string, string> = {};
  for (const [categoryId, valueIds] of Object.entries(filters)) if (valueIds.length === 1) values[categoryId] = valueIds[0];
  return values;
}

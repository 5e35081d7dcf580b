import { v4 as uuidv4 } from "uuid";
import type { NoteAttachment, NoteItem } from "../../types/projects";
import { moveById, now } from "./listOrder";

// Note changes shared by projects and groups: each gives back the changed
// owner, or the same one when there is nothing to change.

export type NoteOwner = { notes?: NoteItem[]; updatedAt: string };

export function makeNote(content: string, categoryValues?: Record<string, string>): NoteItem {
  const time = now();
  const withValues = categoryValues && Object.keys(categoryValues).length > 0;
  return { id: uuidv4(), content, ...(withValues ? { categoryValues } : {}), createdAt: time, updatedAt: time };
}

export const noteChanges = {
  add<O extends NoteOwner>(owner: O, note: NoteItem): O {
    return { ...owner, notes: [note, ...(owner.notes ?? [])], updatedAt: now() };
  },
  update<O extends NoteOwner>(owner: O, noteId: string, content: string, attachments?: NoteAttachment[]): O {
    if (!owner.notes) return owner;
    const time = now();
    const notes = owner.notes.map((note) =>
      note.id === noteId
        ? { ...note, content, ...(attachments !== undefined ? { attachments } : {}), updatedAt: time }
        : note,
    );
    return { ...owner, notes, updatedAt: time };
  },
  remove<O extends NoteOwner>(owner: O, noteId: string): O {
    if (!owner.notes) return owner;
    return { ...owner, notes: owner.notes.filter((note) => note.id !== noteId), updatedAt: now() };
  },
  reorder<O extends NoteOwner>(owner: O, movedId: string, targetId: string): O {
    if (!owner.notes) return owner;
    const notes = moveById(owner.notes, movedId, targetId);
    return notes === owner.notes ? owner : { ...owner, notes, updatedAt: now() };
  },
  toggleStar<O extends NoteOwner>(owner: O, noteId: string): O {
    if (!owner.notes) return owner;
    const notes = owner.notes.map((note) => (note.id === noteId ? { ...note, starred: !note.starred } : note));
    return { ...owner, notes };
  },
  setCategoryValue<O extends NoteOwner>(owner: O, noteId: string, categoryId: string, valueId: string | null): O {
    if (!owner.notes?.some((note) => note.id === noteId)) return owner;
    const time = now();
    const notes = owner.notes.map((note) => {
      if (note.id !== noteId) return note;
      const categoryValues = { ...(note.categoryValues ?? {}) };
      if (valueId) categoryValues[categoryId] = valueId;
      else delete categoryValues[categoryId];
      return { ...note, categoryValues, updatedAt: time };
    });
    return { ...owner, notes, updatedAt: time };
  },
};

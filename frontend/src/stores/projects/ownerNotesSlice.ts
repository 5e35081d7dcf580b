import type { NoteAttachment, NoteItem } from "../../types/projects";
import { makeNote, noteChanges, type NoteOwner } from "./noteChanges";
import { recordWrites } from "./recordWrites";
import type { SliceCreator } from "./state";

/** The notes of projects and of groups, kept in their owner's record. */
export interface OwnerNotesSlice {
  addNote(projectId: string, content?: string, categoryValues?: Record<string, string>): Promise<NoteItem>;
  updateNote(projectId: string, noteId: string, content: string, attachments?: NoteAttachment[]): Promise<void>;
  deleteNote(projectId: string, noteId: string): Promise<void>;
  reorderNotes(projectId: string, movedId: string, targetId: string): Promise<void>;
  toggleStarNote(projectId: string, noteId: string): Promise<void>;
  setNoteCategoryValue(projectId: string, noteId: string, categoryId: string, valueId: string | null): Promise<void>;
  /** Several notes of one owner in one change and one write. */
  deleteNotes(projectId: string, noteIds: string[]): Promise<void>;
  setNotesCategoryValue(projectId: string, noteIds: string[], categoryId: string, valueId: string | null): Promise<void>;

  addGroupNote(groupId: string, content?: string, categoryValues?: Record<string, string>): Promise<NoteItem>;
  updateGroupNote(groupId: string, noteId: string, content: string, attachments?: NoteAttachment[]): Promise<void>;
  deleteGroupNote(groupId: string, noteId: string): Promise<void>;
  reorderGroupNotes(groupId: string, movedId: string, targetId: string): Promise<void>;
  toggleStarGroupNote(groupId: string, noteId: string): Promise<void>;
  setGroupNoteCategoryValue(groupId: string, noteId: string, categoryId: string, valueId: string | null): Promise<void>;
  deleteGroupNotes(groupId: string, noteIds: string[]): Promise<void>;
  setGroupNotesCategoryValue(groupId: string, noteIds: string[], categoryId: string, valueId: string | null): Promise<void>;
}

/** The note edits of one kind of owner; `noun` names its notes in the failure texts. */
function noteEdits<O extends NoteOwner>(
  patch: (ownerId: string, change: (owner: O) => O) => void,
  write: (ownerId: string, failureText: string) => Promise<void>,
  noun: string,
) {
  return {
    async add(ownerId: string, content = "", categoryValues?: Record<string, string>): Promise<NoteItem> {
      const note = makeNote(content, categoryValues);
      patch(ownerId, (o) => noteChanges.add(o, note));
      await write(ownerId, `Failed to add ${noun}:`);
      return note;
    },
    async update(ownerId: string, noteId: string, content: string, attachments?: NoteAttachment[]): Promise<void> {
      patch(ownerId, (o) => noteChanges.update(o, noteId, content, attachments));
      await write(ownerId, `Failed to update ${noun}:`);
    },
    async remove(ownerId: string, noteId: string): Promise<void> {
      patch(ownerId, (o) => noteChanges.remove(o, noteId));
      await write(ownerId, `Failed to delete ${noun}:`);
    },
    async reorder(ownerId: string, movedId: string, targetId: string): Promise<void> {
      if (movedId === targetId) return;
      patch(ownerId, (o) => noteChanges.reorder(o, movedId, targetId));
      await write(ownerId, `Failed to reorder ${noun}s:`);
    },
    async toggleStar(ownerId: string, noteId: string): Promise<void> {
      patch(ownerId, (o) => noteChanges.toggleStar(o, noteId));
      await write(ownerId, `Failed to toggle ${noun} star:`);
    },
    async setCategoryValue(ownerId: string, noteId: string, categoryId: string, valueId: string | null): Promise<void> {
      patch(ownerId, (o) => noteChanges.setCategoryValue(o, noteId, categoryId, valueId));
      await write(ownerId, `Failed to save ${noun} category value:`);
    },
    async removeMany(ownerId: string, noteIds: string[]): Promise<void> {
      patch(ownerId, (o) => noteIds.reduce((owner, noteId) => noteChanges.remove(owner, noteId), o));
      await write(ownerId, `Failed to delete ${noun}s:`);
    },
    async setManyCategoryValues(ownerId: string, noteIds: string[], categoryId: string, valueId: string | null) {
      patch(ownerId, (o) =>
        noteIds.reduce((owner, noteId) => noteChanges.setCategoryValue(owner, noteId, categoryId, valueId), o),
      );
      await write(ownerId, `Failed to save ${noun} category value:`);
    },
  };
}

export const createOwnerNotesSlice: SliceCreator<OwnerNotesSlice> = (set, get) => {
  const { patchProject, patchGroup, writeProject, writeGroup } = recordWrites(set, get);
  const projectNotes = noteEdits(patchProject, writeProject, "note");
  const groupNotes = noteEdits(patchGroup, writeGroup, "group note");

  return {
    addNote: projectNotes.add,
    updateNote: projectNotes.update,
    deleteNote: projectNotes.remove,
    reorderNotes: projectNotes.reorder,
    toggleStarNote: projectNotes.toggleStar,
    setNoteCategoryValue: projectNotes.setCategoryValue,
    deleteNotes: projectNotes.removeMany,
    setNotesCategoryValue: projectNotes.setManyCategoryValues,

    addGroupNote: groupNotes.add,
    updateGroupNote: groupNotes.update,
    deleteGroupNote: groupNotes.remove,
    reorderGroupNotes: groupNotes.reorder,
    toggleStarGroupNote: groupNotes.toggleStar,
    setGroupNoteCategoryValue: groupNotes.setCategoryValue,
    deleteGroupNotes: groupNotes.removeMany,
    setGroupNotesCategoryValue: groupNotes.setManyCategoryValues,
  };
};

import { create } from "zustand";
import { askWarning } from "../lib/notes/question";
import { useNotesStore } from "./notesStore";

// The window's selection of notes for bulk actions, by board id.

interface NoteSelectionState {
  selectedNoteIds: Set<string>;
  isSelectionMode: boolean;
  toggleSelectionMode(): void;
  toggleNote(id: string): void;
  clearSelection(): void;
  bulkDelete(): Promise<void>;
  bulkSetCategory(categoryId: string, valueId: string | null): Promise<void>;
}

/** The question before deleting `count` notes. */
export const bulkDeleteQuestion = (count: number) => `Delete ${count} selected note${count > 1 ? "s" : ""}?`;

export const useNoteSelectionStore = create<NoteSelectionState>()((set, get) => ({
  selectedNoteIds: new Set(),
  isSelectionMode: false,

  toggleSelectionMode: () =>
    set((state) =>
      state.isSelectionMode ? { isSelectionMode: false, selectedNoteIds: new Set() } : { isSelectionMode: true },
    ),
  toggleNote: (id) =>
    set((state) => {
      const selectedNoteIds = new Set(state.selectedNoteIds);
      if (!selectedNoteIds.delete(id)) selectedNoteIds.add(id);
      return { selectedNoteIds };
    }),
  clearSelection: () => set({ selectedNoteIds: new Set(), isSelectionMode: false }),

  async bulkDelete() {
    const ids = [...get().selectedNoteIds];
    if (ids.length === 0 || !(await askWarning(bulkDeleteQuestion(ids.length), { title: "Delete Notes", okLabel: "Delete", cancelLabel: "Cancel" }))) return;
    await useNotesStore.getState().deleteNotes(ids);
    set({ selectedNoteIds: new Set() });
  },

  async bulkSetCategory(categoryId, valueId) {
    const ids = [...get().selectedNoteIds];
    if (ids.length === 0) return;
    await useNotesStore.getState().setNotesCategoryValue(ids, categoryId, valueId);
  },
}));

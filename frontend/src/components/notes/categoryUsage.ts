import { useState } from "react";
import type { BoardNote } from "../../types/notes";
import { useNotesStore } from "../../stores/notesStore";

export interface CategoryUsage {
  byCategory: Record<string, number>;
  /** Keyed by category id, ":" and value id. */
  byValue: Record<string, number>;
}

export function countCategoryUsage(notes: BoardNote[]): CategoryUsage {
  const usage: CategoryUsage = { byCategory: {}, byValue: {} };
  for (const note of notes)
    for (const [categoryId, valueId] of Object.entries(note.categoryValues)) {
      usage.byCategory[categoryId] = (usage.byCategory[categoryId] ?? 0) + 1;
      const key = `${categoryId}:${valueId}`;
      usage.byValue[key] = (usage.byValue[key] ?? 0) + 1;
    }
  return usage;
}

/** Counted once, when the caller mounts. */
export function useCategoryUsage(): CategoryUsage {
  const [usage] = useState(() => countCategoryUsage(useNotesStore.getState().getAllNotes()));
  return usage;
}

/** "3 notes", "1 note". */
export const noteCount = (count: number) => `${count} note${count === 1 ? "" : "s"}`;

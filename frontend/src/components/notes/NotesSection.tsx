import type { HTMLAttributes } from "react";
import type { NoteItem } from "../../types/projects";

export type NotesListingMode = "project" | "group" | "group-and-project";

export interface SourcedNote {
  note: NoteItem;
  sourceType: "group" | "project";
  sourceId: string;
  sourceName: string;
}

export interface NoteAddTarget {
  type: "group" | "project";
  id: string;
  name: string;
}

export interface NotesSectionProps {
  notes: NoteItem[];
  sourcedNotes?: SourcedNote[];
  sourceId: string;
  sourceName: string;
  onAddNote(content: string, categoryValues?: Record<string, string>): Promise<NoteItem | undefined>;
  onReorderNotes?(activeId: string, overId: string): void;
  filter: NotesListingMode;
  onFilterChange(mode: NotesListingMode): void;
  showFilter: boolean;
  categoryFilters: Record<string, string[]>;
  onCategoryFilterChange(categoryId: string, valueIds: string[]): void;
  onClearCategoryFilters(): void;
  filterStarredOnly: boolean;
  onToggleStarredFilter(): void;
  globalStarActive: boolean;
  onAddNoteToTarget?(
    type: "group" | "project",
    id: string,
    content: string,
    categoryValues?: Record<string, string>,
  ): Promise<NoteItem | undefined>;
  addTargets?: NoteAddTarget[];
  onPopOut?(): void;
  /** With no toggle given, the section keeps its own collapsed flag. */
  isCollapsed?: boolean;
  onToggleCollapsed?: () => void;
  hideHeader?: boolean;
  /** The sidebar's handle for reordering sections, spread onto the header. */
  dragListeners?: HTMLAttributes<HTMLElement>;
}

/** The current project's notes in the sidebar. */
export function NotesSection(_props: NotesSectionProps) {
  return null;
}

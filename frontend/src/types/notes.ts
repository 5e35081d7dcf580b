import type { NoteAttachment, NoteItem } from "./projects";

// The notes board's own document, exchanged whole with the native store.

export interface NoteCategoryValue {
  id: string;
  label: string;
  color: string;
  /** One to three characters shown on note cards. */
  shortText?: string;
  icon?: string;
  [key: string]: unknown;
}

export interface NoteCategory {
  id: string;
  name: string;
  values: NoteCategoryValue[];
  createdAt: string;
  [key: string]: unknown;
}

export type NotesSortBy = "manual" | "updatedAt" | "createdAt" | "title";
export type SortDirection = "asc" | "desc";

export interface NotesConfig {
  pinnedProjectIds?: string[] | null;
  minColumnWidth?: number | null;
  unassignedNotes: NoteItem[];
  categories?: NoteCategory[] | null;
  /** Category id → the value ids that pass. */
  activeCategoryFilters?: Record<string, string[]> | null;
  sortBy?: NotesSortBy | null;
  sortDirection?: SortDirection | null;
  showCategoryFilters?: boolean | null;
  [key: string]: unknown;
}

/** A note as every note view shows it, whatever its owner. */
export interface BoardNote {
  /** "builtin:", the owner key, ":", the note's own id. */
  id: string;
  providerId: string;
  providerType: "builtin";
  title: string;
  content: string;
  attachments: NoteAttachment[];
  categoryValues: Record<string, string>;
  starred: boolean;
  createdAt: string;
  updatedAt: string;
  /** The owner's name; absent for unassigned notes. */
  folder?: string;
  tags: string[];
  isReadonly: boolean;
}

export type NoteTargetType = "unassigned" | "project" | "group";

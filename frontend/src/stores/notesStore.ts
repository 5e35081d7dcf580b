import { v4 as uuidv4 } from "uuid";
import { create } from "zustand";
import { tryCommand } from "../lib/commands";
import { isInShell } from "../lib/env";
import { NOTES_CHANGED, listenForOtherWindows, sendChangeNotice } from "../lib/notices";
import {
  UNASSIGNED,
  filterBoardNotes,
  parseBoardId,
  toBoardNote,
  type BoardRef,
} from "../lib/notes/boardNotes";
import type { UnlistenFn } from "../lib/shell/event";
import type {
  BoardNote,
  NoteCategory,
  NoteCategoryValue,
  NotesConfig,
  NotesSortBy,
  NoteTargetType,
  SortDirection,
} from "../types/notes";
import type { NoteAttachment, NoteItem } from "../types/projects";
import { moveById } from "./projects/listOrder";
import { useProjectStore } from "./projectStore";
import { addNoteToOwner } from "./notes/ownerWrites";

// The notes board's document (categories, unassigned notes, pins, filters,
// sort, column width) and the one way every note view changes a note, routed
// by its board id to the unassigned list or to its project or group. Keeps in
// step with the other windows through "notes-changed".
//
// Nothing is saved before the first load succeeded: a document written from
// the empty start state would wipe the board. Every change is made to memory
// first and the whole resulting document saved at once; the native store runs
// saves one at a time in the order they were sent.

export const DEFAULT_MIN_COLUMN_WIDTH = 280;

interface WorkingCopies {
  pinnedProjectIds: string[];
  categories: NoteCategory[];
  activeCategoryFilters: Record<string, string[]>;
  showCategoryFilters: boolean;
  sortBy: NotesSortBy;
  sortDirection: SortDirection;
  minColumnWidth: number;
}

const DEFAULTS: WorkingCopies = {
  pinnedProjectIds: [],
  categories: [],
  activeCategoryFilters: {},
  showCategoryFilters: true,
  sortBy: "manual",
  sortDirection: "desc",
  minColumnWidth: DEFAULT_MIN_COLUMN_WIDTH,
};

function workingCopiesOf(doc: NotesConfig): WorkingCopies {
  const copies = { ...DEFAULTS };
  for (const key of Object.keys(DEFAULTS) as (keyof WorkingCopies)[]) {
    const value = doc[key];
    if (value !== undefined && value !== null) (copies as Record<string, unknown>)[key] = value;
  }
  return copies;
}

export interface NotesState extends WorkingCopies {
  config: NotesConfig;
  searchQuery: string;
  /** The document was read once; until then nothing is saved. */
  boardLoaded: boolean;

  loadConfig(): Promise<void>;
  saveConfig(doc: NotesConfig): Promise<void>;

  setSortBy(sortBy: NotesSortBy): Promise<void>;
  setSortDirection(direction: SortDirection): Promise<void>;
  setMinColumnWidth(pixels: number): Promise<void>;
  setShowCategoryFilters(show: boolean): Promise<void>;
  pinProjectTab(id: string): Promise<void>;
  unpinProjectTab(id: string): Promise<void>;
  setSearchQuery(query: string): void;

  addCategory(category: NoteCategory): Promise<void>;
  updateCategory(categoryId: string, changes: Partial<NoteCategory>): Promise<void>;
  deleteCategory(categoryId: string): Promise<void>;
  addCategoryValue(categoryId: string, value: NoteCategoryValue): Promise<void>;
  updateCategoryValue(categoryId: string, valueId: string, changes: Partial<NoteCategoryValue>): Promise<void>;
  deleteCategoryValue(categoryId: string, valueId: string): Promise<void>;
  reorderCategories(activeId: string, overId: string): Promise<void>;
  reorderCategoryValues(categoryId: string, activeId: string, overId: string): Promise<void>;

  setCategoryFilter(categoryId: string, valueIds: string[]): Promise<void>;
  clearCategoryFilters(): Promise<void>;

  addUnassignedNote(content?: string): Promise<NoteItem | undefined>;
  updateNote(id: string, content: string): Promise<void>;
  updateNoteAttachments(id: string, attachments: NoteAttachment[]): Promise<void>;
  deleteNote(id: string): Promise<void>;
  setNoteCategoryValue(id: string, categoryId: string, valueId: string | null): Promise<void>;
  moveNote(id: string, targetType: NoteTargetType, targetId?: string): Promise<void>;
  /** Several notes at once: memory changes once, each owner is written once. */
  deleteNotes(ids: string[]): Promise<void>;
  setNotesCategoryValue(ids: string[], categoryId: string, valueId: string | null): Promise<void>;

  getAllNotes(): BoardNote[];
  getFilteredNotes(): BoardNote[];
}

type OwnerKind = "project" | "group";

/** Which store holds the note's owner; null when the key names nothing known. */
function ownerKind(ownerKey: string): OwnerKind | "unassigned" | null {
  if (ownerKey === UNASSIGNED) return "unassigned";
  const { projects, groups } = useProjectStore.getState();
  if (projects.some((p) => p.id === ownerKey)) return "project";
  if (groups.some((g) => g.id === ownerKey)) return "group";
  return null;
}

function ownerNotes(kind: OwnerKind, ownerId: string): NoteItem[] | undefined {
  const { projects, groups } = useProjectStore.getState();
  return (kind === "project" ? projects : groups).find((o) => o.id === ownerId)?.notes;
}

/** The board ids grouped by owner key, in the order first seen. */
function byOwner(ids: string[]): Map<string, string[]> {
  const owners = new Map<string, string[]>();
  for (const id of ids) {
    const ref = parseBoardId(id);
    if (!ref) continue;
    owners.set(ref.ownerKey, [...(owners.get(ref.ownerKey) ?? []), ref.noteId]);
  }
  return owners;
}

const now = () => new Date().toISOString();

function withCategoryValue(note: NoteItem, categoryId: string, valueId: string | null): NoteItem {
  const categoryValues = { ...(note.categoryValues ?? {}) };
  if (valueId) categoryValues[categoryId] = valueId;
  else delete categoryValues[categoryId];
  return { ...note, categoryValues, updatedAt: now() };
}

export const useNotesStore = create<NotesState>()((set, get) => {
  let resolveLoaded: () => void = () => {};
  const loaded = new Promise<void>((resolve) => (resolveLoaded = resolve));

  /** Outside the shell nothing loads, and memory alone is the board. */
  const whenLoaded = (): Promise<void> => (get().boardLoaded || !isInShell() ? Promise.resolve() : loaded);

  /**
   * Changes the document once it is loaded: `change` sees the current
   * document and gives the keys it replaces (null: nothing to do). Memory
   * changes first, then the whole document is saved.
   */
  const change = async (change: (doc: NotesConfig) => Partial<NotesConfig> | null): Promise<boolean> => {
    await whenLoaded();
    const doc = get().config;
    const keys = change(doc);
    if (!keys) return false;
    const next = { ...doc, ...keys };
    set(workingCopiesOf(next));
    await get().saveConfig(next);
    return true;
  };

  const changeUnassigned = (noteIds: string[], edit: (note: NoteItem) => NoteItem | null) =>
    change((doc) => {
      if (!doc.unassignedNotes.some((n) => noteIds.includes(n.id))) return null;
      const unassignedNotes = doc.unassignedNotes.flatMap((note) => {
        if (!noteIds.includes(note.id)) return [note];
        const edited = edit(note);
        return edited ? [edited] : [];
      });
      return { unassignedNotes };
    });

  const changeCategories = (edit: (categories: NoteCategory[]) => NoteCategory[] | null) =>
    change((doc) => {
      const categories = edit(workingCopiesOf(doc).categories);
      return categories ? { categories } : null;
    });

  const changeCategory = (categoryId: string, edit: (category: NoteCategory) => NoteCategory) =>
    changeCategories((categories) =>
      categories.some((c) => c.id === categoryId)
        ? categories.map((c) => (c.id === categoryId ? edit(c) : c))
        : null,
    );

  /** Routes a request for one note: unassigned in the document, else to its owner. */
  const route = async (
    id: string,
    onUnassigned: (ref: BoardRef) => Promise<unknown>,
    onOwner: (kind: OwnerKind, ref: BoardRef) => Promise<unknown>,
  ): Promise<void> => {
    const ref = parseBoardId(id);
    if (!ref) return;
    const kind = ownerKind(ref.ownerKey);
    if (kind === "unassigned") await onUnassigned(ref);
    else if (kind) await onOwner(kind, ref);
  };

  const projects = () => useProjectStore.getState();

  return {
    ...DEFAULTS,
    config: { unassignedNotes: [] },
    searchQuery: "",
    boardLoaded: false,

    async loadConfig() {
      if (!isInShell()) return;
      const answer = await tryCommand<NotesConfig>("Failed to load notes config:", "notes_get_config");
      if (!answer.ok) return;
      const doc = { ...answer.value, unassignedNotes: answer.value?.unassignedNotes ?? [] };
      set({ config: doc, ...workingCopiesOf(doc), boardLoaded: true });
      resolveLoaded();
    },

    async saveConfig(doc) {
      set({ config: doc });
      if (!isInShell()) return;
      const answer = await tryCommand("Failed to save notes config:", "notes_save_config", { config: doc });
      if (answer.ok) await sendChangeNotice(NOTES_CHANGED);
    },

    setSortBy: async (sortBy) => void (await change(() => ({ sortBy }))),
    setSortDirection: async (sortDirection) => void (await change(() => ({ sortDirection }))),
    setMinColumnWidth: async (minColumnWidth) => void (await change(() => ({ minColumnWidth }))),
    setShowCategoryFilters: async (showCategoryFilters) => void (await change(() => ({ showCategoryFilters }))),
    pinProjectTab: async (id) =>
      void (await change((doc) => {
        const pinned = workingCopiesOf(doc).pinnedProjectIds;
        return pinned.includes(id) ? null : { pinnedProjectIds: [...pinned, id] };
      })),
    unpinProjectTab: async (id) =>
      void (await change((doc) => ({
        pinnedProjectIds: workingCopiesOf(doc).pinnedProjectIds.filter((p) => p !== id),
      }))),
    setSearchQuery: (searchQuery) => set({ searchQuery }),

    addCategory: async (category) => void (await changeCategories((list) => [...list, category])),
    updateCategory: async (categoryId, changes) =>
      void (await changeCategory(categoryId, (c) => ({ ...c, ...changes }))),
    deleteCategory: async (categoryId) =>
      void (await change((doc) => {
        const copies = workingCopiesOf(doc);
        const activeCategoryFilters = { ...copies.activeCategoryFilters };
        delete activeCategoryFilters[categoryId];
        return { categories: copies.categories.filter((c) => c.id !== categoryId), activeCategoryFilters };
      })),
    addCategoryValue: async (categoryId, value) =>
      void (await changeCategory(categoryId, (c) => ({ ...c, values: [...c.values, value] }))),
    updateCategoryValue: async (categoryId, valueId, changes) =>
      void (await changeCategory(categoryId, (c) => ({
        ...c,
        values: c.values.map((v) => (v.id === valueId ? { ...v, ...changes } : v)),
      }))),
    deleteCategoryValue: async (categoryId, valueId) =>
      void (await changeCategory(categoryId, (c) => ({ ...c, values: c.values.filter((v) => v.id !== valueId) }))),
    reorderCategories: async (activeId, overId) =>
      void (await changeCategories((list) => {
        const moved = moveById(list, activeId, overId);
        return moved === list ? null : moved;
      })),
    reorderCategoryValues: async (categoryId, activeId, overId) =>
      void (await changeCategories((list) => {
        const category = list.find((c) => c.id === categoryId);
        if (!category) return null;
        const values = moveById(category.values, activeId, overId);
        return values === category.values ? null : list.map((c) => (c === category ? { ...c, values } : c));
      })),

    setCategoryFilter: async (categoryId, valueIds) =>
      void (await change((doc) => {
        const activeCategoryFilters = { ...workingCopiesOf(doc).activeCategoryFilters };
        if (valueIds.length === 0) delete activeCategoryFilters[categoryId];
        else activeCategoryFilters[categoryId] = valueIds;
        return { activeCategoryFilters };
      })),
    clearCategoryFilters: async () => void (await change(() => ({ activeCategoryFilters: {} }))),

    async addUnassignedNote(content = "") {
      const time = now();
      const note: NoteItem = { id: uuidv4(), content, createdAt: time, updatedAt: time };
      const added = await change((doc) => ({ unassignedNotes: [...doc.unassignedNotes, note] }));
      return added ? note : undefined;
    },

    updateNote: (id, content) =>
      route(
        id,
        (ref) => changeUnassigned([ref.noteId], (note) => ({ ...note, content, updatedAt: now() })),
        (kind, ref) =>
          kind === "project"
            ? projects().updateNote(ref.ownerKey, ref.noteId, content)
            : projects().updateGroupNote(ref.ownerKey, ref.noteId, content),
      ),

    updateNoteAttachments: (id, attachments) =>
      route(
        id,
        (ref) => changeUnassigned([ref.noteId], (note) => ({ ...note, attachments, updatedAt: now() })),
        async (kind, ref) => {
          const note = ownerNotes(kind, ref.ownerKey)?.find((n) => n.id === ref.noteId);
          if (!note) return;
          await (kind === "project"
            ? projects().updateNote(ref.ownerKey, ref.noteId, note.content, attachments)
            : projects().updateGroupNote(ref.ownerKey, ref.noteId, note.content, attachments));
        },
      ),

    deleteNote: (id) => get().deleteNotes([id]),

    setNoteCategoryValue: (id, categoryId, valueId) => get().setNotesCategoryValue([id], categoryId, valueId),

    async deleteNotes(ids) {
      await Promise.all(
        [...byOwner(ids)].map(([ownerKey, noteIds]) => {
          const kind = ownerKind(ownerKey);
          if (kind === "unassigned") return changeUnassigned(noteIds, () => null);
          if (kind === "project") return projects().deleteNotes(ownerKey, noteIds);
          if (kind === "group") return projects().deleteGroupNotes(ownerKey, noteIds);
          return undefined;
        }),
      );
    },

    async setNotesCategoryValue(ids, categoryId, valueId) {
      const value = valueId || null;
      await Promise.all(
        [...byOwner(ids)].map(([ownerKey, noteIds]) => {
          const kind = ownerKind(ownerKey);
          if (kind === "unassigned")
            return changeUnassigned(noteIds, (note) => withCategoryValue(note, categoryId, value));
          if (kind === "project") return projects().setNotesCategoryValue(ownerKey, noteIds, categoryId, value);
          if (kind === "group") return projects().setGroupNotesCategoryValue(ownerKey, noteIds, categoryId, value);
          return undefined;
        }),
      );
    },

    async moveNote(id, targetType, targetId) {
      const ref = parseBoardId(id);
      if (!ref) return;
      const kind = ownerKind(ref.ownerKey);
      if (!kind) return;
      if (targetType === "unassigned" ? kind === "unassigned" : targetId === ref.ownerKey) return;
      if (kind === "unassigned") await whenLoaded();
      const source =
        kind === "unassigned"
          ? get().config.unassignedNotes.find((n) => n.id === ref.noteId)
          : ownerNotes(kind, ref.ownerKey)?.find((n) => n.id === ref.noteId);
      if (!source) return;

      // The note reaches its target before it leaves its source: a target
      // that is gone or a write that failed leaves it where it was.
      const time = now();
      const moved: NoteItem = {
        id: uuidv4(),
        content: source.content,
        createdAt: targetType === "unassigned" ? source.createdAt : time,
        updatedAt: time,
        ...(source.attachments?.length ? { attachments: source.attachments } : {}),
      };
      let placed: boolean;
      if (targetType === "unassigned") {
        placed = await change((doc) => ({ unassignedNotes: [...doc.unassignedNotes, moved] }));
      } else {
        if (!targetId) return;
        placed = await addNoteToOwner(targetType, targetId, moved);
      }
      if (!placed) return;

      if (kind === "unassigned") await changeUnassigned([ref.noteId], () => null);
      else if (kind === "project") await projects().deleteNote(ref.ownerKey, ref.noteId);
      else await projects().deleteGroupNote(ref.ownerKey, ref.noteId);
    },

    getAllNotes() {
      const { projects: projectList, groups } = useProjectStore.getState();
      return [
        ...projectList.flatMap((p) => (p.notes ?? []).map((n) => toBoardNote(n, p.id, p.name))),
        ...groups.flatMap((g) => (g.notes ?? []).map((n) => toBoardNote(n, g.id, g.name))),
        ...get().config.unassignedNotes.map((n) => toBoardNote(n, UNASSIGNED)),
      ];
    },

    getFilteredNotes() {
      const { searchQuery, activeCategoryFilters } = get();
      return filterBoardNotes(get().getAllNotes(), searchQuery, activeCategoryFilters);
    },
  };
});

/** Reloads the board when another window saved it; resolves to the stop function. */
export function initNotesSync(): Promise<UnlistenFn> {
  return listenForOtherWindows(NOTES_CHANGED, () => void useNotesStore.getState().loadConfig());
}


import { DndContext, PointerSensor, closestCenter, useSensor, useSensors, type DragEndEvent } from "@dnd-kit/core";
import { SortableContext, verticalListSortingStrategy } from "@dnd-kit/sortable";
import { CheckSquare, ChevronRight, ExternalLink, Filter, Plus, Star, X } from "lucide-react";
import { useEffect, useMemo, useRef, useState, type HTMLAttributes } from "react";
import { createPortal } from "react-dom";
import { useClickOutside } from "../../hooks/useClickOutside";
import { boardIdOf, passesCategoryFilters, sortNotes, toBoardNote, valuesFromFilters } from "../../lib/notes/boardNotes";
import { useNoteSelectionStore } from "../../stores/noteSelectionStore";
import { useNotesStore } from "../../stores/notesStore";
import { useProjectStore } from "../../stores/projectStore";
import type { NoteItem } from "../../types/projects";
import { BulkActionBar } from "./BulkActionBar";
import { CategoryManager } from "./CategoryManager";
import { NoteCard } from "./NoteCard";
import { SortableNoteCard } from "./SortableNoteCard";
import "./notes.css";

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

export const NOTES_FILTER_LABELS: Record<Exclude<NotesListingMode, "group">, string> = {
  project: "Project Notes",
  "group-and-project": "Group + Project Notes",
};

/** Puts the caret at the end of the note's editor, once its card is drawn. */
export function focusNoteEditor(boardId: string): void {
  requestAnimationFrame(() => {
    const editor = document.querySelector<HTMLElement>(`[data-note-id="${CSS.escape(boardId)}"] .tiptap`);
    if (!editor) return;
    editor.focus();
    const selection = window.getSelection();
    selection?.selectAllChildren(editor);
    selection?.collapseToEnd();
  });
}

function toggleStar(sourceType: "group" | "project", ownerId: string, noteId: string) {
  const store = useProjectStore.getState();
  void (sourceType === "group" ? store.toggleStarGroupNote(ownerId, noteId) : store.toggleStarNote(ownerId, noteId));
}

/** The current project's notes in the sidebar. */
export function NotesSection(props: NotesSectionProps) {
  const { notes, sourcedNotes, sourceId, filter, categoryFilters, filterStarredOnly } = props;
  const sortBy = useNotesStore((s) => s.sortBy);
  const sortDirection = useNotesStore((s) => s.sortDirection);
  const categories = useNotesStore((s) => s.categories);
  const isSelectionMode = useNoteSelectionStore((s) => s.isSelectionMode);
  const selected = useNoteSelectionStore((s) => s.selectedNoteIds);
  const groups = useProjectStore((s) => s.groups);

  const [ownCollapsed, setOwnCollapsed] = useState(false);
  const collapsed = props.onToggleCollapsed ? !!props.isCollapsed : ownCollapsed;
  const toggleCollapsed = props.onToggleCollapsed ?? (() => setOwnCollapsed((c) => !c));
  const expand = () => collapsed && toggleCollapsed();
  const [menu, setMenu] = useState<"filter" | "add" | null>(null);
  const [managing, setManaging] = useState(false);
  const [fullscreen, setFullscreen] = useState<string | null>(null);
  const [justAdded, setJustAdded] = useState<string | null>(null);
  const filterRef = useRef<HTMLDivElement>(null);
  const addRef = useRef<HTMLDivElement>(null);
  useClickOutside([menu === "filter" ? filterRef : addRef], () => setMenu(null), menu !== null);

  const groupListing = !!sourcedNotes && filter !== "project";
  const categoryFilterActive = Object.values(categoryFilters).some((v) => v.length > 0);
  const passes = (note: NoteItem) =>
    passesCategoryFilters(note.categoryValues, categoryFilters) && (!filterStarredOnly || !!note.starred);

  const listed = useMemo(() => {
    if (groupListing)
      return sortNotes(sourcedNotes!, sortBy, sortDirection, (s) => s.note).filter((s) => passes(s.note));
    return sortNotes(notes, sortBy, sortDirection, (n) => n)
      .filter(passes)
      .map((note) => ({ note, sourceType: "project" as const, sourceId, sourceName: props.sourceName }));
  }, [groupListing, sourcedNotes, notes, sortBy, sortDirection, categoryFilters, filterStarredOnly, sourceId]); // eslint-disable-line react-hooks/exhaustive-deps

  const sortable =
    !groupListing && sortBy === "manual" && !categoryFilterActive && selected.size === 0 && !!props.onReorderNotes;
  const sensors = useSensors(useSensor(PointerSensor, { activationConstraint: { distance: 8 } }));
  const onDragEnd = ({ active, over }: DragEndEvent) => {
    if (over && active.id !== over.id) props.onReorderNotes?.(String(active.id), String(over.id));
  };

  useEffect(() => {
    if (!isSelectionMode) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape" && useNoteSelectionStore.getState().selectedNoteIds.size > 0)
        useNoteSelectionStore.getState().clearSelection();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [isSelectionMode]);

  /** A new note takes the single-valued filter entries, a star under the starred filter, and the caret. */
  const created = (ownerType: "group" | "project", ownerId: string, note: NoteItem | undefined) => {
    if (!note) return;
    if (filterStarredOnly) toggleStar(ownerType, ownerId, note.id);
    const id = boardIdOf(ownerId, note.id);
    setJustAdded(id);
    expand();
    focusNoteEditor(id);
  };
  const add = async (content = "") => {
    created("project", sourceId, await props.onAddNote(content, valuesFromFilters(categoryFilters)));
  };
  const addToTarget = async (target: NoteAddTarget) => {
    setMenu(null);
    const note = await props.onAddNoteToTarget?.(target.type, target.id, "", valuesFromFilters(categoryFilters));
    created(target.type, target.id, note);
  };

  const cardOf = (s: SourcedNote, compactProps: { sortable: boolean }) => {
    const board = toBoardNote(s.note, s.sourceId, s.sourceName);
    const common = {
      note: board,
      compact: true,
      autoFocus: justAdded === board.id,
      onFullscreen: () => setFullscreen(board.id),
      onOpenCategoryManager: () => setManaging(true),
      isSelectionMode,
      isSelected: selected.has(board.id),
      onSelectionToggle: () => useNoteSelectionStore.getState().toggleNote(board.id),
      isStarred: !!s.note.starred,
      onToggleStar: () => toggleStar(s.sourceType, s.sourceId, s.note.id),
    };
    return compactProps.sortable ? (
      <SortableNoteCard key={board.id} sortableId={s.note.id} {...common} />
    ) : (
      <NoteCard key={board.id} {...common} />
    );
  };

  const fullscreenNote = fullscreen ? listed.find((s) => boardIdOf(s.sourceId, s.note.id) === fullscreen) : undefined;
  const offerFilter = props.showFilter || categories.length > 0;

  return (
    <div className="notes-section">
      {!props.hideHeader && (
        <div className="notes-header" {...props.dragListeners}>
          <button
            type="button"
            className="notes-toggle"
            title={collapsed ? "Expand notes" : "Collapse notes"}
            onClick={toggleCollapsed}
          >
            <ChevronRight size={12} className={`notes-chevron${collapsed ? " collapsed" : ""}`} />
            <span className="notes-title">Notes ({listed.length})</span>
          </button>
          {props.onToggleStarredFilter && (
            <button
              type="button"
              className={`section-action-btn${filterStarredOnly ? " active" : ""}${filterStarredOnly && props.globalStarActive ? " global-star-active" : ""}`}
              title={filterStarredOnly ? "Show all notes" : "Show starred only"}
              onClick={props.onToggleStarredFilter}
            >
              <Star size={12} fill={filterStarredOnly ? "currentColor" : "none"} />
            </button>
          )}
          {offerFilter && (
            <div className="notes-filter-wrapper" ref={filterRef}>
              <button
                type="button"
                className={`section-action-btn${filter !== "project" || categoryFilterActive ? " active" : ""}`}
                title="Filter notes"
                onClick={() => setMenu(menu === "filter" ? null : "filter")}
              >
                <Filter size={12} />
              </button>
              {menu === "filter" && (
                <div className="notes-filter-dropdown">
                  {props.showFilter &&
                    (Object.keys(NOTES_FILTER_LABELS) as (keyof typeof NOTES_FILTER_LABELS)[]).map((mode) => (
                      <button
                        key={mode}
                        type="button"
                        className={`notes-filter-option${filter === mode ? " active" : ""}`}
                        onClick={() => {
                          props.onFilterChange(mode);
                          setMenu(null);
                        }}
                      >
                        {NOTES_FILTER_LABELS[mode]}
                      </button>
                    ))}
                  <div className="notes-filter-divider" />
                  {categories.map((category) => (
                    <div key={category.id} className="notes-filter-category">
                      <div className="notes-filter-category-label">{category.name}</div>
                      <div className="notes-filter-category-chips">
                        {category.values.map((value) => {
                          const chosen = categoryFilters[category.id] ?? [];
                          const active = chosen.includes(value.id);
                          return (
                            <button
                              key={value.id}
                              type="button"
                              className={`notes-filter-chip${active ? " active" : ""}`}
                              style={{ "--chip-color": value.color } as React.CSSProperties}
                              onClick={() =>
                                props.onCategoryFilterChange(
                                  category.id,
                                  active ? chosen.filter((v) => v !== value.id) : [...chosen, value.id],
                                )
                              }
                            >
                              <span className="notes-filter-chip-dot" />
                              {value.label}
                            </button>
                          );
                        })}
                      </div>
                    </div>
                  ))}
                  {categoryFilterActive && (
                    <button type="button" className="notes-filter-clear" onClick={props.onClearCategoryFilters}>
                      Clear filters
                    </button>
                  )}
                  <div className="notes-filter-divider" />
                  <button
                    type="button"
                    className="notes-filter-manage"
                    onClick={() => {
                      setMenu(null);
                      setManaging(true);
                    }}
                  >
                    Manage categories
                  </button>
                </div>
              )}
            </div>
          )}
          <button
            type="button"
            className={`section-action-btn${isSelectionMode ? " active" : ""}`}
            title={isSelectionMode ? "Exit selection mode" : "Select notes"}
            onClick={() => useNoteSelectionStore.getState().toggleSelectionMode()}
          >
            <CheckSquare size={12} />
          </button>
          {props.onPopOut && (
            <button type="button" className="section-action-btn" title="Open notes in new window" onClick={props.onPopOut}>
              <ExternalLink size={12} />
            </button>
          )}
          <div className="notes-add-wrapper" ref={addRef}>
            <button
              type="button"
              className="section-action-btn"
              title="Add note"
              onClick={() =>
                groupListing && props.addTargets?.length ? setMenu(menu === "add" ? null : "add") : void add()
              }
            >
              <Plus size={12} />
            </button>
            {menu === "add" && (
              <div className="notes-add-target-popover">
                {props.addTargets?.map((target) => (
                  <button
                    key={`${target.type}:${target.id}`}
                    type="button"
                    className="notes-add-target-option"
                    onClick={() => void addToTarget(target)}
                  >
                    <span className={`notes-add-target-badge ${target.type}`}>{target.type === "group" ? "G" : "P"}</span>
                    <span className="notes-add-target-name">{target.name}</span>
                  </button>
                ))}
              </div>
            )}
          </div>
        </div>
      )}
      {!collapsed && (
        <>
          {isSelectionMode && <BulkActionBar />}
          <div className="notes-list">
            {listed.length === 0 ? (
              <StarterNote onFirstInput={(text) => void add(text)} />
            ) : groupListing ? (
              listed.map((s) => (
                <div key={boardIdOf(s.sourceId, s.note.id)}>
                  <div className="note-source-label">
                    {s.sourceType === "group" ? groups.find((g) => g.id === s.sourceId)?.name ?? s.sourceName : s.sourceName}
                  </div>
                  {cardOf(s, { sortable: false })}
                </div>
              ))
            ) : sortable ? (
              <DndContext sensors={sensors} collisionDetection={closestCenter} onDragEnd={onDragEnd}>
                <SortableContext items={listed.map((s) => s.note.id)} strategy={verticalListSortingStrategy}>
                  {listed.map((s) => cardOf(s, { sortable: true }))}
                </SortableContext>
              </DndContext>
            ) : (
              listed.map((s) => cardOf(s, { sortable: false }))
            )}
          </div>
        </>
      )}
      {fullscreenNote && (
        <FullscreenNote onClose={() => setFullscreen(null)}>
          <NoteCard
            note={toBoardNote(fullscreenNote.note, fullscreenNote.sourceId, fullscreenNote.sourceName)}
            onOpenCategoryManager={() => setManaging(true)}
            isStarred={!!fullscreenNote.note.starred}
            onToggleStar={() => toggleStar(fullscreenNote.sourceType, fullscreenNote.sourceId, fullscreenNote.note.id)}
          />
        </FullscreenNote>
      )}
      {managing && createPortal(<CategoryManager onClose={() => setManaging(false)} />, document.body)}
    </div>
  );
}

function StarterNote({ onFirstInput }: { onFirstInput(text: string): void }) {
  const area = useRef<HTMLTextAreaElement>(null);
  // Not away from what holds the focus: a section drawn while the user types
  // in a terminal would take the keys.
  useEffect(() => {
    const holder = document.activeElement;
    if (!holder || holder === document.body) area.current?.focus();
  }, []);
  return (
    <div className="note-item starter-note">
      <textarea
        ref={area}
        className="note-textarea"
        rows={3}
        placeholder="Start typing a note..."
        onChange={(e) => e.target.value && onFirstInput(e.target.value)}
      />
    </div>
  );
}

function FullscreenNote({ onClose, children }: { onClose(): void; children: React.ReactNode }) {
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => e.key === "Escape" && onClose();
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [onClose]);
  return createPortal(
    <div className="note-fullscreen-overlay" onMouseDown={(e) => e.target === e.currentTarget && onClose()}>
      <div className="note-fullscreen-container">
        <button type="button" className="note-fullscreen-close" title="Close" onClick={onClose}>
          <X size={14} />
        </button>
        {children}
      </div>
    </div>,
    document.body,
  );
}

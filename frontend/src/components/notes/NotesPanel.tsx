import { DndContext, DragOverlay, PointerSensor, closestCenter, useSensor, useSensors, type DragEndEvent } from "@dnd-kit/core";
import { SortableContext } from "@dnd-kit/sortable";
import { ArrowDown, ArrowUp, CheckSquare, ExternalLink, Filter, Plus, Search, Star, Tags } from "lucide-react";
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { createPortal } from "react-dom";
import Masonry from "react-masonry-css";
import { useShallow } from "zustand/react/shallow";
import { useClickOutside } from "../../hooks/useClickOutside";
import { isInShell } from "../../lib/env";
import { listenForTabOrder, type TabOrderEntry } from "../../lib/notices";
import { UNASSIGNED, parseBoardId, sortNotes, valuesFromFilters, boardIdOf } from "../../lib/notes/boardNotes";
import { columnLayout, frozenOrder, openTabs as openTabsOf, panelTabs, type OpenTabs, type PanelTab } from "../../lib/notes/panelTabs";
import { invoke } from "../../lib/shell/core";
import { getUrlProjectId } from "../../lib/windowKind";
import { useNoteSelectionStore } from "../../stores/noteSelectionStore";
import { useNotesStore } from "../../stores/notesStore";
import { useProjectStore } from "../../stores/projectStore";
import type { BoardNote, NotesSortBy } from "../../types/notes";
import { BulkActionBar } from "./BulkActionBar";
import { CategoryManager } from "./CategoryManager";
import { NoteCard } from "./NoteCard";
import { focusNoteEditor } from "./NotesSection";
import { SortableNoteCard } from "./SortableNoteCard";
import "./notes.css";

// The whole of a notes window: every note of every owner, in tabs per
// project or group, searchable, sortable, filtered and laid out in columns.

const ALL = "__all__";
const EDIT_END_GRACE_MS = 50;
const SORT_LABELS: [NotesSortBy, string][] = [
  ["manual", "Manual"],
  ["updatedAt", "Updated"],
  ["createdAt", "Created"],
  ["title", "Title"],
];

/**
 * The tab keys open anywhere and the windows that show them, re-read at start
 * and on every tab-order notice; `read` once the first answer (or failure) came.
 */
function useOpenTabs(): OpenTabs & { read: boolean } {
  const [open, setOpen] = useState({ keys: [] as string[], windows: new Map<string, string>(), read: !isInShell() });
  useEffect(() => {
    const take = (order: TabOrderEntry[]) => setOpen({ ...openTabsOf(order), read: true });
    if (isInShell())
      invoke<TabOrderEntry[]>("registry_get_global_tab_order").then(take, () => setOpen((o) => ({ ...o, read: true })));
    let stop: (() => void) | null = null;
    let stopped = false;
    void listenForTabOrder(take).then((fn) => (stopped ? fn() : (stop = fn)));
    return () => {
      stopped = true;
      stop?.();
    };
  }, []);
  return open;
}

/** The grid's width, measured continuously. */
function useWidth(element: React.RefObject<HTMLDivElement | null>): number {
  const [width, setWidth] = useState(0);
  useEffect(() => {
    if (!element.current) return;
    const observer = new ResizeObserver(([entry]) => setWidth(entry.contentRect.width));
    observer.observe(element.current);
    setWidth(element.current.clientWidth);
    return () => observer.disconnect();
  }, [element]);
  return width;
}

async function openProjectWindow(tab: Pick<PanelTab, "id" | "name">, openIn: string | undefined): Promise<void> {
  if (!isInShell()) return;
  if (openIn) {
    try {
      await invoke("navigate_to_tab", { windowLabel: openIn, tabId: tab.id });
      return;
    } catch {
      // Gone meanwhile: a window of its own instead.
    }
  }
  await invoke("create_window", { projectId: tab.id, projectName: tab.name }).catch(() => {});
}

export function NotesPanel() {
  const projects = useProjectStore((s) => s.projects);
  const groups = useProjectStore((s) => s.groups);
  const board = useNotesStore(
    useShallow((s) => ({
      config: s.config,
      searchQuery: s.searchQuery,
      activeCategoryFilters: s.activeCategoryFilters,
      categories: s.categories,
      sortBy: s.sortBy,
      sortDirection: s.sortDirection,
      minColumnWidth: s.minColumnWidth,
      showCategoryFilters: s.showCategoryFilters,
      pinnedProjectIds: s.pinnedProjectIds,
    })),
  );
  const isSelectionMode = useNoteSelectionStore((s) => s.isSelectionMode);
  const selected = useNoteSelectionStore((s) => s.selectedNoteIds);
  const openTabs = useOpenTabs();

  const [activeTab, setActiveTab] = useState<string>(() => getUrlProjectId() ?? ALL);
  const [starredOnly, setStarredOnly] = useState(false);
  const [expanded, setExpanded] = useState<string | null>(null);
  const [managing, setManaging] = useState(false);
  const [addTabOpen, setAddTabOpen] = useState(false);
  const [menu, setMenu] = useState<{ id: string; x: number; y: number } | null>(null);
  const [editing, setEditing] = useState<string | null>(null);
  const [justAdded, setJustAdded] = useState<string | null>(null);
  const [dragging, setDragging] = useState<string | null>(null);
  const grid = useRef<HTMLDivElement>(null);
  const addTabRef = useRef<HTMLDivElement>(null);
  const menuRef = useRef<HTMLDivElement>(null);
  const search = useRef<HTMLInputElement>(null);
  useClickOutside([addTabRef], () => setAddTabOpen(false), addTabOpen);
  useClickOutside([menuRef], () => setMenu(null), menu !== null);

  const tabs = useMemo(
    () => panelTabs(projects, groups, openTabs.keys, board.pinnedProjectIds),
    [projects, groups, openTabs, board.pinnedProjectIds],
  );
  const tabIds = tabs.map((t) => t.id);
  // Not before the open tabs were read: the address's project may be listed only as open.
  useEffect(() => {
    if (openTabs.read && activeTab !== ALL && projects.length + groups.length > 0 && !tabIds.includes(activeTab)) setActiveTab(ALL);
  }, [openTabs.read, activeTab, tabIds.join(","), projects.length, groups.length]); // eslint-disable-line react-hooks/exhaustive-deps
  const owner = tabs.find((t) => t.id === activeTab);

  // Every note, narrowed by search, categories, star and tab, then ordered.
  const notes = useMemo(() => {
    const all = useNotesStore.getState().getFilteredNotes();
    const shown = all.filter(
      (n) => (!starredOnly || n.starred) && (activeTab === ALL || parseBoardId(n.id)?.ownerKey === activeTab),
    );
    if (activeTab === ALL) return [...shown].sort((a, b) => b.updatedAt.localeCompare(a.updatedAt));
    return sortNotes(shown, board.sortBy, board.sortDirection, (n) => n, (n) => n.title);
  }, [projects, groups, board, starredOnly, activeTab]);

  // While a note is edited, the order holds still.
  const shownOrder = useRef<string[]>([]);
  const ordered = editing ? frozenOrder(notes, shownOrder.current) : notes;
  shownOrder.current = ordered.map((n) => n.id);
  const editEndTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const onEditStart = useCallback((id: string) => {
    if (editEndTimer.current) clearTimeout(editEndTimer.current);
    setEditing(id);
  }, []);
  const onEditEnd = useCallback(() => {
    if (editEndTimer.current) clearTimeout(editEndTimer.current);
    editEndTimer.current = setTimeout(() => setEditing(null), EDIT_END_GRACE_MS);
  }, []);

  useEffect(() => {
    if (expanded && !notes.some((n) => n.id === expanded)) setExpanded(null);
  }, [expanded, notes]);
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== "Escape") return;
      if (useNoteSelectionStore.getState().selectedNoteIds.size > 0) useNoteSelectionStore.getState().clearSelection();
      else setExpanded(null);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  const width = useWidth(grid);
  const { columns, maxColumns } = columnLayout(width, board.minColumnWidth);

  const focusNew = (boardId: string) => {
    setJustAdded(boardId);
    focusNoteEditor(boardId);
  };
  const addNote = async (content = "") => {
    const projectsStore = useProjectStore.getState();
    const values = valuesFromFilters(board.activeCategoryFilters);
    if (!owner) {
      const note = await useNotesStore.getState().addUnassignedNote(content);
      if (note) focusNew(boardIdOf(UNASSIGNED, note.id));
      return;
    }
    const note =
      owner.kind === "project"
        ? await projectsStore.addNote(owner.id, content, values)
        : await projectsStore.addGroupNote(owner.id, content, values);
    focusNew(boardIdOf(owner.id, note.id));
  };

  const toggleStar = (note: BoardNote) => {
    const ref = parseBoardId(note.id);
    if (!ref || ref.ownerKey === UNASSIGNED) return;
    const store = useProjectStore.getState();
    if (groups.some((g) => g.id === ref.ownerKey)) void store.toggleStarGroupNote(ref.ownerKey, ref.noteId);
    else void store.toggleStarNote(ref.ownerKey, ref.noteId);
  };

  const canReorder = board.sortBy === "manual" && selected.size === 0;
  const sensors = useSensors(useSensor(PointerSensor, { activationConstraint: { distance: 8 } }));
  const onDragEnd = ({ active, over }: DragEndEvent) => {
    setDragging(null);
    if (!over || active.id === over.id) return;
    const from = parseBoardId(String(active.id));
    const to = parseBoardId(String(over.id));
    if (!from || !to || from.ownerKey !== to.ownerKey || from.ownerKey === UNASSIGNED) return;
    const store = useProjectStore.getState();
    if (groups.some((g) => g.id === from.ownerKey)) void store.reorderGroupNotes(from.ownerKey, from.noteId, to.noteId);
    else void store.reorderNotes(from.ownerKey, from.noteId, to.noteId);
  };

  const cardProps = (note: BoardNote) => ({
    note,
    autoFocus: justAdded === note.id,
    onExpand: () => setExpanded(note.id),
    onOpenCategoryManager: () => setManaging(true),
    isSelectionMode,
    isSelected: selected.has(note.id),
    onSelectionToggle: () => useNoteSelectionStore.getState().toggleNote(note.id),
    onEditStart,
    onEditEnd,
    isStarred: note.starred,
    onToggleStar: () => toggleStar(note),
  });

  const filterActive = Object.values(board.activeCategoryFilters).some((v) => v.length > 0);
  const untabbed = [
    ...groups.filter((g) => !tabIds.includes(g.id)).map((g) => ({ kind: "G", id: g.id, name: g.name })),
    ...projects.filter((p) => !tabIds.includes(p.id)).map((p) => ({ kind: "P", id: p.id, name: p.name })),
  ];
  const noProjectOpen = projects.length > 0 && ![...openTabs.windows.keys()].some((k) => projects.some((p) => p.id === k));
  const expandedNote = expanded ? notes.find((n) => n.id === expanded) : undefined;
  const emptyText = board.searchQuery ? "No matching notes" : starredOnly ? "No notes starred yet" : "No notes found";
  const showStarter = owner && notes.length === 0 && !board.searchQuery;

  return (
    <div className="notes-panel">
      {projects.length + groups.length > 0 && (
        <div className="notes-tab-lane">
          <div className="notes-tab-list">
            <button type="button" className={`notes-tab${activeTab === ALL ? " active" : ""}`} onClick={() => setActiveTab(ALL)}>
              <span className="notes-tab-index notes-tab-index-all">
                <span className="notes-tab-all-dot" />
              </span>
              <span className="notes-tab-name">All</span>
            </button>
            {tabs.map((tab) => {
              const openIn = tab.kind === "project" ? openTabs.windows.get(tab.id) : undefined;
              return (
                <div
                  key={tab.id}
                  role="tab"
                  className={`notes-tab${activeTab === tab.id ? " active" : ""}`}
                  style={tab.color ? ({ "--group-color": tab.color } as React.CSSProperties) : undefined}
                  onClick={() => setActiveTab(tab.id)}
                  onContextMenu={(e) => {
                    e.preventDefault();
                    if (tab.isManuallyAdded) setMenu({ id: tab.id, x: e.clientX, y: e.clientY });
                  }}
                >
                  <span className="notes-tab-index">{tab.name.charAt(0).toUpperCase()}</span>
                  <span className="notes-tab-name">{tab.name}</span>
                  <button
                    type="button"
                    className={`notes-tab-status ${openIn ? "open" : "closed"}`}
                    title={openIn ? "Focus project window" : "Open project in new window"}
                    onClick={(e) => {
                      e.stopPropagation();
                      void openProjectWindow(tab, openIn);
                    }}
                  />
                </div>
              );
            })}
          </div>
          {noProjectOpen && (
            <button
              type="button"
              className="notes-tab-open-window-btn"
              title="Open application window"
              onClick={() => void openProjectWindow(projects[0], undefined)}
            >
              <ExternalLink size={12} /> Open Window
            </button>
          )}
          {untabbed.length > 0 && (
            <div className="notes-panel-add-wrapper" ref={addTabRef}>
              <button type="button" className="notes-tab-add-btn" title="Add project tab" onClick={() => setAddTabOpen(!addTabOpen)}>
                <Plus size={13} />
              </button>
              {addTabOpen && (
                <div className="notes-tab-add-dropdown">
                  {untabbed.map((item) => (
                    <button
                      key={item.id}
                      type="button"
                      className="notes-tab-add-dropdown-item"
                      onClick={() => {
                        setAddTabOpen(false);
                        void useNotesStore.getState().pinProjectTab(item.id);
                      }}
                    >
                      <span className="notes-panel-add-dropdown-badge">{item.kind}</span>
                      {item.name}
                    </button>
                  ))}
                </div>
              )}
            </div>
          )}
        </div>
      )}
      {isSelectionMode ? (
        <div className="notes-panel-toolbar">
          <BulkActionBar />
        </div>
      ) : (
        <div className="notes-panel-toolbar">
          <button type="button" className="notes-panel-add-btn" onClick={() => void addNote()}>
            <Plus size={13} /> Add note
          </button>
          <div className="notes-panel-search">
            <Search size={13} className="notes-panel-search-icon" />
            <input
              ref={search}
              className="notes-panel-search-input"
              placeholder="Search notes..."
              value={board.searchQuery}
              onChange={(e) => useNotesStore.getState().setSearchQuery(e.target.value)}
              onKeyDown={(e) => {
                if (e.key !== "Escape") return;
                useNotesStore.getState().setSearchQuery("");
                search.current?.blur();
              }}
            />
          </div>
          <div className="notes-panel-sort">
            <select
              className="notes-panel-sort-select"
              value={board.sortBy}
              onChange={(e) => void useNotesStore.getState().setSortBy(e.target.value as NotesSortBy)}
            >
              {SORT_LABELS.map(([value, label]) => (
                <option key={value} value={value}>
                  {label}
                </option>
              ))}
            </select>
            {board.sortBy !== "manual" && (
              <button
                type="button"
                className="notes-panel-sort-dir-btn"
                title={board.sortDirection === "asc" ? "Ascending" : "Descending"}
                onClick={() =>
                  void useNotesStore.getState().setSortDirection(board.sortDirection === "asc" ? "desc" : "asc")
                }
              >
                {board.sortDirection === "asc" ? <ArrowUp size={13} /> : <ArrowDown size={13} />}
              </button>
            )}
          </div>
          {maxColumns > 1 && (
            <div className="notes-panel-col-width">
              <input
                type="range"
                className="notes-panel-col-slider"
                min={1}
                max={maxColumns}
                step={1}
                value={Math.min(columns, maxColumns)}
                title={`${columns} column${columns === 1 ? "" : "s"}`}
                onChange={(e) => void useNotesStore.getState().setMinColumnWidth(Math.floor(width / Number(e.target.value)))}
              />
            </div>
          )}
          <button
            type="button"
            className={`notes-panel-filter-btn${starredOnly ? " active" : ""}`}
            title={starredOnly ? "Show all notes" : "Show starred only"}
            onClick={() => setStarredOnly(!starredOnly)}
          >
            <Star size={13} fill={starredOnly ? "currentColor" : "none"} />
          </button>
          {board.categories.length > 0 && (
            <button
              type="button"
              className={`notes-panel-filter-btn${board.showCategoryFilters || filterActive ? " active" : ""}`}
              title="Filter by category"
              onClick={() => void useNotesStore.getState().setShowCategoryFilters(!board.showCategoryFilters)}
            >
              <Filter size={13} />
            </button>
          )}
          <button
            type="button"
            className="notes-panel-filter-btn"
            title="Select notes"
            onClick={() => useNoteSelectionStore.getState().toggleSelectionMode()}
          >
            <CheckSquare size={13} />
          </button>
          {board.categories.length > 0 && (
            <button type="button" className="notes-panel-categories-btn" title="Manage categories" onClick={() => setManaging(true)}>
              <Tags size={13} />
            </button>
          )}
        </div>
      )}
      {board.showCategoryFilters && board.categories.length > 0 && (
        <div className="notes-panel-category-filters">
          {board.categories.map((category) => {
            const chosen = board.activeCategoryFilters[category.id] ?? [];
            return (
              <div key={category.id} className="notes-panel-category-filter">
                <span className="notes-panel-category-filter-label">{category.name}</span>
                <div className="notes-panel-category-filter-values">
                  {category.values.map((value) => {
                    const active = chosen.includes(value.id);
                    return (
                      <button
                        key={value.id}
                        type="button"
                        className={`notes-panel-category-chip${active ? " active" : ""}`}
                        style={{ "--chip-color": value.color } as React.CSSProperties}
                        onClick={() =>
                          void useNotesStore
                            .getState()
                            .setCategoryFilter(category.id, active ? chosen.filter((v) => v !== value.id) : [...chosen, value.id])
                        }
                      >
                        <span className="notes-panel-category-chip-dot" />
                        {value.label}
                      </button>
                    );
                  })}
                </div>
              </div>
            );
          })}
          {filterActive && (
            <button type="button" className="notes-panel-category-clear" onClick={() => void useNotesStore.getState().clearCategoryFilters()}>
              Clear filters
            </button>
          )}
        </div>
      )}
      <div className="notes-panel-grid-container" ref={grid}>
        {expandedNote ? (
          <div className="note-card-expanded-container">
            <NoteCard {...cardProps(expandedNote)} isExpanded onCollapse={() => setExpanded(null)} />
          </div>
        ) : showStarter ? (
          <div className="notes-panel-starter">
            <textarea
              className="note-textarea"
              rows={3}
              autoFocus
              placeholder="Start typing a note..."
              onChange={(e) => e.target.value.trim() && void addNote(e.target.value)}
            />
          </div>
        ) : ordered.length === 0 ? (
          <div className="notes-panel-empty">{emptyText}</div>
        ) : (
          <DndContext
            sensors={sensors}
            collisionDetection={closestCenter}
            onDragStart={(e) => setDragging(String(e.active.id))}
            onDragCancel={() => setDragging(null)}
            onDragEnd={onDragEnd}
          >
            {/* The cards stay put while one is dragged; the overlay follows the pointer. */}
            <SortableContext items={ordered.map((n) => n.id)} strategy={() => null}>
              <Masonry breakpointCols={columns} className="notes-masonry-grid" columnClassName="notes-masonry-column">
                {ordered.map((note) =>
                  canReorder && parseBoardId(note.id)?.ownerKey !== UNASSIGNED ? (
                    <SortableNoteCard key={note.id} {...cardProps(note)} />
                  ) : (
                    <NoteCard key={note.id} {...cardProps(note)} />
                  ),
                )}
              </Masonry>
            </SortableContext>
            <DragOverlay dropAnimation={null}>
              {dragging && notes.find((n) => n.id === dragging) ? (
                <div className="note-card-drag-overlay">
                  <NoteCard note={notes.find((n) => n.id === dragging)!} />
                </div>
              ) : null}
            </DragOverlay>
          </DndContext>
        )}
      </div>
      {menu &&
        createPortal(
          <div className="notes-tab-context-menu" ref={menuRef} style={{ left: menu.x, top: menu.y }}>
            <button
              type="button"
              className="notes-tab-context-menu-item"
              onClick={() => {
                void useNotesStore.getState().unpinProjectTab(menu.id);
                setMenu(null);
              }}
            >
              Close tab
            </button>
          </div>,
          document.body,
        )}
      {managing && createPortal(<CategoryManager onClose={() => setManaging(false)} />, document.body)}
    </div>
  );
}

export default NotesPanel;

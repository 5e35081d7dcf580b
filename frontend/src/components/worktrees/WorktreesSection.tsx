import { DndContext, PointerSensor, closestCenter, useSensor, useSensors, type DragEndEvent } from "@dnd-kit/core";
import { SortableContext, verticalListSortingStrategy } from "@dnd-kit/sortable";
import { ChevronDown, ChevronRight, GitMerge, Plus, Star } from "lucide-react";
import { Suspense, lazy, useCallback, useEffect, useMemo, useState, type HTMLAttributes } from "react";
import { useShallow } from "zustand/react/shallow";
import { isInShell } from "../../lib/env";
import { getAllPanes } from "../../lib/layoutTree";
import { listenForTabOrder, type TabOrderEntry } from "../../lib/notices";
import { holdListener } from "../../lib/listeners";
import { invoke } from "../../lib/shell/core";
import { useProjectStore } from "../../stores/projectStore";
import { useWorkspaceStore } from "../../stores/workspaceStore";
import { useWorktreeStore, type WorktreeConfig } from "../../stores/worktreeStore";
import { WorktreeAddForm } from "./WorktreeAddForm";
import { WorktreeItem } from "./WorktreeItem";
import "./worktrees.css";

const MergeDialog = lazy(() => import("./MergeDialog").then((m) => ({ default: m.MergeDialog })));

export interface WorktreesSectionProps {
  projectId: string;
  rootPath: string;
  /** With no toggle given, the section keeps its own collapsed flag. */
  isCollapsed?: boolean;
  onToggleCollapsed?: () => void;
  filterStarredOnly?: boolean;
  onToggleStarredFilter?: () => void;
  globalStarActive?: boolean;
  /** The sidebar's handle for reordering sections, spread onto the header. */
  dragListeners?: HTMLAttributes<HTMLElement>;
}

/** Worktree ids shown as a tab in any window: this window's and the registry's. */
function useOpenWorktreeIds(): Set<string> {
  const own = useWorkspaceStore(useShallow((s) => s.workspaces.map((t) => t.worktreeId).filter((id) => id !== undefined)));
  const [global, setGlobal] = useState<string[]>([]);
  useEffect(() => {
    if (!isInShell()) return;
    const take = (order: TabOrderEntry[]) => setGlobal(order.map(([, key]) => key));
    invoke<TabOrderEntry[]>("registry_get_global_tab_order").then(take, () => {});
    return holdListener(listenForTabOrder(take));
  }, []);
  return useMemo(() => new Set([...own, ...global]), [own, global]);
}

/** The current project's worktrees in the sidebar. */
export function WorktreesSection({
  projectId,
  rootPath,
  isCollapsed,
  onToggleCollapsed,
  filterStarredOnly = false,
  onToggleStarredFilter,
  globalStarActive = false,
  dragListeners,
}: WorktreesSectionProps) {
  const [ownCollapsed, setOwnCollapsed] = useState(false);
  const collapsed = onToggleCollapsed ? !!isCollapsed : ownCollapsed;
  const toggleCollapsed = onToggleCollapsed ?? (() => setOwnCollapsed((v) => !v));
  const worktrees = useWorktreeStore((s) => s.getWorktreesForProject(projectId));
  const hasAnyCommands = useProjectStore((s) => {
    const layout = s.projects.find((p) => p.id === projectId)?.layout;
    return layout ? getAllPanes(layout.root).some((p) => !!p.command) : false;
  });
  const activeWorktreeId = useWorkspaceStore((s) => s.workspaces.find((t) => t.id === s.activeWorkspaceId)?.worktreeId);
  const openIds = useOpenWorktreeIds();
  const [adding, setAdding] = useState(false);
  const [formKey, setFormKey] = useState(0);
  const [merge, setMerge] = useState<{ source: WorktreeConfig | null } | null>(null);
  const sensors = useSensors(useSensor(PointerSensor, { activationConstraint: { distance: 8 } }));

  useEffect(() => {
    const store = useWorktreeStore.getState();
    void store.loadWorktrees(projectId, rootPath);
    // A project shown here follows git's changes even when no tab of it was open at start.
    void store.startWatching(projectId, rootPath);
  }, [projectId, rootPath]);

  const shown = filterStarredOnly ? worktrees.filter((w) => w.starred) : worktrees;

  const create = useCallback(
    async (branchName: string, startPoint: string | undefined) => {
      const store = useWorktreeStore.getState();
      const record = await store.createWorktree(projectId, rootPath, branchName, startPoint);
      if (filterStarredOnly) await store.toggleStarWorktree(record.id);
    },
    [projectId, rootPath, filterStarredOnly],
  );

  const remove = async (worktree: WorktreeConfig, deleteBranch: boolean) => {
    await useWorktreeStore
      .getState()
      .deleteWorktree(worktree.id, rootPath, worktree.path, deleteBranch, worktree.branchName);
    // Only once git removed it: a worktree git kept stays open.
    const tab = useWorkspaceStore.getState().workspaces.find((t) => t.worktreeId === worktree.id);
    if (tab) await useWorkspaceStore.getState().closeWorkspace(tab.id);
  };

  const onDragEnd = ({ active, over }: DragEndEvent) => {
    if (over && active.id !== over.id) {
      void useWorktreeStore.getState().reorderWorktrees(projectId, String(active.id), String(over.id));
    }
  };

  const count = worktrees.length;
  return (
    <div className="worktrees-section">
      <div className="worktrees-header" {...dragListeners}>
        <button
          className="worktrees-toggle"
          title={collapsed ? "Expand worktrees" : "Collapse worktrees"}
          onClick={toggleCollapsed}
        >
          {collapsed ? <ChevronRight size={14} /> : <ChevronDown size={14} />}
        </button>
        <span className="worktrees-title">{count > 0 ? `Worktrees (${count})` : "Worktrees"}</span>
        <span className="worktrees-header-actions">
          {count > 0 && onToggleStarredFilter && (
            <button
              className={[
                "section-action-btn",
                filterStarredOnly ? "active" : "",
                filterStarredOnly && globalStarActive ? "global-star-active" : "",
              ]
                .filter(Boolean)
                .join(" ")}
              title={filterStarredOnly ? "Show all worktrees" : "Show starred only"}
              onClick={onToggleStarredFilter}
            >
              <Star size={13} fill={filterStarredOnly ? "currentColor" : "none"} />
            </button>
          )}
          {count > 0 && (
            <button className="section-action-btn" title="Merge worktree branch" onClick={() => setMerge({ source: null })}>
              <GitMerge size={13} />
            </button>
          )}
          <button
            className="section-action-btn"
            title="Create new worktree"
            onClick={() => {
              // A fresh form: its name and error start empty.
              setFormKey((k) => k + 1);
              setAdding(true);
              if (collapsed) toggleCollapsed();
            }}
          >
            <Plus size={13} />
          </button>
        </span>
      </div>
      {!collapsed && (
        <div className="worktrees-body">
          {adding && <WorktreeAddForm key={formKey} rootPath={rootPath} onCreate={create} onClose={() => setAdding(false)} />}
          {filterStarredOnly && count > 0 && shown.length === 0 ? (
            <div className="sidebar-empty">No worktrees starred yet</div>
          ) : (
            <DndContext sensors={sensors} collisionDetection={closestCenter} onDragEnd={onDragEnd}>
              <SortableContext items={shown.map((w) => w.id)} strategy={verticalListSortingStrategy}>
                <div className="worktrees-list">
                  {shown.map((worktree) => (
                    <WorktreeItem
                      key={worktree.id}
                      worktree={worktree}
                      projectId={projectId}
                      rootPath={rootPath}
                      isOpen={openIds.has(worktree.id)}
                      isActive={activeWorktreeId === worktree.id}
                      hasAnyCommands={hasAnyCommands}
                      isStarred={!!worktree.starred}
                      onToggleStar={() => void useWorktreeStore.getState().toggleStarWorktree(worktree.id)}
                      onOpen={() => useWorkspaceStore.getState().openWorktree(projectId, worktree.id)}
                      onDelete={(deleteBranch) => remove(worktree, deleteBranch)}
                      onMerge={() => setMerge({ source: worktree })}
                    />
                  ))}
                </div>
              </SortableContext>
            </DndContext>
          )}
        </div>
      )}
      {merge && (
        <Suspense fallback={null}>
          <MergeDialog worktree={merge.source} worktrees={worktrees} rootPath={rootPath} onClose={() => setMerge(null)} />
        </Suspense>
      )}
    </div>
  );
}

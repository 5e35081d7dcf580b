import { useCallback, useEffect, useMemo, useRef, useState, type CSSProperties, type ReactNode } from "react";
import {
  findAdjacentPane,
  getOuterDropAncestorId,
  isOuterZone,
  getAllPanes,
  removePane,
  splitPane,
  updatePaneInTree,
  updateSplitRatio,
  type LayoutNode,
  type PaneDirection,
  type PaneLayout,
} from "../../lib/layoutTree";
import { holdListener } from "../../lib/listeners";
import { isInShell } from "../../lib/env";
import { getCurrentWindow } from "../../lib/shell/window";
import { isTypingInTextField, matchesKeybinding, matchesModifierGroup } from "../../stores/keybindings";
import { useProjectStore } from "../../stores/projectStore";
import { useSettingsStore } from "../../stores/settingsStore";
import { useWorkspaceStore } from "../../stores/workspaceStore";
import { getWorktreeById } from "../../stores/worktreeStore";
import { focusTerminalInput } from "../terminal/focusTerminal";
import { sessionIdOf } from "../../lib/sessionId";
import { confirmClosePane } from "./paneActions";
import { PaneLeaf, type PaneGridActions } from "./PaneLeaf";
import { SplitResizer } from "./SplitResizer";
import "./paneDrag.css";
import { usePaneDrag } from "./usePaneDrag";

export interface PaneGridProps {
  /** The tab key; every session id of the tab begins with it. */
  projectId: string;
  rootPath: string;
  layout: PaneLayout;
  isActive: boolean;
  onLayoutChange(layout: PaneLayout): void;
}

interface PaneRef {
  projectId: string;
  paneId: string;
}

const FOCUS_KEYS: [string, PaneDirection][] = [
  ["paneFocusUp", "up"],
  ["paneFocusDown", "down"],
  ["paneFocusLeft", "left"],
  ["paneFocusRight", "right"],
];

function isEditableTarget(element: Element | null): boolean {
  if (!element || element === document.body) return false;
  const tag = element.tagName;
  return (
    tag === "INPUT" ||
    tag === "TEXTAREA" ||
    tag === "SELECT" ||
    tag === "BUTTON" ||
    (element as HTMLElement).isContentEditable
  );
}

/** The colour of the tab's project: its own, else its group's. */
function useGroupColor(tabKey: string): string | undefined {
  return useProjectStore((state) => {
    const projectId = state.projects.some((p) => p.id === tabKey) ? tabKey : getWorktreeById(tabKey)?.projectId;
    const project = state.projects.find((p) => p.id === projectId);
    if (!project) return undefined;
    return project.color ?? state.groups.find((g) => g.id === project.groupId)?.color;
  });
}

/** The half of the pane or split that an outer drop would give the incoming pane. */
function OuterDropOverlay({ grid, root, paneId, zone }: { grid: HTMLElement | null; root: LayoutNode; paneId: string; zone: string }) {
  if (!grid) return null;
  const splitId = getOuterDropAncestorId(root, paneId, zone);
  const wrapped = splitId
    ? grid.querySelector(`[data-split-id="${CSS.escape(splitId)}"]`)
    : grid.querySelector(`[data-pane-id="${CSS.escape(paneId)}"]`);
  if (!wrapped) return null;
  const outer = grid.getBoundingClientRect();
  const box = wrapped.getBoundingClientRect();
  let { left, top, width, height } = { left: box.left - outer.left, top: box.top - outer.top, width: box.width, height: box.height };
  if (zone === "outer-top" || zone === "outer-bottom") {
    height /= 2;
    if (zone === "outer-bottom") top += height;
  } else {
    width /= 2;
    if (zone === "outer-right") left += width;
  }
  return <div className="grid-drop-overlay" style={{ position: "absolute", left, top, width, height }} />;
}

export function PaneGrid({ projectId, rootPath, layout, isActive, onLayoutChange }: PaneGridProps) {
  const panes = useMemo(() => getAllPanes(layout.root), [layout.root]);
  const [maximizedPaneId, setMaximizedPaneId] = useState<string | null>(null);
  const [focusedPaneId, setLocalFocus] = useState<string | null>(() => panes[0]?.id ?? null);
  const inactivePaneOpacity = useSettingsStore((s) => s.inactivePaneOpacity);
  const storeFocusedPaneId = useWorkspaceStore((s) => s.focusedPaneId);
  const groupColor = useGroupColor(projectId);

  // Callbacks read the latest values, so the leaves' inputs stay stable.
  const latest = useRef({ layout, panes, maximizedPaneId, focusedPaneId, onLayoutChange, projectId });
  latest.current = { layout, panes, maximizedPaneId, focusedPaneId, onLayoutChange, projectId };
  const pendingFocus = useRef<{ frame: number; timer: ReturnType<typeof setTimeout> | null } | null>(null);

  const cancelDelayedFocus = () => {
    const pending = pendingFocus.current;
    if (!pending) return;
    cancelAnimationFrame(pending.frame);
    if (pending.timer) clearTimeout(pending.timer);
    pendingFocus.current = null;
  };

  const focusInputSoon = useCallback((paneId: string, delayMs = 0, skipIfEditing = false) => {
    cancelDelayedFocus();
    const pending = { frame: 0, timer: null as ReturnType<typeof setTimeout> | null };
    const run = () => {
      pending.frame = requestAnimationFrame(() => {
        if (pendingFocus.current !== pending) return;
        pendingFocus.current = null;
        if (skipIfEditing && isEditableTarget(document.activeElement)) return;
        focusTerminalInput(sessionIdOf(latest.current.projectId, paneId));
      });
    };
    pendingFocus.current = pending;
    if (delayMs > 0) pending.timer = setTimeout(run, delayMs);
    else run();
  }, []);

  const focusPane = useCallback(
    (paneId: string) => {
      setLocalFocus(paneId);
      useWorkspaceStore.getState().setFocusedPaneId(paneId);
      focusInputSoon(paneId);
    },
    [focusInputSoon],
  );

  const saveRoot = useCallback((root: LayoutNode | null) => {
    if (!root || root === latest.current.layout.root) return;
    latest.current.onLayoutChange({ ...latest.current.layout, root });
  }, []);

  const refitSoon = () => requestAnimationFrame(() => window.dispatchEvent(new Event("resize")));

  const paneDrag = usePaneDrag({
    tabKey: projectId,
    rootPath,
    layout: () => latest.current.layout,
    saveLayout: (next) => latest.current.onLayoutChange(next),
    focusPane: (paneId) => focusPane(paneId),
    restoreMaximized: () => {
      if (latest.current.maximizedPaneId === null) return;
      setMaximizedPaneId(null);
      refitSoon();
    },
  });
  const { activeDragId, dropTarget } = paneDrag;

  const actions = useMemo<PaneGridActions>(
    () => ({
      focus: focusPane,
      split(paneId, direction) {
        saveRoot(splitPane(latest.current.layout.root, paneId, direction, "after"));
      },
      async close(paneId) {
        if (!(await confirmClosePane(sessionIdOf(latest.current.projectId, paneId)))) return false;
        const { layout: current, panes: before, maximizedPaneId: maximized, focusedPaneId: focused } = latest.current;
        if (before.length <= 1) return false;
        const root = removePane(current.root, paneId);
        if (!root) return false;
        const remaining = getAllPanes(root);
        saveRoot(root);
        if (maximized === paneId) setMaximizedPaneId(remaining[0]?.id ?? null);
        if (focused === paneId) {
          const index = before.findIndex((p) => p.id === paneId);
          const next = index > 0 ? before[index - 1].id : remaining[0]?.id;
          if (next) focusPane(next);
        }
        return true;
      },
      dragStart: paneDrag.onHeaderDragStart,
      dragEnd: (paneId) => void paneDrag.onHeaderDragEnd(paneId),
      dragOver: paneDrag.onPaneDragOver,
      drop: paneDrag.onPaneDrop,
      toggleMaximize(paneId) {
        if (latest.current.maximizedPaneId === paneId) {
          setMaximizedPaneId(null);
        } else {
          setMaximizedPaneId(paneId);
          focusPane(paneId);
        }
        refitSoon();
      },
    }),
    // The drag's handlers are stable.
    [focusPane, saveRoot],
  );

  const maximize = useCallback(
    (paneId: string) => {
      setMaximizedPaneId(paneId);
      focusPane(paneId);
      refitSoon();
    },
    [focusPane],
  );
  const restore = useCallback(() => {
    setMaximizedPaneId(null);
    refitSoon();
  }, []);

  const onLabelChange = useCallback(
    (paneId: string, label: string | undefined) => saveRoot(updatePaneInTree(latest.current.layout.root, paneId, { label: label || undefined })),
    [saveRoot],
  );
  const onCommandChange = useCallback(
    (paneId: string, command: string | undefined) =>
      saveRoot(updatePaneInTree(latest.current.layout.root, paneId, { command: command || undefined })),
    [saveRoot],
  );
  const onWorkingDirChange = useCallback(
    (paneId: string, workingDir: string | undefined) =>
      saveRoot(updatePaneInTree(latest.current.layout.root, paneId, { workingDir: workingDir || undefined })),
    [saveRoot],
  );
  const onRatioChange = useCallback(
    (splitId: string, ratio: number) => saveRoot(updateSplitRatio(latest.current.layout.root, splitId, ratio)),
    [saveRoot],
  );
  const onResizeEnd = useCallback(() => {
    const focused = latest.current.focusedPaneId;
    if (focused) focusInputSoon(focused);
  }, [focusInputSoon]);

  // A maximized or focused pane that left the layout is forgotten.
  useEffect(() => {
    if (maximizedPaneId && !panes.some((p) => p.id === maximizedPaneId)) setMaximizedPaneId(null);
  }, [panes, maximizedPaneId]);

  // Becoming the active tab focuses the first pane.
  useEffect(() => {
    if (!isActive) return;
    const first = latest.current.panes[0];
    if (!first) return;
    setLocalFocus(first.id);
    if (useWorkspaceStore.getState().focusedPaneId !== first.id) useWorkspaceStore.getState().setFocusedPaneId(first.id);
    focusInputSoon(first.id);
  }, [isActive, focusInputSoon]);

  // While active, the local focus follows the store's focused pane.
  useEffect(() => {
    if (!isActive || !storeFocusedPaneId || storeFocusedPaneId === focusedPaneId) return;
    if (panes.some((p) => p.id === storeFocusedPaneId)) setLocalFocus(storeFocusedPaneId);
  }, [isActive, storeFocusedPaneId, focusedPaneId, panes]);

  // The window regaining the focus gives it back to the focused pane.
  useEffect(() => {
    if (!isActive) return;
    const onFocus = () => {
      const focused = latest.current.focusedPaneId;
      if (!focused) return;
      if (useSettingsStore.getState().clickThroughFocus) focusInputSoon(focused, 50, true);
      else focusInputSoon(focused);
    };
    window.addEventListener("focus", onFocus);
    return () => window.removeEventListener("focus", onFocus);
  }, [isActive, focusInputSoon]);

  // "focus-pane" from the native side, for the active grid only.
  useEffect(() => {
    if (!isActive || !isInShell()) return;
    return holdListener(
      getCurrentWindow().listen<PaneRef>("focus-pane", (event) => {
        const { projectId: key, paneId } = event.payload ?? ({} as PaneRef);
        if (key === latest.current.projectId && latest.current.panes.some((p) => p.id === paneId)) focusPane(paneId);
      }),
    );
  }, [isActive, focusPane]);

  // Keyboard navigation between the panes of the active tab.
  useEffect(() => {
    if (!isActive) return;
    const onKeyDown = (event: KeyboardEvent) => {
      if (isTypingInTextField()) return;
      const { keybindings, modifierGroups } = useSettingsStore.getState();
      const { panes: all, maximizedPaneId: maximized, focusedPaneId: focused, layout: current } = latest.current;
      const consume = () => {
        event.preventDefault();
        event.stopPropagation();
      };
      if (maximized) {
        const step = matchesKeybinding(event, keybindings.paneFocusRight)
          ? 1
          : matchesKeybinding(event, keybindings.paneFocusLeft)
            ? -1
            : 0;
        if (step !== 0 && all.length > 0) {
          consume();
          const index = all.findIndex((p) => p.id === maximized);
          maximize(all[(index + step + all.length) % all.length].id);
          return;
        }
      } else if (focused) {
        for (const [action, direction] of FOCUS_KEYS) {
          if (!matchesKeybinding(event, keybindings[action])) continue;
          const neighbour = findAdjacentPane(current.root, focused, direction);
          if (neighbour) {
            consume();
            focusPane(neighbour);
          }
          return;
        }
      }
      if (/^[1-9]$/.test(event.key) && matchesModifierGroup(event, modifierGroups.jumpToPane)) {
        const n = Number(event.key);
        if (all.length < n) return;
        consume();
        if (maximized) maximize(all[n - 1].id);
        else focusPane(all[n - 1].id);
      }
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [isActive, focusPane, maximize]);

  useEffect(() => cancelDelayedFocus, []);

  const dim = inactivePaneOpacity < 100 && panes.length > 1;
  const style: Record<string, string> = {};
  if (groupColor) style["--group-color"] = groupColor;
  if (dim) style["--inactive-pane-opacity"] = String(inactivePaneOpacity / 100);

  const PaneTreeView = (node: LayoutNode): ReactNode => {
    if (node.type === "pane") {
      const index = panes.findIndex((p) => p.id === node.id);
      return (
        <PaneLeaf
          key={node.id}
          pane={node}
          index={index}
          tabKey={projectId}
          rootPath={rootPath}
          isFocused={focusedPaneId === node.id}
          paneCount={panes.length}
          activeDragId={activeDragId}
          dropZone={dropTarget?.paneId === node.id ? dropTarget.zone : null}
          isMaximized={maximizedPaneId === node.id}
          isHidden={maximizedPaneId !== null && maximizedPaneId !== node.id}
          onLabelChange={onLabelChange}
          onCommandChange={onCommandChange}
          onWorkingDirChange={onWorkingDirChange}
          actions={actions}
        />
      );
    }
    if (node.type === "split") {
      return (
        <SplitResizer
          key={node.id}
          split={node}
          first={PaneTreeView(node.children[0])}
          second={PaneTreeView(node.children[1])}
          onRatioChange={onRatioChange}
          onResizeEnd={onResizeEnd}
        />
      );
    }
    return null;
  };

  return (
    <div className={`pane-grid-wrapper${dim ? " dim-inactive" : ""}`} style={style as CSSProperties}>
      {maximizedPaneId && (
        <div className="pane-tabs-bar">
          {panes.map((pane, i) => (
            <button
              key={pane.id}
              className={`pane-tab${pane.id === maximizedPaneId ? " active" : ""}`}
              onClick={() => maximize(pane.id)}
              onDoubleClick={restore}
            >
              <span className="pane-tab-number">{i + 1}</span>
              <span className="pane-tab-label">{pane.label ?? `Pane ${i + 1}`}</span>
            </button>
          ))}
        </div>
      )}
      <div
        ref={paneDrag.gridRef}
        className={`pane-grid-tree${maximizedPaneId ? " maximized" : ""}`}
        onClick={(event) => {
          if (document.body.classList.contains("resizing")) return;
          // Clicks in menus drawn elsewhere (portals) bubble here too.
          const target = event.target as Element;
          if (!event.currentTarget.contains(target) || target.closest(".pane-leaf")) return;
          setLocalFocus(null);
          useWorkspaceStore.getState().setFocusedPaneId(null);
        }}
      >
        {PaneTreeView(layout.root)}
        {activeDragId && dropTarget && isOuterZone(dropTarget.zone) && (
          <OuterDropOverlay grid={paneDrag.gridRef.current} root={layout.root} paneId={dropTarget.paneId} zone={dropTarget.zone} />
        )}
      </div>
    </div>
  );
}

import { useCallback, useEffect, useLayoutEffect, useRef, useState, type CSSProperties } from "react";
import { popOutTab } from "./tabNavigation";
import { useContextMenu } from "../../hooks/useContextMenu";
import { holdListener } from "../../lib/listeners";
import { listenForTabOrder } from "../../lib/notices";
import { ownLabel } from "../../lib/commands";
import { formatKeybinding, formatModifierGroup } from "../../stores/keybindings";
import { useSettingsStore } from "../../stores/settingsStore";
import { END_OF_TABS, useWorkspaceStore } from "../../stores/workspaceStore";
import { useWorktreeStore } from "../../stores/worktreeStore";
import type { ProjectConfig, ProjectGroup } from "../../types/projects";
import { TabContextMenu } from "./TabContextMenu";
import { getTabDisplayInfo, tabTooltip, worktreeSuffix } from "./tabDisplay";
import { numberingOffset, readNumberingOffset } from "./tabNumbering";
import { useTabBarListeners, type HoverPreview, type HoverState } from "./useTabBarListeners";
import { useTabDrag, type InPageGhost } from "./useTabDrag";

const SCROLL_STEP_PX = 200;

export interface TabBarProps {
  projects: ProjectConfig[];
  groups: ProjectGroup[];
  overlayActive: boolean;
  onTabClick?: () => void;
  /** The "+" button; absent hides it. */
  onNewTab?: () => void;
  /** Absent hides the colour entries of the menu. */
  onProjectColorChange?: (projectId: string, color: string | undefined) => void;
  onPopOut?: (tabId: string, projectId: string, projectName: string) => void;
}

const withColor = (color: string | undefined): CSSProperties | undefined =>
  color ? ({ "--group-color": color } as CSSProperties) : undefined;

function Preview({ preview }: { preview: HoverPreview }) {
  return (
    <div
      className="tab-drag-preview"
      style={{ left: preview.left, top: preview.top, width: preview.width }}
    >
      <div className="tab" style={withColor(preview.highlightColor)}>
        {preview.tabIndex > 0 && <span className="tab-index">{preview.tabIndex}</span>}
        <span className="tab-name">{preview.projectName}</span>
      </div>
    </div>
  );
}

function Ghost({ ghost, info }: { ghost: InPageGhost; info: { projectName: string; tabIndex: number; highlightColor?: string } }) {
  return (
    <div className="tab-drag-preview tab-drag-ghost" style={{ left: ghost.left, top: ghost.top, width: ghost.width, height: ghost.height }}>
      <div className="tab" style={withColor(info.highlightColor)}>
        <span className="tab-index">{info.tabIndex}</span>
        <span className="tab-name">{info.projectName}</span>
      </div>
    </div>
  );
}

/** Re-renders whenever the worktree records or their detached states change. */
function useWorktreeRecords(): void {
  useWorktreeStore((s) => s.worktrees);
  useWorktreeStore((s) => s.detachedStates);
}

export function TabBar({ projects, groups, overlayActive, onTabClick, onNewTab, onProjectColorChange, onPopOut }: TabBarProps) {
  const workspaces = useWorkspaceStore((s) => s.workspaces);
  const activeWorkspaceId = useWorkspaceStore((s) => s.activeWorkspaceId);
  const crossWindow = useSettingsStore((s) => s.crossWindowTabNumbering);
  const jumpModifiers = useSettingsStore((s) => s.modifierGroups.jumpToTab);
  const paletteBinding = useSettingsStore((s) => s.keybindings.commandPalette);
  useWorktreeRecords();

  const barRef = useRef<HTMLDivElement>(null);
  const listRef = useRef<HTMLDivElement>(null);
  const [hover, setHover] = useState<HoverState | null>(null);
  useTabBarListeners(barRef, setHover);

  // Numbering offset: on mount, on a change of the setting or of the tab count,
  // and, while numbering runs across windows, on every change of the global order.
  const [offset, setOffset] = useState(0);
  const tabCount = workspaces.length;
  useEffect(() => {
    let current = true;
    void readNumberingOffset(crossWindow).then((next) => {
      if (current && next !== null) setOffset(next);
    });
    return () => {
      current = false;
    };
  }, [crossWindow, tabCount]);
  useEffect(() => {
    if (!crossWindow) return;
    return holdListener(listenForTabOrder((order) => setOffset(numberingOffset(order ?? [], ownLabel()))));
  }, [crossWindow]);

  // Scroll arrows.
  const [canScrollLeft, setCanScrollLeft] = useState(false);
  const [canScrollRight, setCanScrollRight] = useState(false);
  const refreshArrows = useCallback(() => {
    const list = listRef.current;
    if (!list) return;
    setCanScrollLeft(list.scrollLeft > 0);
    setCanScrollRight(list.scrollLeft + list.clientWidth < list.scrollWidth - 1);
  }, []);
  const hasTabs = tabCount > 0;
  useLayoutEffect(refreshArrows, [refreshArrows, tabCount]);
  useEffect(() => {
    const list = listRef.current;
    if (!list) return;
    const onWheel = (event: WheelEvent) => {
      const overflowing = list.scrollWidth > list.clientWidth;
      if (!overflowing || Math.abs(event.deltaY) <= Math.abs(event.deltaX)) return;
      event.preventDefault();
      list.scrollLeft += event.deltaY;
    };
    list.addEventListener("wheel", onWheel, { passive: false });
    const observer = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(refreshArrows);
    observer?.observe(list);
    return () => {
      list.removeEventListener("wheel", onWheel);
      observer?.disconnect();
    };
  }, [refreshArrows, hasTabs]);
  const scrollBy = (dx: number) => listRef.current?.scrollBy?.({ left: dx, behavior: "smooth" });

  useEffect(() => {
    if (!activeWorkspaceId) return;
    const tab = listRef.current?.querySelector(`[data-workspace-id="${CSS.escape(activeWorkspaceId)}"]`);
    tab?.scrollIntoView?.({ block: "nearest", inline: "nearest", behavior: "smooth" });
  }, [activeWorkspaceId]);

  const context = { projects, groups, activeWorkspaceId, overlayActive, numberingOffset: offset };
  const displayInfo = (tabId: string) => {
    const position = workspaces.findIndex((t) => t.id === tabId);
    return position < 0 ? null : getTabDisplayInfo(workspaces[position], position, context);
  };
  const drag = useTabDrag(barRef, displayInfo);
  const dragging = drag.dragPhase !== "idle";

  const menu = useContextMenu<HTMLDivElement>();
  const [menuTabId, setMenuTabId] = useState<string | null>(null);

  const popOut = (tabId: string) => {
    const tab = workspaces.find((t) => t.id === tabId);
    const project = projects.find((p) => p.id === tab?.projectId);
    if (!tab || !project) return;
    if (onPopOut) onPopOut(tab.id, project.id, project.name);
    else void popOutTab(tab.id);
  };
  const closeTab = (tabId: string) => void useWorkspaceStore.getState().closeWorkspace(tabId);

  const dropTarget = drag.dropTarget ?? hover?.target ?? null;
  const preview = hover?.preview ? <Preview preview={hover.preview} /> : null;
  const newTabButton = onNewTab && (
    <button className="tab-new-btn" title="New temporary tab" onClick={onNewTab}>
      +
    </button>
  );

  if (!hasTabs) {
    return (
      <div ref={barRef} className="tab-bar tab-bar-empty">
        {newTabButton}
        <span className="tab-bar-empty-hint">Drop tab here</span>
        {preview}
      </div>
    );
  }

  const switchKeys = formatModifierGroup(jumpModifiers);
  const ghostInfo = drag.ghost && displayInfo(drag.ghost.tabId);
  const menuTab = workspaces.find((t) => t.id === menuTabId);
  const menuProject = projects.find((p) => p.id === menuTab?.projectId);
  const menuInfo = menuTab ? getTabDisplayInfo(menuTab, 0, context) : null;

  return (
    <div ref={barRef} className={`tab-bar${dragging ? " is-dragging" : ""}`}>
      <div className="tab-bar-scroll">
        {canScrollLeft && (
          <button className="tab-scroll-arrow tab-scroll-left" title="Scroll tabs left" onClick={() => scrollBy(-SCROLL_STEP_PX)}>
            ‹
          </button>
        )}
        <div ref={listRef} className="tab-list" onScroll={refreshArrows}>
          {workspaces.map((tab, position) => {
            const info = getTabDisplayInfo(tab, position, context);
            const project = projects.find((p) => p.id === tab.projectId);
            if (!info || !project) return null;
            const dragged = drag.draggedId === tab.id;
            const classes = [
              "tab",
              info.isActive && "active",
              dragged && drag.dragPhase === "reorder" && "dragging",
              dragged && drag.dragPhase === "detached" && "detached-hidden",
              dropTarget === tab.id && "drop-target",
            ].filter(Boolean);
            return (
              <div
                key={tab.id}
                data-workspace-id={tab.id}
                className={classes.join(" ")}
                style={withColor(info.highlightColor)}
                // No tooltip while a tab is held: it would follow the drag and cover the drop places.
                title={dragging ? undefined : tabTooltip(project, switchKeys, info.tabIndex)}
                onPointerDown={(event) => drag.onPointerDown(event, tab.id)}
                onClick={() => {
                  if (dragging) return;
                  useWorkspaceStore.getState().setActiveWorkspace(tab.id);
                  onTabClick?.();
                }}
                onContextMenu={(event) => {
                  setMenuTabId(tab.id);
                  menu.open(event);
                }}
              >
                <span className="tab-index">{info.tabIndex}</span>
                <span className="tab-name">
                  {info.projectName}
                  {tab.worktreeId && <span className="tab-branch-name">{worktreeSuffix(tab)}</span>}
                </span>
                <button
                  className="tab-close"
                  title="Close workspace"
                  onClick={(event) => {
                    event.stopPropagation();
                    closeTab(tab.id);
                  }}
                >
                  ×
                </button>
              </div>
            );
          })}
        </div>
        <div className={`tab-drop-end-indicator${dropTarget === END_OF_TABS ? " active" : ""}`} />
        {newTabButton}
        {canScrollRight && (
          <button className="tab-scroll-arrow tab-scroll-right" title="Scroll tabs right" onClick={() => scrollBy(SCROLL_STEP_PX)}>
            ›
          </button>
        )}
      </div>
      <div className="tab-bar-hint">
        <kbd>{formatKeybinding(paletteBinding)}</kbd> Quick switch
      </div>
      {preview}
      {drag.ghost && ghostInfo && <Ghost ghost={drag.ghost} info={ghostInfo} />}
      {menu.isOpen && menu.position && menuTab && menuProject && (
        <TabContextMenu
          position={menu.position}
          menuRef={menu.menuRef}
          highlightColor={menuInfo?.highlightColor}
          projectColor={menuProject.color}
          onColorChange={onProjectColorChange && ((color) => onProjectColorChange(menuProject.id, color))}
          onPopOut={() => popOut(menuTab.id)}
          onCloseTab={() => closeTab(menuTab.id)}
          onClose={menu.close}
        />
      )}
    </div>
  );
}

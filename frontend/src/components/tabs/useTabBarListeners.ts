import { useEffect, useRef, type RefObject } from "react";
import { isInShell } from "../../lib/env";
import { holdListener } from "../../lib/listeners";
import { listen, type UnlistenFn } from "../../lib/shell/event";
import { getCurrentWindow } from "../../lib/shell/window";
import { END_OF_TABS, useWorkspaceStore } from "../../stores/workspaceStore";
import { getCalibration, setCalibration, type TabDragCalibration } from "./dragCalibration";
import { findDropTargetIn } from "./findDropTarget";
import { openAndRun, type PaneCommand } from "./openAndRun";

// The window's side of the native tab events and of a tab dragged over this
// window from another one.

export interface TabRef {
  projectId: string;
  worktreeId?: string | null;
}

export interface TabActivation {
  tabId: string;
}

export interface TabDragHover {
  screenX: number;
  screenY: number;
  pixelScale?: number;
  titleBarOffset?: number;
  tabWidth?: number;
  offsetX?: number;
  offsetY?: number;
  projectName?: string;
  highlightColor?: string;
  tabIndex?: number;
}

/** A tab from another window drawn where it would land. */
export interface HoverPreview {
  left: number;
  top: number;
  width: number;
  projectName: string;
  highlightColor?: string;
  tabIndex: number;
}

export interface HoverState {
  target: string | null;
  preview: HoverPreview | null;
}

export function useTabBarListeners(barRef: RefObject<HTMLElement | null>, onHover: (state: HoverState | null) => void): void {
  const onHoverRef = useRef(onHover);
  onHoverRef.current = onHover;

  useEffect(() => {
    if (!isInShell()) return;
    const own = getCurrentWindow();
    // The drop target of the last hover, used by the next arrival.
    let pendingTarget: string | null = null;
    // Bumped by every hover and leave, so a hover still reading the window's
    // position does not draw after a newer event.
    let hoverSeq = 0;

    const onOwn = <T>(event: string, handler: (payload: T) => void): Promise<UnlistenFn> =>
      own.listen<T>(event, (e) => handler(e.payload));
    const onAny = <T>(event: string, handler: (payload: T) => void): Promise<UnlistenFn> =>
      listen<T>(event, (e) => handler(e.payload));

    const receive = async ({ projectId, worktreeId }: TabRef) => {
      const target = pendingTarget;
      pendingTarget = null;
      const store = useWorkspaceStore.getState();
      if (worktreeId) await store.openWorktree(projectId, worktreeId);
      else store.createWorkspaceDirectly(projectId);
      const received = useWorkspaceStore
        .getState()
        .workspaces.find((t) => (worktreeId ? t.worktreeId === worktreeId : !t.worktreeId && t.projectId === projectId));
      if (!received) return;
      // Both save this window's tabs, the arrival with them: it is restored after a restart.
      if (target === null || target === END_OF_TABS) useWorkspaceStore.getState().setActiveWorkspace(received.id);
      else useWorkspaceStore.getState().reorderWorkspaces(received.id, target);
    };

    const hover = async (payload: TabDragHover) => {
      const seq = ++hoverSeq;
      let inner;
      try {
        inner = await own.innerPosition();
      } catch {
        return;
      }
      if (seq !== hoverSeq) return;
      const stored = getCalibration();
      const scale = payload.pixelScale || stored.pixelScale;
      const offset = payload.titleBarOffset ?? stored.titleBarOffset;
      const x = (payload.screenX - inner.x) / scale;
      const y = (payload.screenY - inner.y - offset) / scale;
      const target = findDropTargetIn(barRef.current, x, y, null);
      pendingTarget = target;
      const { tabWidth, offsetX, offsetY } = payload;
      const preview =
        typeof tabWidth === "number" && typeof offsetX === "number" && typeof offsetY === "number"
          ? {
              left: x - offsetX,
              top: y - offsetY,
              width: tabWidth,
              projectName: payload.projectName ?? "",
              ...(payload.highlightColor ? { highlightColor: payload.highlightColor } : {}),
              tabIndex: payload.tabIndex ?? 0,
            }
          : null;
      onHoverRef.current({ target, preview });
    };

    const leave = () => {
      hoverSeq++;
      onHoverRef.current(null);
    };

    const stops = [
      onOwn<TabRef>("tab-receive", (p) => void receive(p)),
      onOwn<TabRef>("tab-close", ({ projectId, worktreeId }) => {
        const store = useWorkspaceStore.getState();
        void (worktreeId ? store.closeWorkspaceByWorktreeId(worktreeId) : store.closeWorkspaceByProjectId(projectId));
      }),
      onAny<TabDragCalibration>("tab-drag-calibration", (p) => setCalibration(p)),
      onOwn<TabDragHover>("tab-drag-hover", (p) => void hover(p)),
      onOwn("tab-drag-leave", leave),
      onOwn("tab-drag-end", leave),
      onOwn<TabActivation>("tab-activate", ({ tabId }) => {
        const { workspaces, setActiveWorkspace } = useWorkspaceStore.getState();
        const tab =
          workspaces.find((t) => t.worktreeId === tabId) ?? workspaces.find((t) => !t.worktreeId && t.projectId === tabId);
        if (tab) setActiveWorkspace(tab.id);
      }),
      onOwn<PaneCommand>("open-and-run", (p) => void openAndRun(p)),
    ].map(holdListener);
    return () => stops.forEach((stop) => stop());
  }, [barRef]);
}

import { useCallback, useEffect, useRef, useState, type DragEvent } from "react";
import { logFailure, ownLabel } from "../../lib/commands";
import { screenToPage, type PageCalibration, type Point } from "../../lib/dragCoordinates";
import { isInShell } from "../../lib/env";
import {
  createDefaultLayout,
  getDropZone,
  getAllPanes,
  insertExternalPane,
  movePaneToZone,
  removePane,
  type PaneLayout,
  type PaneNode,
} from "../../lib/layoutTree";
import { holdListener } from "../../lib/listeners";
import { sessionIdOf } from "../../lib/sessionId";
import { invoke } from "../../lib/shell/core";
import { emitTo } from "../../lib/shell/event";
import { getCurrentWindow, ShellWindow } from "../../lib/shell/window";
import { useProjectStore } from "../../stores/projectStore";
import { getTabKey, useWorkspaceStore } from "../../stores/workspaceStore";
import { setPaneDragActive } from "../terminal/dropFlags";
import { canReceivePane, paneHitAt, type PaneBox } from "./paneDragRules";

// A pane dragged by its header: onto another pane of its tab, onto another
// window's active tab, or out of every window into a window of its own. The
// page's own drag runs the gesture; the cursor, polled from the shell, says
// where it is, in this window or over another one.

export const PANE_ID_TYPE = "application/x-pane-id";
export const PANE_TAB_TYPE = "application/x-pane-projectid";
export const PANE_SESSION_TYPE = "application/x-pane-sessionid";
export const PANE_DATA_TYPE = "application/x-pane-data";

const TAB_HOVER_SWITCH_MS = 500;
const POLL_START_MS = 50;
const POLL_EVERY_MS = 16;
const WINDOW_LOOKUP_MS = 50;
/** The active drag id of a grid that a pane from another window hovers. */
export const CROSS_WINDOW_DRAG = "__cross-window__";

export interface PaneData {
  id: string;
  label?: string;
  command?: string;
  workingDir?: string;
}

export interface PaneDropTarget {
  paneId: string;
  zone: string;
}

interface PaneTransfer {
  paneId: string;
  paneData: string;
  newSessionId: string;
  oldSessionId: string;
  sourceProjectId: string;
  /** Names the transfer when the pane is taken and when it is in place. */
  transferId: string;
}

interface PaneRemoval {
  paneId: string;
  sourceProjectId: string;
}

interface Options {
  tabKey: string;
  rootPath: string;
  layout: () => PaneLayout;
  saveLayout: (layout: PaneLayout) => void;
  focusPane: (paneId: string) => void;
  restoreMaximized: () => void;
}

interface Drag {
  paneId: string;
  handled: boolean;
  inWindow: boolean;
  target: PaneDropTarget | null;
  calibration: PageCalibration;
  screen: Point | null;
  hoverTab: { tabId: string; timer: ReturnType<typeof setTimeout> } | null;
  crossTarget: string | null;
  lastLookup: number;
  poller: ReturnType<typeof setInterval> | null;
  starter: ReturnType<typeof setTimeout> | null;
}

const pixelRatio = () => window.devicePixelRatio || 1;

async function cursorPosition(): Promise<Point | null> {
  const at = await invoke<[number, number] | null>("get_cursor_position");
  return at ? { x: at[0], y: at[1] } : null;
}

function paneBoxes(root: ParentNode): PaneBox[] {
  return [...root.querySelectorAll<HTMLElement>("[data-pane-id]")].map((el) => {
    const { left, right, top, bottom } = el.getBoundingClientRect();
    return { id: el.dataset.paneId ?? "", left, right, top, bottom };
  });
}

function tabUnder(point: Point): string | null {
  for (const el of document.querySelectorAll<HTMLElement>("[data-workspace-id]")) {
    const box = el.getBoundingClientRect();
    if (point.x >= box.left && point.x <= box.right && point.y >= box.top && point.y <= box.bottom) return el.dataset.workspaceId ?? null;
  }
  return null;
}

const activeTabKey = () => {
  const { workspaces, activeWorkspaceId } = useWorkspaceStore.getState();
  const active = workspaces.find((t) => t.id === activeWorkspaceId);
  return active ? getTabKey(active) : null;
};

function paneData(pane: PaneNode): PaneData {
  return {
    id: pane.id,
    ...(pane.label !== undefined ? { label: pane.label } : {}),
    ...(pane.command !== undefined ? { command: pane.command } : {}),
    ...(pane.workingDir !== undefined ? { workingDir: pane.workingDir } : {}),
  };
}

/** The layout without the pane; the default layout when it was the last one. */
function withoutPane(layout: PaneLayout, paneId: string): PaneLayout {
  const root = removePane(layout.root, paneId);
  return root ? { ...layout, root } : createDefaultLayout();
}

export function usePaneDrag({ tabKey, rootPath, layout, saveLayout, focusPane, restoreMaximized }: Options) {
  const [activeDragId, setActiveDragId] = useState<string | null>(null);
  const [dropTarget, setDropTarget] = useState<PaneDropTarget | null>(null);
  const dragRef = useRef<Drag | null>(null);
  const gridRef = useRef<HTMLDivElement>(null);
  const latest = useRef({ tabKey, rootPath, layout, saveLayout, focusPane, restoreMaximized });
  latest.current = { tabKey, rootPath, layout, saveLayout, focusPane, restoreMaximized };
  // The last hover from another window that found a pane here, for the next arrival.
  const receivedHover = useRef<PaneDropTarget | null>(null);

  const stopTimers = (drag: Drag) => {
    if (drag.starter) clearTimeout(drag.starter);
    if (drag.poller) clearInterval(drag.poller);
    if (drag.hoverTab) clearTimeout(drag.hoverTab.timer);
    drag.starter = drag.poller = null;
    drag.hoverTab = null;
  };

  const leaveCross = (drag: Drag, event = "pane-drag-leave") => {
    if (drag.crossTarget) void emitTo(drag.crossTarget, event, {}).catch(() => {});
    drag.crossTarget = null;
  };

  const endDrag = (drag: Drag) => {
    stopTimers(drag);
    setPaneDragActive(false);
    if (dragRef.current === drag) dragRef.current = null;
    setActiveDragId(null);
    setDropTarget(null);
  };

  const poll = async (drag: Drag) => {
    const cursor = await cursorPosition().catch(() => null);
    if (dragRef.current !== drag) return;
    if (!cursor) {
      drag.target = null;
      drag.inWindow = false;
      if (drag.hoverTab) clearTimeout(drag.hoverTab.timer);
      drag.hoverTab = null;
      setDropTarget(null);
      return;
    }
    drag.screen = cursor;
    const inner = await getCurrentWindow().innerPosition().catch(() => null);
    if (!inner || dragRef.current !== drag) return;
    const page = screenToPage(cursor, inner, drag.calibration);

    // Resting on another tab of the bar brings it forward.
    const tabId = tabUnder(page);
    if (!tabId || tabId === useWorkspaceStore.getState().activeWorkspaceId) {
      if (drag.hoverTab) clearTimeout(drag.hoverTab.timer);
      drag.hoverTab = null;
    } else if (drag.hoverTab?.tabId !== tabId) {
      if (drag.hoverTab) clearTimeout(drag.hoverTab.timer);
      drag.hoverTab = { tabId, timer: setTimeout(() => useWorkspaceStore.getState().setActiveWorkspace(tabId), TAB_HOVER_SWITCH_MS) };
    }

    const hit = gridRef.current ? paneHitAt(page.x, page.y, paneBoxes(gridRef.current), drag.paneId) : { kind: "none" as const };
    if (hit.kind !== "none") {
      drag.inWindow = true;
      drag.target = hit.kind === "pane" ? { paneId: hit.paneId, zone: hit.zone } : null;
      setDropTarget(drag.target);
      leaveCross(drag);
      return;
    }
    drag.inWindow = false;
    drag.target = null;
    setDropTarget(null);
    const now = Date.now();
    if (now - drag.lastLookup < WINDOW_LOOKUP_MS) return;
    drag.lastLookup = now;
    const under = await invoke<string | null>("get_window_at_position", { x: cursor.x, y: cursor.y, excludeWindow: ownLabel() }).catch(
      () => null,
    );
    if (dragRef.current !== drag) return;
    if (under) {
      if (drag.crossTarget && drag.crossTarget !== under) leaveCross(drag);
      drag.crossTarget = under;
      void emitTo(under, "pane-drag-hover", { screenX: cursor.x, screenY: cursor.y }).catch(() => {});
    } else {
      leaveCross(drag);
    }
  };

  const onHeaderDragStart = useCallback((paneId: string, event: DragEvent<HTMLElement>) => {
    const { tabKey: key, layout: current, restoreMaximized: restore } = latest.current;
    const pane = getAllPanes(current().root).find((p) => p.id === paneId);
    if (!pane) return;
    const transfer = event.dataTransfer;
    transfer.effectAllowed = "move";
    transfer.setData(PANE_ID_TYPE, paneId);
    transfer.setData(PANE_TAB_TYPE, key);
    transfer.setData(PANE_SESSION_TYPE, sessionIdOf(key, paneId));
    transfer.setData(PANE_DATA_TYPE, JSON.stringify(paneData(pane)));
    const header = event.currentTarget;
    const image = document.createElement("div");
    image.className = "pane-drag-image";
    for (const part of header.querySelectorAll(".pane-drag-handle, .pane-number, .pane-label")) image.append(part.cloneNode(true));
    Object.assign(image.style, { position: "fixed", left: "-1000px", top: "-1000px" });
    document.body.append(image);
    transfer.setDragImage?.(image, 100, 20);
    requestAnimationFrame(() => image.remove());

    restore();
    const drag: Drag = {
      paneId,
      handled: false,
      inWindow: true,
      target: null,
      calibration: { pixelScale: pixelRatio(), titleBarOffset: 0 },
      screen: null,
      hoverTab: null,
      crossTarget: null,
      lastLookup: 0,
      poller: null,
      starter: null,
    };
    dragRef.current = drag;
    setPaneDragActive(true);
    setActiveDragId(paneId);
    if (!isInShell()) return;
    const start = { x: event.clientX, y: event.clientY };
    void (async () => {
      // The page's top below the web view's, measured once where the drag began.
      const cursor = await cursorPosition().catch(() => null);
      const inner = await getCurrentWindow().innerPosition().catch(() => null);
      if (cursor && inner) drag.calibration.titleBarOffset = Math.round(cursor.y - inner.y - start.y * drag.calibration.pixelScale);
    })();
    drag.starter = setTimeout(() => {
      drag.poller = setInterval(() => void poll(drag), POLL_EVERY_MS);
    }, POLL_START_MS);
  }, []);

  const transferToWindow = async (drag: Drag, target: string, pane: PaneNode) => {
    const { tabKey: key, layout: current, saveLayout: save } = latest.current;
    const order = await invoke<[string, string][]>("registry_get_global_tab_order");
    if (!canReceivePane(target, order)) {
      console.warn(`Pane drop: window ${target} has no tab to take the pane`);
      return;
    }
    const sessionId = sessionIdOf(key, drag.paneId);
    // Answered once the target has the pane in place; a target that cannot take
    // it, or says nothing in time, fails the call and the pane stays here.
    await invoke("transfer_pane_to_window", {
      sourceProjectId: key,
      paneId: drag.paneId,
      oldSessionId: sessionId,
      newSessionId: sessionId,
      sourceWindow: ownLabel(),
      targetWindow: target,
      paneData: JSON.stringify(paneData(pane)),
    });
    save(withoutPane(current(), drag.paneId));
  };

  const popOutPane = async (drag: Drag, pane: PaneNode) => {
    const { tabKey: key, rootPath: root, layout: current, saveLayout: save } = latest.current;
    const project = await useProjectStore.getState().createProject({
      name: pane.label || "Untitled",
      rootPath: root,
      terminalMode: "embedded",
      layout: { root: { type: "pane", id: pane.id, ...(pane.label ? { label: pane.label } : {}), ...(pane.command ? { command: pane.command } : {}) } },
      isTemporary: true,
    });
    const newSessionId = sessionIdOf(project.id, pane.id);
    await invoke("pty_rename_session", { oldSessionId: sessionIdOf(key, pane.id), newSessionId });
    // A window made at a point starts hidden and unfocused (a dragged tab's window shows on its first move): show and focus it.
    const label = await invoke<string>("create_window", {
      projectId: project.id,
      projectName: project.name,
      sessionIds: [newSessionId],
      isTemporary: true,
      x: drag.screen?.x ?? null,
      y: drag.screen?.y ?? null,
    });
    await new ShellWindow(label).show();
    await invoke("focus_window", { windowLabel: label }).catch(() => {});
    save(withoutPane(current(), pane.id));
  };

  const onHeaderDragEnd = useCallback(async (paneId: string) => {
    const drag = dragRef.current;
    if (!drag || drag.paneId !== paneId) return;
    stopTimers(drag);
    leaveCross(drag, "pane-drag-end");
    const crossTarget = drag.crossTarget;
    endDrag(drag);
    if (drag.handled) return;
    const { layout: current, saveLayout: save, focusPane: focus } = latest.current;
    if (drag.inWindow) {
      if (drag.target && drag.target.paneId !== paneId) {
        save({ ...current(), root: movePaneToZone(current().root, paneId, drag.target.paneId, drag.target.zone) });
        focus(paneId);
      }
      return;
    }
    if (!isInShell()) return;
    const pane = getAllPanes(current().root).find((p) => p.id === paneId);
    if (!pane) return;
    try {
      const screen = drag.screen ?? (await cursorPosition());
      const target =
        crossTarget ??
        (screen ? await invoke<string | null>("get_window_at_position", { x: screen.x, y: screen.y, excludeWindow: ownLabel() }) : null);
      if (target) await transferToWindow(drag, target, pane);
      else await popOutPane(drag, pane);
    } catch (error) {
      logFailure("Failed to handle external pane drop:", error);
    }
  }, []);

  // Drops on a pane of this grid while this grid's drag runs; in the shell the
  // polled zone stands, elsewhere the page's own drag events set the target.
  const onPaneDragOver = useCallback((paneId: string, event: DragEvent<HTMLElement>) => {
    if (!event.dataTransfer.types.includes(PANE_ID_TYPE)) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = "move";
    const drag = dragRef.current;
    if (!drag || isInShell() || paneId === drag.paneId) return;
    const box = event.currentTarget.getBoundingClientRect();
    drag.target = { paneId, zone: getDropZone(event.clientX - box.left, event.clientY - box.top, box.width, box.height) };
    drag.inWindow = true;
    setDropTarget(drag.target);
  }, []);

  const onPaneDrop = useCallback((paneId: string, event: DragEvent<HTMLElement>) => {
    const drag = dragRef.current;
    if (!drag) return;
    event.preventDefault();
    const box = event.currentTarget.getBoundingClientRect();
    const zone =
      drag.target?.paneId === paneId
        ? drag.target.zone
        : getDropZone(event.clientX - box.left, event.clientY - box.top, box.width, box.height);
    drag.handled = true;
    endDrag(drag);
    if (paneId === drag.paneId) return;
    const { layout: current, saveLayout: save, focusPane: focus } = latest.current;
    save({ ...current(), root: movePaneToZone(current().root, drag.paneId, paneId, zone) });
    focus(drag.paneId);
  }, []);

  // The receiving side: panes from other windows, for the active tab's grid.
  useEffect(() => {
    if (!isInShell()) return;
    const own = getCurrentWindow();
    const mine = () => activeTabKey() === latest.current.tabKey;
    const stops = [
      own.listen<{ screenX: number; screenY: number }>("pane-drag-hover", async ({ payload }) => {
        if (!mine()) return;
        const inner = await own.innerPosition().catch(() => null);
        if (!inner || !gridRef.current) return;
        const page = screenToPage({ x: payload.screenX, y: payload.screenY }, inner, { pixelScale: pixelRatio(), titleBarOffset: 0 });
        const hit = paneHitAt(page.x, page.y, paneBoxes(gridRef.current), null);
        setActiveDragId(CROSS_WINDOW_DRAG);
        if (hit.kind === "pane") {
          receivedHover.current = { paneId: hit.paneId, zone: hit.zone };
          setDropTarget(receivedHover.current);
        } else {
          setDropTarget(null);
        }
      }),
      ...["pane-drag-leave", "pane-drag-end"].map((name) =>
        own.listen(name, () => {
          if (!mine()) return;
          setActiveDragId(null);
          setDropTarget(null);
        }),
      ),
      own.listen<PaneTransfer>("pane-receive", async ({ payload }) => {
        if (!mine()) return;
        const { transferId } = payload;
        const decline = () => invoke("finish_pane_transfer", { transferId, inserted: false }).catch(() => {});
        let received: PaneData;
        try {
          const data: unknown = JSON.parse(payload.paneData);
          if (!data || typeof data !== "object" || typeof (data as PaneData).id !== "string") {
            console.error("Invalid pane-receive data shape");
            return void decline();
          }
          received = data as PaneData;
        } catch (error) {
          logFailure("Failed to handle pane-receive:", error);
          return void decline();
        }
        const { tabKey: key, layout: current, saveLayout: save } = latest.current;
        try {
          // The moved shell goes on under this tab's name for it: same process, same output.
          await invoke("take_transferred_pane", { transferId, sessionId: sessionIdOf(key, received.id) });
        } catch (error) {
          return logFailure("Failed to handle pane-receive:", error);
        }
        const pane: PaneNode = {
          type: "pane",
          id: received.id,
          ...(received.label !== undefined ? { label: received.label } : {}),
          ...(received.command !== undefined ? { command: received.command } : {}),
        };
        const at = receivedHover.current;
        receivedHover.current = null;
        setActiveDragId(null);
        setDropTarget(null);
        try {
          const layoutNow = current();
          const place = at ?? { paneId: getAllPanes(layoutNow.root)[0]?.id ?? "", zone: "right" };
          save({ ...layoutNow, root: insertExternalPane(layoutNow.root, place.paneId, pane, place.zone) });
        } catch (error) {
          logFailure("Failed to handle pane-receive:", error);
          return void decline();
        }
        // The source lets the pane go only now; a transfer that ended meanwhile left the shell there.
        try {
          await invoke("finish_pane_transfer", { transferId, inserted: true });
        } catch (error) {
          logFailure("Failed to handle pane-receive:", error);
          save(withoutPane(current(), received.id));
        }
      }),
      own.listen<PaneRemoval>("pane-remove", ({ payload }) => {
        const { tabKey: key, layout: current, saveLayout: save } = latest.current;
        if (payload.sourceProjectId !== key) return;
        if (!getAllPanes(current().root).some((p) => p.id === payload.paneId)) return;
        save(withoutPane(current(), payload.paneId));
      }),
    ].map(holdListener);
    return () => stops.forEach((stop) => stop());
  }, []);

  useEffect(
    () => () => {
      const drag = dragRef.current;
      if (drag) endDrag(drag);
    },
    [],
  );

  return { gridRef, activeDragId, dropTarget, onHeaderDragStart, onHeaderDragEnd, onPaneDragOver, onPaneDrop };
}

import { memo, useEffect, useRef, useState } from "react";
import { ChevronDown, Code, Columns2, Ellipsis, Maximize2, Minimize2, Rows2 } from "lucide-react";
import type { PaneNode } from "../../lib/layoutTree";
import { sessionIdOf } from "../../lib/sessionId";
import { useClickOutside } from "../../hooks/useClickOutside";
import { useContextMenu } from "../../hooks/useContextMenu";
import { hasEditors, useSettingsStore } from "../../stores/settingsStore";
import { TerminalPane } from "../terminal/TerminalPane";
import { PaneCommandControl, PaneLabelControl, PaneWorkingDirControl } from "./PaneControls";
import { PaneContextMenu, type PaneMenuActions } from "./PaneContextMenu";
import { currentFolder, paneWorkingFolder, runPaneCommand } from "./paneActions";

/** Below this header width the actions fold into one menu. */
export const COMPACT_HEADER_WIDTH = 300;

/** Grid operations a leaf calls; one stable object per grid. */
export interface PaneGridActions {
  focus(paneId: string): void;
  split(paneId: string, direction: "horizontal" | "vertical"): void;
  /** Resolves true when the pane was closed (false: declined or not closable). */
  close(paneId: string): Promise<boolean>;
  toggleMaximize(paneId: string): void;
  /** The pane drag: its header starts and ends it, the panes take the drop. */
  dragStart?(paneId: string, event: React.DragEvent<HTMLElement>): void;
  dragEnd?(paneId: string): void;
  dragOver?(paneId: string, event: React.DragEvent<HTMLElement>): void;
  drop?(paneId: string, event: React.DragEvent<HTMLElement>): void;
}

export interface PaneLeafProps {
  pane: PaneNode;
  index: number;
  tabKey: string;
  rootPath: string;
  isFocused: boolean;
  paneCount: number;
  activeDragId: string | null;
  /** The drop zone under the pointer while this pane is the drop target. */
  dropZone: string | null;
  isMaximized: boolean;
  isHidden: boolean;
  onLabelChange(paneId: string, label: string | undefined): void;
  onCommandChange(paneId: string, command: string | undefined): void;
  onWorkingDirChange(paneId: string, workingDir: string | undefined): void;
  actions: PaneGridActions;
}

function useWidth(ref: React.RefObject<HTMLElement | null>): number {
  const [width, setWidth] = useState(Number.POSITIVE_INFINITY);
  useEffect(() => {
    const element = ref.current;
    if (!element) return;
    const observer = new ResizeObserver(() => setWidth(element.clientWidth));
    observer.observe(element);
    setWidth(element.clientWidth || Number.POSITIVE_INFINITY);
    return () => observer.disconnect();
  }, [ref]);
  return width;
}

function PaneLeafView(props: PaneLeafProps) {
  const { pane, tabKey, rootPath, isFocused, paneCount, activeDragId, dropZone, isMaximized, isHidden, actions } = props;
  const sessionId = sessionIdOf(tabKey, pane.id);
  const folder = paneWorkingFolder(rootPath, pane.workingDir);
  const headerless = useSettingsStore(
    (s) => (s.minimalMode && s.minimalHidePaneHeaders) || (s.presentationMode && s.presentationHidePaneHeaders),
  );
  const [editingLabel, setEditingLabel] = useState(false);
  const menu = useContextMenu<HTMLDivElement>();

  const openInEditor = async () => {
    const path = await currentFolder(sessionId, folder);
    await useSettingsStore.getState().openInEditor(path);
  };

  const menuActions: PaneMenuActions = {
    split: (direction) => actions.split(pane.id, direction),
    toggleMaximize: () => actions.toggleMaximize(pane.id),
    close: () => actions.close(pane.id),
    rename: () => setEditingLabel(true),
    openInEditor,
    runCommand: async () => {
      if (pane.command) await runPaneCommand(sessionId, pane.command, "\n");
    },
    focus: () => actions.focus(pane.id),
  };

  const classes = [
    "pane-leaf",
    isFocused && "focused",
    activeDragId === pane.id && "dragging",
    isMaximized && "maximized-active",
    isHidden && "maximized-hidden",
    headerless && "headerless",
  ]
    .filter(Boolean)
    .join(" ");
  const innerZone = dropZone && ["left", "right", "top", "bottom"].includes(dropZone) ? dropZone : null;

  return (
    <div
      className={classes}
      data-pane-id={pane.id}
      onDragOver={(event) => actions.dragOver?.(pane.id, event)}
      onDrop={(event) => actions.drop?.(pane.id, event)}
    >
      <div className="drag-origin-overlay" />
      {activeDragId && activeDragId !== pane.id && innerZone && (
        <div className={`drop-zone-indicator drop-zone-${innerZone}`} />
      )}
      {!headerless && (
        <PaneHeader
          {...props}
          sessionId={sessionId}
          editingLabel={editingLabel}
          onEditingLabelChange={setEditingLabel}
          menuActions={menuActions}
        />
      )}
      <div className="pane-content" onContextMenu={menu.open}>
        <TerminalPane
          sessionId={sessionId}
          tabKey={tabKey}
          workingDir={folder}
          command={pane.command}
          isFocused={isFocused}
          onFocus={() => actions.focus(pane.id)}
        />
      </div>
      {menu.position && (
        <PaneContextMenu
          position={menu.position}
          menuRef={menu.menuRef}
          onClose={menu.close}
          sessionId={sessionId}
          hasCommand={!!pane.command}
          paneCount={paneCount}
          isMaximized={isMaximized}
          actions={menuActions}
        />
      )}
    </div>
  );
}

interface HeaderProps extends PaneLeafProps {
  sessionId: string;
  editingLabel: boolean;
  onEditingLabelChange(editing: boolean): void;
  menuActions: PaneMenuActions;
}

function PaneHeader(props: HeaderProps) {
  const { pane, index, rootPath, paneCount, isMaximized, actions, sessionId, menuActions } = props;
  const headerRef = useRef<HTMLDivElement>(null);
  const width = useWidth(headerRef);
  const compact = width < COMPACT_HEADER_WIDTH;
  const availableEditors = useSettingsStore((s) => s.availableEditors);
  const preferredEditor = useSettingsStore((s) => s.preferredEditor);
  const editorsFound = useSettingsStore(hasEditors);
  const preferred = availableEditors.find((e) => e.id === preferredEditor);
  const [editorListOpen, setEditorListOpen] = useState(false);
  const [actionsOpen, setActionsOpen] = useState(false);
  const editorListRef = useRef<HTMLDivElement>(null);
  const actionsRef = useRef<HTMLDivElement>(null);
  useClickOutside([editorListRef], () => setEditorListOpen(false), editorListOpen);
  useClickOutside([actionsRef], () => setActionsOpen(false), actionsOpen);

  const run = async () => {
    if (pane.command) await runPaneCommand(sessionId, pane.command, "\r");
    actions.focus(pane.id);
  };
  const editorTitle = preferredEditor ? `Open in ${preferred?.name ?? preferredEditor}` : "Open in editor";
  const chooseEditor = (id: string) => {
    setEditorListOpen(false);
    useSettingsStore.getState().setPreferredEditor(id);
    void menuActions.openInEditor();
  };
  const stop = (fn: () => void) => (e: React.MouseEvent) => {
    e.stopPropagation();
    fn();
  };

  return (
    <div
      ref={headerRef}
      className="pane-header"
      draggable={!props.editingLabel && !!actions.dragStart}
      onDragStart={(event) => {
        if ((event.target as HTMLElement).closest("input, textarea")) return event.preventDefault();
        actions.dragStart?.(pane.id, event);
      }}
      onDragEnd={() => actions.dragEnd?.(pane.id)}
      onClick={() => actions.focus(pane.id)}
      onDoubleClick={() => actions.toggleMaximize(pane.id)}
    >
      <div className="pane-header-left">
        <span className="pane-drag-handle" title="Drag to reorder">
          ⋮⋮
        </span>
        <span className="pane-number">{index + 1}</span>
        <PaneLabelControl
          label={pane.label}
          number={index + 1}
          editing={props.editingLabel}
          onEditingChange={props.onEditingLabelChange}
          onCommit={(label) => props.onLabelChange(pane.id, label)}
        />
        <PaneWorkingDirControl
          workingDir={pane.workingDir}
          rootPath={rootPath}
          onChange={(dir) => props.onWorkingDirChange(pane.id, dir)}
        />
        <PaneCommandControl
          command={pane.command}
          onCommit={(command) => props.onCommandChange(pane.id, command)}
          onRun={() => void run()}
        />
      </div>
      <div className="pane-header-right" onDoubleClick={(e) => e.stopPropagation()}>
        {!compact ? (
          <>
            {editorsFound && (
              <div className="pane-editor-group" ref={editorListRef}>
                <button
                  className="pane-header-btn"
                  title={editorTitle}
                  onClick={stop(() => (preferredEditor ? void menuActions.openInEditor() : setEditorListOpen((o) => !o)))}
                >
                  <Code size={13} />
                </button>
                <button className="pane-header-btn pane-editor-chevron" title="Choose editor" onClick={stop(() => setEditorListOpen((o) => !o))}>
                  <ChevronDown size={11} />
                </button>
                {editorListOpen && (
                  <div className="pane-dropdown pane-editor-list">
                    {availableEditors.map((editor) => (
                      <button key={editor.id} className="pane-dropdown-item" onClick={stop(() => chooseEditor(editor.id))}>
                        <span>{editor.name}</span>
                        {editor.id === preferredEditor && <span className="pane-dropdown-check">✓</span>}
                      </button>
                    ))}
                  </div>
                )}
              </div>
            )}
            <button className="pane-header-btn" title="Split horizontally (add pane below)" onClick={stop(() => actions.split(pane.id, "horizontal"))}>
              <Rows2 size={13} />
            </button>
            <button className="pane-header-btn" title="Split vertically (add pane to right)" onClick={stop(() => actions.split(pane.id, "vertical"))}>
              <Columns2 size={13} />
            </button>
            <button
              className="pane-header-btn"
              title={isMaximized ? "Restore pane" : "Maximize pane"}
              onClick={stop(() => actions.toggleMaximize(pane.id))}
            >
              {isMaximized ? <Minimize2 size={13} /> : <Maximize2 size={13} />}
            </button>
            {paneCount > 1 && (
              <button className="pane-header-btn pane-close-btn" title="Close pane" onClick={stop(() => void actions.close(pane.id))}>
                ×
              </button>
            )}
          </>
        ) : (
          <div className="pane-actions-group" ref={actionsRef}>
            <button className="pane-header-btn" title="Actions" onClick={stop(() => setActionsOpen((o) => !o))}>
              <Ellipsis size={13} />
            </button>
            {actionsOpen && (
              <div className="pane-dropdown pane-overflow-menu">
                {editorsFound && (
                  <button className="pane-dropdown-item" onClick={stop(() => { setActionsOpen(false); void menuActions.openInEditor(); })}>
                    Open in Editor
                  </button>
                )}
                <button className="pane-dropdown-item" onClick={stop(() => { setActionsOpen(false); actions.split(pane.id, "horizontal"); })}>
                  Split Horizontal
                </button>
                <button className="pane-dropdown-item" onClick={stop(() => { setActionsOpen(false); actions.split(pane.id, "vertical"); })}>
                  Split Vertical
                </button>
                <button className="pane-dropdown-item" onClick={stop(() => { setActionsOpen(false); actions.toggleMaximize(pane.id); })}>
                  {isMaximized ? "Restore Pane" : "Maximize Pane"}
                </button>
                {paneCount > 1 && (
                  <button className="pane-dropdown-item" onClick={stop(() => { setActionsOpen(false); void actions.close(pane.id); })}>
                    Close Pane
                  </button>
                )}
              </div>
            )}
          </div>
        )}
      </div>
    </div>
  );
}

function sameLeaf(a: PaneLeafProps, b: PaneLeafProps): boolean {
  return (
    a.pane.id === b.pane.id &&
    a.pane.label === b.pane.label &&
    a.pane.command === b.pane.command &&
    a.pane.workingDir === b.pane.workingDir &&
    a.index === b.index &&
    a.tabKey === b.tabKey &&
    a.rootPath === b.rootPath &&
    a.isFocused === b.isFocused &&
    a.paneCount === b.paneCount &&
    a.activeDragId === b.activeDragId &&
    a.dropZone === b.dropZone &&
    a.isMaximized === b.isMaximized &&
    a.isHidden === b.isHidden &&
    a.onLabelChange === b.onLabelChange &&
    a.onCommandChange === b.onCommandChange &&
    a.onWorkingDirChange === b.onWorkingDirChange
  );
}

/** One pane: header, terminal and context menu; re-renders only when its own inputs change. */
export const PaneLeaf = memo(PaneLeafView, sameLeaf);

import { useState, type RefObject } from "react";
import { useShallow } from "zustand/react/shallow";
import { logFailure } from "../../lib/commands";
import { formatKeybinding } from "../../stores/keybindings";
import { hasEditors, useSettingsStore } from "../../stores/settingsStore";
import { ContextMenuFrame } from "../ContextMenuFrame";
import { clearTerminal, openTerminalSearch } from "../terminal/terminalCache";
import { copyAllOutput } from "./paneActions";

export interface PaneMenuActions {
  split(direction: "horizontal" | "vertical"): void;
  toggleMaximize(): void;
  close(): Promise<boolean>;
  rename(): void;
  openInEditor(): Promise<void> | void;
  runCommand(): Promise<void> | void;
  focus(): void;
}

interface Props {
  position: { x: number; y: number };
  menuRef: RefObject<HTMLDivElement | null>;
  onClose(): void;
  sessionId: string;
  hasCommand: boolean;
  paneCount: number;
  isMaximized: boolean;
  actions: PaneMenuActions;
}

type SubMenu = "minimal" | "presentation" | null;

// What the close entry's action gives when the pane is gone.
const PANE_CLOSED = Symbol("pane closed");

export function PaneContextMenu({ position, menuRef, onClose, sessionId, hasCommand, paneCount, isMaximized, actions }: Props) {
  const shown = useSettingsStore(
    useShallow((s) => ({
      editors: hasEditors(s),
      searchKeys: s.keybindings.terminalSearch,
      fontSizeIncreaseKeys: s.keybindings.fontSizeIncrease,
      fontSizeDecreaseKeys: s.keybindings.fontSizeDecrease,
      minimalMode: s.minimalMode,
      minimalHideSidebar: s.minimalHideSidebar,
      minimalHideTabBar: s.minimalHideTabBar,
      minimalHidePaneHeaders: s.minimalHidePaneHeaders,
      presentationMode: s.presentationMode,
      presentationHideSidebar: s.presentationHideSidebar,
      presentationHideTabBar: s.presentationHideTabBar,
      presentationHidePaneHeaders: s.presentationHidePaneHeaders,
      presentationHideGitIndicator: s.presentationHideGitIndicator,
    })),
  );
  // Actions, and the values they step from, are read when they run.
  const settings = useSettingsStore.getState();
  const [submenu, setSubmenu] = useState<SubMenu>(null);
  const editors = shown.editors;

  // Closes the menu, acts, then gives the pane the focus back, also after a
  // failure; not to a pane the action closed (its neighbour has the focus).
  const act = (action: () => unknown) => async () => {
    onClose();
    let closed = false;
    try {
      closed = (await action()) === PANE_CLOSED;
    } catch (error) {
      logFailure("Pane menu action failed:", error);
    } finally {
      if (!closed) actions.focus();
    }
  };
  const closePane = async () => ((await actions.close()) ? PANE_CLOSED : undefined);

  const item = (label: string, onClick: () => void, shortcut?: string) => (
    <button className="context-menu-item" onClick={onClick}>
      <span>{label}</span>
      {shortcut && <span className="context-menu-shortcut">{shortcut}</span>}
    </button>
  );
  const toggle = (label: string, on: boolean, set: (value: boolean) => void) => (
    <button className={`context-menu-item${on ? " checked" : ""}`} onClick={() => set(!on)}>
      <span>{label}</span>
      {on && <span className="context-menu-check">✓</span>}
    </button>
  );

  return (
    <ContextMenuFrame position={position} menuRef={menuRef} className="pane-context-menu">
      {item("Find", () => {
        onClose();
        openTerminalSearch(sessionId);
      }, formatKeybinding(shown.searchKeys))}
      {item("Clear Terminal", act(() => clearTerminal(sessionId)))}
      {item(
        "Increase Font Size",
        act(() => settings.setTerminalFontSize(useSettingsStore.getState().terminalFontSize + 1)),
        formatKeybinding(shown.fontSizeIncreaseKeys),
      )}
      {item(
        "Decrease Font Size",
        act(() => settings.setTerminalFontSize(useSettingsStore.getState().terminalFontSize - 1)),
        formatKeybinding(shown.fontSizeDecreaseKeys),
      )}
      <div className="context-menu-separator" />
      {item("Copy All Output", act(() => copyAllOutput(sessionId)))}
      <div className="context-menu-separator" />
      {editors && item("Open in Editor", act(() => actions.openInEditor()))}
      {hasCommand && item("Run Command", act(() => actions.runCommand()))}
      {(editors || hasCommand) && <div className="context-menu-separator" />}
      {item("Split Horizontal", act(() => actions.split("horizontal")))}
      {item("Split Vertical", act(() => actions.split("vertical")))}
      {item(isMaximized ? "Restore Pane" : "Maximize Pane", act(() => actions.toggleMaximize()))}
      <div className="context-menu-separator" />
      <div className="context-menu-submenu-host" onMouseEnter={() => setSubmenu("minimal")} onMouseLeave={() => setSubmenu(null)}>
        <button className={`context-menu-item${shown.minimalMode ? " checked" : ""}`} onClick={act(() => settings.toggleMinimalMode())}>
          <span>Minimal View</span>
          <span className="context-menu-arrow">›</span>
        </button>
        {submenu === "minimal" && (
          <div className="context-menu context-menu-submenu">
            {toggle("Hide Sidebar", shown.minimalHideSidebar, settings.setMinimalHideSidebar)}
            {toggle("Hide Tab Bar", shown.minimalHideTabBar, settings.setMinimalHideTabBar)}
            {toggle("Hide Pane Headers", shown.minimalHidePaneHeaders, settings.setMinimalHidePaneHeaders)}
          </div>
        )}
      </div>
      <div className="context-menu-submenu-host" onMouseEnter={() => setSubmenu("presentation")} onMouseLeave={() => setSubmenu(null)}>
        <button
          className={`context-menu-item${shown.presentationMode ? " checked" : ""}`}
          onClick={act(() => settings.togglePresentationMode())}
        >
          <span>Presentation Mode</span>
          <span className="context-menu-arrow">›</span>
        </button>
        {submenu === "presentation" && (
          <div className="context-menu context-menu-submenu">
            {toggle("Hide Sidebar", shown.presentationHideSidebar, settings.setPresentationHideSidebar)}
            {toggle("Hide Tab Bar", shown.presentationHideTabBar, settings.setPresentationHideTabBar)}
            {toggle("Hide Pane Headers", shown.presentationHidePaneHeaders, settings.setPresentationHidePaneHeaders)}
            {toggle("Hide Git Info", shown.presentationHideGitIndicator, settings.setPresentationHideGitIndicator)}
          </div>
        )}
      </div>
      <div className="context-menu-separator" />
      {item("Rename Pane", () => {
        onClose();
        actions.focus();
        // After the terminal took the focus, so the field keeps it.
        requestAnimationFrame(() => requestAnimationFrame(() => actions.rename()));
      })}
      {paneCount > 1 && item("Close Pane", act(closePane))}
    </ContextMenuFrame>
  );
}

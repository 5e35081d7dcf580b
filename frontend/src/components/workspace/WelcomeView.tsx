import { useEffect, useRef, useState } from "react";
import { FolderPlus, Plus } from "lucide-react";
import { v4 as uuidv4 } from "uuid";
import { ownLabel } from "../../lib/commands";
import { isInShell } from "../../lib/env";
import { invoke } from "../../lib/shell/core";
import { homeFolder, knownHomeFolder } from "../../lib/homeFolder";
import { sessionIdOf } from "../../lib/sessionId";
import { keybindingParts, type Keybinding } from "../../stores/keybindings";
import { useProjectStore } from "../../stores/projectStore";
import { useSettingsStore } from "../../stores/settingsStore";
import { rekeyTerminal, terminalCache } from "../terminal/terminalCache";
import { TerminalPane } from "../terminal/TerminalPane";

export interface WelcomeViewProps {
  onScanFolder(): void;
  onManualProject(): void;
  onCommandPalette(): void;
  onNewTemporaryTab(): void;
  onToggleSidebar(): void;
  isDedicatedWindow?: boolean;
  onQuickTermExpand?(projectId: string): void;
}

const FALLBACK_FOLDER = "/tmp";

function KeyCaps({ binding }: { binding: Keybinding | null | undefined }) {
  return (
    <span className="keybinding-keys">
      {keybindingParts(binding).map((part, i) => (
        <kbd key={i}>{part}</kbd>
      ))}
    </span>
  );
}

/** What an empty window shows: a live quick terminal, the ways to add projects, three shortcuts. */
export function WelcomeView(props: WelcomeViewProps) {
  const { isDedicatedWindow, onQuickTermExpand } = props;
  const [paneId] = useState(() => uuidv4());
  // Named after the window (and which of its two welcome places this is), not
  // the page: a page reloaded after its web process died takes its shell up
  // again instead of starting another one. The native side starts the main
  // window's shell under this name while the page loads (pty/quick_terminal).
  const [previewSession] = useState(() => {
    const place = onQuickTermExpand ? "" : "-chooser";
    return `quick-term-preview-${isInShell() ? ownLabel() : paneId}${place}`;
  });
  const keybindings = useSettingsStore((s) => s.keybindings);
  const defaultProjectRoot = useSettingsStore((s) => s.defaultProjectRoot);
  const offered = isInShell() && isDedicatedWindow !== true;
  // Known at once when start-up has asked for the home folder already.
  const [folder, setFolder] = useState<string | null>(() => {
    if (!offered) return null;
    if (defaultProjectRoot) return defaultProjectRoot;
    const home = knownHomeFolder();
    return home === null ? null : home || FALLBACK_FOLDER;
  });
  const [exiting, setExiting] = useState(false);
  const expansionStarted = useRef(false);

  useEffect(() => {
    if (!offered || folder !== null) return;
    if (defaultProjectRoot) {
      setFolder(defaultProjectRoot);
      return;
    }
    let live = true;
    homeFolder()
      .then((home) => live && setFolder(home || FALLBACK_FOLDER))
      .catch(() => live && setFolder(FALLBACK_FOLDER));
    return () => {
      live = false;
    };
  }, [offered, folder, defaultProjectRoot]);

  const expand = async () => {
    if (folder === null || !onQuickTermExpand || expansionStarted.current) return;
    expansionStarted.current = true;
    setExiting(true);
    const project = await useProjectStore.getState().createProject({
      name: "Untitled",
      rootPath: folder,
      terminalMode: "embedded",
      layout: { root: { type: "pane", id: paneId } },
      isTemporary: true,
    });
    const newSessionId = sessionIdOf(project.id, paneId);
    if (isInShell()) {
      try {
        await invoke("pty_rename_session", { oldSessionId: previewSession, newSessionId });
      } catch (error) {
        console.warn("Failed to rename PTY session:", error);
      }
    }
    rekeyTerminal(previewSession, newSessionId);
    onQuickTermExpand(project.id);
  };

  return (
    <div className={`add-chooser-overlay${exiting ? " exiting" : ""}`}>
      {offered && folder !== null && (
        // Captured, so that a click in the live terminal expands it too; not
        // the click that ends a drag selection there (the selection would go).
        <div
          className="quick-terminal-card"
          onClickCapture={() => {
            if (!terminalCache.get(previewSession)?.terminal.hasSelection()) void expand();
          }}
        >
          <div className="quick-terminal-label">Quick Terminal</div>
          <div className="quick-terminal-content">
            <TerminalPane sessionId={previewSession} workingDir={folder} isFocused={false} />
          </div>
        </div>
      )}
      <div className="add-chooser">
        <button className="add-chooser-card" onClick={props.onScanFolder}>
          <FolderPlus size={28} />
          <span className="add-chooser-title">Scan Folder</span>
          <span className="add-chooser-desc">Auto-detect projects in a directory</span>
        </button>
        <button className="add-chooser-card" onClick={props.onManualProject}>
          <Plus size={28} />
          <span className="add-chooser-title">Add Manually</span>
          <span className="add-chooser-desc">Set up a single project by path</span>
        </button>
      </div>
      <div className="keyboard-hints">
        <div className="hint-row">
          <KeyCaps binding={keybindings.commandPalette} />
          <button className="hint-action" onClick={props.onCommandPalette}>
            Command palette
          </button>
        </div>
        <div className="hint-row">
          <KeyCaps binding={keybindings.newTemporaryTab} />
          <button className="hint-action" onClick={props.onNewTemporaryTab}>
            New temporary project
          </button>
        </div>
        <div className="hint-row">
          <KeyCaps binding={keybindings.toggleSidebar} />
          <button className="hint-action" onClick={props.onToggleSidebar}>
            Toggle sidebar
          </button>
        </div>
      </div>
    </div>
  );
}

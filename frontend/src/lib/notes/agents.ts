import { getAllPanes, type PaneLayout } from "../layoutTree";
import { sessionIdOf } from "../sessionId";

// Which terminal panes run a command-line AI agent: by the foreground process
// of their session, else by the command the pane is configured to start.

export const AGENT_DISPLAY_NAMES: Readonly<Record<string, string>> = {
  claude: "Claude",
  aider: "Aider",
  goose: "Goose",
  copilot: "Copilot",
  cody: "Cody",
  codex: "Codex",
  opencode: "OpenCode",
  gemini: "Gemini",
  amp: "Amp",
  cline: "Cline",
  cn: "Continue",
  "cursor-agent": "Cursor",
  codebuff: "Codebuff",
  gptme: "gptme",
  tabnine: "Tabnine",
  "kiro-cli": "Kiro",
  q: "Amazon Q",
};

const lookUp = (name: string): string | null =>
  Object.prototype.hasOwnProperty.call(AGENT_DISPLAY_NAMES, name) ? AGENT_DISPLAY_NAMES[name] : null;

export function agentNameForProcess(processName: string | null | undefined): string | null {
  return processName ? lookUp(processName.toLowerCase()) : null;
}

export function agentNameForCommand(command: string | null | undefined): string | null {
  if (!command) return null;
  const word = command.split(/\s/)[0];
  return word ? lookUp(word.toLowerCase()) : null;
}

const PANE_ID_LENGTH = 36;

/** The tab key and pane id of a session id; null when the pane id is not a 36-character id. */
export function parseSessionId(sessionId: string): { projectId: string; paneId: string } | null {
  if (sessionId.length <= PANE_ID_LENGTH + 1) return null;
  const dash = sessionId.length - PANE_ID_LENGTH - 1;
  if (sessionId[dash] !== "-") return null;
  return { projectId: sessionId.slice(0, dash), paneId: sessionId.slice(dash + 1) };
}

export interface AgentPane {
  paneId: string;
  paneLabel: string;
  agentName: string;
  running: boolean;
  busy: boolean;
}

export interface PaneEntry {
  paneId: string;
  label?: string;
  command?: string;
}

export function panesOf(layout: PaneLayout | null | undefined): PaneEntry[] {
  if (!layout?.root) return [];
  return getAllPanes(layout.root).map((p) => ({ paneId: p.id, label: p.label, command: p.command }));
}

/**
 * The agent panes of a tab, in pane order. `foreground` maps session ids to
 * their foreground process (null: the shell; absent: unknown session).
 */
export function agentPanes(
  tabKey: string,
  panes: PaneEntry[],
  foreground: Record<string, string | null>,
  busySessions: ReadonlySet<string>,
): AgentPane[] {
  return panes.flatMap((pane) => {
    const sessionId = sessionIdOf(tabKey, pane.paneId);
    const process = foreground[sessionId];
    const base = { paneId: pane.paneId, paneLabel: pane.label || pane.paneId, busy: busySessions.has(sessionId) };
    const byProcess = agentNameForProcess(process);
    if (byProcess) return [{ ...base, agentName: byProcess, running: true }];
    const byCommand = agentNameForCommand(pane.command);
    if (byCommand) return [{ ...base, agentName: byCommand, running: sessionId in foreground && !!process }];
    return [];
  });
}

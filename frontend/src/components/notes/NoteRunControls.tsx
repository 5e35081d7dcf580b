import { Bot, ChevronDown, Play } from "lucide-react";
import { useMemo, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { useShallow } from "zustand/react/shallow";
import { agentNameForCommand, agentNameForProcess, agentPanes, panesOf, parseSessionId, type AgentPane, type PaneEntry } from "../../lib/notes/agents";
import { logFailure } from "../../lib/commands";
import { isInShell } from "../../lib/env";
import { sessionIdOf } from "../../lib/sessionId";
import { invoke } from "../../lib/shell/core";
import { useFocusedSessionId } from "../../lib/notes/focusedSession";
import { useAgentExecutionStore } from "../../stores/agentExecutionStore";
import { useForegroundProcessStore } from "../../stores/foregroundProcessStore";
import { useProjectStore } from "../../stores/projectStore";
import { getTabKey, useWorkspaceStore } from "../../stores/workspaceStore";
import { getWorktreeById } from "../../stores/worktreeStore";
import { formatNoteForTerminal } from "../../lib/notes/noteText";
import type { NoteAttachment } from "../../types/projects";
import { useFloatingPosition } from "./useFloatingPosition";

// The card's ways to send a note to a terminal: the focused one, a chosen
// pane of the note's project, or a pane that runs an agent. The menus go to
// the page's body: inside a card (moved by a transform, clipped by the list)
// a fixed place is not the window's.

/** The tab a project note targets: the active worktree tab of that project, else the project's. */
function useTarget(projectId: string | null): { tabKey: string | null; panes: PaneEntry[] } {
  const active = useWorkspaceStore((s) => s.workspaces.find((w) => w.id === s.activeWorkspaceId));
  const project = useProjectStore((s) => (projectId ? s.projects.find((p) => p.id === projectId) : undefined));
  return useMemo(() => {
    if (!projectId || !project) return { tabKey: null, panes: [] };
    if (active && active.projectId === projectId && active.worktreeId) {
      const worktree = getWorktreeById(active.worktreeId);
      return { tabKey: active.worktreeId, panes: panesOf(worktree?.layout ?? project.layout) };
    }
    return { tabKey: projectId, panes: panesOf(project.layout) };
  }, [projectId, project, active]);
}

async function runInPane(tabKey: string, paneId: string, text: string, failureText: string): Promise<boolean> {
  try {
    await invoke("run_in_pane", { projectId: tabKey, paneId, command: text });
    return true;
  } catch (error) {
    logFailure(failureText, error);
    return false;
  }
}

interface Props {
  boardId: string;
  projectId: string | null;
  text: string;
  attachments: NoteAttachment[];
}

export function NoteRunControls({ boardId, projectId, text, attachments }: Props) {
  const { tabKey, panes } = useTarget(projectId);
  const foreground = useForegroundProcessStore((s) => s.foregroundProcesses);
  const busySessions = useAgentExecutionStore(
    useShallow((s) =>
      Object.values(s.executions)
        .filter((e) => e.state === "sent" || e.state === "processing")
        .map((e) => e.sessionId),
    ),
  );
  const agents = useMemo(
    () => (tabKey ? agentPanes(tabKey, panes, foreground, new Set(busySessions)) : []),
    [tabKey, panes, foreground, busySessions],
  );
  const focusedSession = useFocusedSessionId();
  const focus = useWorkspaceStore(
    useShallow((s) => {
      const active = s.workspaces.find((w) => w.id === s.activeWorkspaceId);
      return active && s.focusedPaneId ? { tabKey: getTabKey(active), paneId: s.focusedPaneId } : null;
    }),
  );
  const focusTarget = focus ?? (focusedSession ? (() => {
    const split = parseSessionId(focusedSession);
    return split ? { tabKey: split.projectId, paneId: split.paneId } : null;
  })() : null);

  const [menu, setMenu] = useState<"agents" | "panes" | null>(null);
  const agentButton = useRef<HTMLButtonElement>(null);
  const agentMenu = useFloatingPosition<HTMLDivElement>(menu === "agents", agentButton, { preferY: "top", alignX: "right" });
  const paneButton = useRef<HTMLButtonElement>(null);
  const paneMenu = useFloatingPosition<HTMLDivElement>(menu === "panes", paneButton, { preferY: "top", alignX: "right" });
  const blank = text.trim() === "";
  /** What the terminal receives; "" when nothing is to be sent. */
  const message = () => {
    const formatted = formatNoteForTerminal(text, attachments);
    return isInShell() && formatted.trim() ? formatted : "";
  };

  const sendToPane = async (paneId: string) => {
    setMenu(null);
    const command = message();
    if (!tabKey || !command) return;
    if (!(await runInPane(tabKey, paneId, command, "Failed to run in pane:"))) return;
    const agent = agents.find((a) => a.paneId === paneId);
    if (agent) useAgentExecutionStore.getState().startExecution(boardId, sessionIdOf(tabKey, paneId), agent.agentName);
  };

  const sendToFocused = async () => {
    const command = message();
    if (!focusTarget || !command) return;
    if (!(await runInPane(focusTarget.tabKey, focusTarget.paneId, command, "Failed to run command:"))) return;
    const sessionId = sessionIdOf(focusTarget.tabKey, focusTarget.paneId);
    const agentName =
      agentNameForProcess(foreground[sessionId]) ??
      agentNameForCommand(panes.find((p) => p.paneId === focusTarget.paneId)?.command);
    if (agentName) useAgentExecutionStore.getState().startExecution(boardId, sessionId, agentName);
  };

  const single = agents.length === 1 ? agents[0] : agents.filter((a) => a.running).length === 1 ? agents.find((a) => a.running) : undefined;
  const playTitle = focusTarget ? (panes.length ? "Run in focused terminal" : "Run in terminal") : "No terminal focused";

  return (
    <>
      {single ? (
        <button
          type="button"
          className={`note-card-action-btn note-card-agent-btn${agentClass(single)}`}
          title={agentTitle(single)}
          disabled={blank}
          onClick={() => void sendToPane(single.paneId)}
        >
          <Bot size={14} />
        </button>
      ) : (
        agents.length >= 2 && (
          <div className="note-card-agent-group">
            <button
              ref={agentButton}
              type="button"
              className={`note-card-action-btn note-card-agent-btn${agents.every((a) => a.busy) ? " busy" : agents.some((a) => a.running) ? "" : " stopped"}`}
              title="Send to agent"
              disabled={blank}
              onClick={() => setMenu(menu === "agents" ? null : "agents")}
            >
              <Bot size={14} />
            </button>
            {menu === "agents" &&
              createPortal(
                <>
                  <div className="dropdown-backdrop" onMouseDown={() => setMenu(null)} />
                  <div className="note-card-agent-dropdown" ref={agentMenu}>
                    {agents.map((agent) => (
                      <button
                        key={agent.paneId}
                        type="button"
                        className={`note-card-agent-dropdown-item ${agent.busy ? "busy" : agent.running ? "running" : "stopped"}`}
                        onClick={() => void sendToPane(agent.paneId)}
                      >
                        <span className="note-card-agent-dropdown-name">
                          {agent.agentName}
                          {agent.busy ? " (busy)" : ""}
                        </span>
                        <span className="note-card-agent-dropdown-label">{agent.paneLabel}</span>
                      </button>
                    ))}
                  </div>
                </>,
                document.body,
              )}
          </div>
        )
      )}
      <div className="note-card-run-group">
        <button
          type="button"
          className="note-card-action-btn note-card-run-btn"
          title={playTitle}
          disabled={!focusTarget || blank}
          onClick={() => void sendToFocused()}
        >
          <Play size={13} />
        </button>
        {panes.length > 0 && (
          <>
            <button
              ref={paneButton}
              type="button"
              className="note-card-action-btn note-card-pane-dropdown-btn"
              title="Run in specific pane"
              disabled={blank}
              onClick={() => setMenu(menu === "panes" ? null : "panes")}
            >
              <ChevronDown size={12} />
            </button>
            {menu === "panes" &&
              createPortal(
                <>
                  <div className="dropdown-backdrop" onMouseDown={() => setMenu(null)} />
                  <div className="note-card-pane-dropdown" ref={paneMenu}>
                    {panes.map((pane, index) => {
                      const sessionId = tabKey ? sessionIdOf(tabKey, pane.paneId) : "";
                      const agent = agentNameForProcess(foreground[sessionId]);
                      const known = sessionId in foreground;
                      return (
                        <button key={pane.paneId} type="button" className="note-card-pane-dropdown-item" onClick={() => void sendToPane(pane.paneId)}>
                          <span className="note-card-pane-dropdown-index">{index + 1}</span>
                          <span className="note-card-pane-dropdown-label">{pane.label || `Pane ${index + 1}`}</span>
                          {agent ? (
                            <span className="note-card-pane-dropdown-agent">{agent}</span>
                          ) : pane.command ? (
                            <span className={`note-card-pane-dropdown-cmd${known ? (foreground[sessionId] ? " running" : " stopped") : ""}`}>
                              {pane.command}
                            </span>
                          ) : null}
                        </button>
                      );
                    })}
                  </div>
                </>,
                document.body,
              )}
          </>
        )}
      </div>
    </>
  );
}

function agentClass(agent: AgentPane): string {
  if (!agent.running) return " stopped";
  return agent.busy ? " busy" : "";
}

function agentTitle(agent: AgentPane): string {
  if (!agent.running) return `${agent.agentName} is not running (${agent.paneLabel})`;
  if (agent.busy) return `${agent.agentName} is busy (${agent.paneLabel})`;
  return `Run in ${agent.agentName} (${agent.paneLabel})`;
}

import { AlertTriangle, Check, Loader } from "lucide-react";
import { useEffect, useState } from "react";
import { parseSessionId } from "../../lib/notes/agents";
import { isInShell } from "../../lib/env";
import { notify } from "../../lib/notices";
import { useAgentExecutionStore, type AgentExecution } from "../../stores/agentExecutionStore";

const LABELS = { sent: "Sending...", processing: "Running", done: "Done", timeout: "No response" } as const;
const DONE_REDRAW_MS = 5_000;
const FADE_AFTER_MS = 2_500;

export function doneAge(completedAt: number | undefined, now: number): string | null {
  if (completedAt === undefined) return null;
  const seconds = Math.round((now - completedAt) / 1000);
  return seconds < 60 ? `${seconds}s ago` : `${Math.floor(seconds / 60)}m ago`;
}

export function executionTitle(execution: AgentExecution, now: number): string {
  if (execution.state === "done") {
    const age = doneAge(execution.completedAt, now);
    return age ? `Done ${age} — click to dismiss` : "Done — click to dismiss";
  }
  if (execution.state === "timeout") return "No response — click to dismiss";
  return `${LABELS[execution.state]} — click to focus pane`;
}

/** Brings the pane the note was sent to forward, in whichever window holds it. */
function jumpToPane(sessionId: string): void {
  const target = parseSessionId(sessionId);
  if (!isInShell() || !target) return;
  void notify("tab-activate", { tabId: target.projectId }).then(() =>
    notify("focus-pane", { projectId: target.projectId, paneId: target.paneId }),
  );
}

export function AgentExecutionStatus({ execution, compact }: { execution: AgentExecution; compact?: boolean }) {
  const [now, setNow] = useState(() => Date.now());
  const done = execution.state === "done";
  useEffect(() => {
    if (!done) return;
    setNow(Date.now());
    const timer = setInterval(() => setNow(Date.now()), DONE_REDRAW_MS);
    return () => clearInterval(timer);
  }, [done]);
  const [faded, setFaded] = useState(false);
  useEffect(() => {
    setFaded(false);
    if (!compact || !done || execution.completedAt === undefined) return;
    const left = FADE_AFTER_MS - (Date.now() - execution.completedAt);
    if (left <= 0) return setFaded(true);
    const timer = setTimeout(() => setFaded(true), left);
    return () => clearTimeout(timer);
  }, [compact, done, execution.completedAt]);

  const onClick = () => {
    if (done || execution.state === "timeout") useAgentExecutionStore.getState().clearExecution(execution.noteId);
    else jumpToPane(execution.sessionId);
  };

  return (
    <button
      type="button"
      className={`note-card-execution-status ${execution.state}${faded ? " faded" : ""}`}
      title={executionTitle(execution, now)}
      onClick={onClick}
    >
      {execution.state === "sent" && <span className="note-card-exec-pulse" />}
      {execution.state === "processing" && <Loader size={12} className="spinning" />}
      {done && <Check size={12} />}
      {execution.state === "timeout" && <AlertTriangle size={12} />}
      {!compact && <span className="note-card-exec-label">{LABELS[execution.state]}</span>}
    </button>
  );
}

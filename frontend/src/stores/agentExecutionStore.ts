import { create } from "zustand";
import { agentNameForProcess } from "../lib/notes/agents";
import { isInShell } from "../lib/env";
import { listen, type UnlistenFn } from "../lib/shell/event";
import { PTY_FOREGROUND_CHANGED, type ForegroundChange } from "./foregroundProcessStore";
import { useSettingsStore } from "./settingsStore";

// What became of each note sent to an agent: "sent" until its session shows
// output, "processing" while output comes, "done" once it has been quiet for
// the idle time or the agent left the foreground, "timeout" when nothing came
// within the answer time. In this window's memory only.

export const PTY_OUTPUT_ACTIVITY = "pty-output-activity";
export const ANSWER_TIMEOUT_MS = 30_000;

export type ExecutionState = "sent" | "processing" | "done" | "timeout";

export interface AgentExecution {
  noteId: string;
  sessionId: string;
  agentName: string;
  state: ExecutionState;
  sentAt: number;
  lastOutputAt?: number;
  completedAt?: number;
}

interface AgentExecutionState {
  executions: Record<string, AgentExecution>;
  startExecution(noteId: string, sessionId: string, agentName: string): void;
  onOutputActivity(sessionId: string): void;
  onForegroundChange(sessionId: string, processName: string | null): void;
  clearExecution(noteId: string): void;
}

const answerTimers = new Map<string, ReturnType<typeof setTimeout>>();
const quietTimers = new Map<string, ReturnType<typeof setTimeout>>();

function stopTimer(timers: Map<string, ReturnType<typeof setTimeout>>, noteId: string): void {
  const timer = timers.get(noteId);
  if (timer !== undefined) clearTimeout(timer);
  timers.delete(noteId);
}

const stopTimers = (noteId: string) => {
  stopTimer(answerTimers, noteId);
  stopTimer(quietTimers, noteId);
};

export const useAgentExecutionStore = create<AgentExecutionState>()((set, get) => {
  const patch = (noteId: string, change: Partial<AgentExecution>) =>
    set((state) => {
      const record = state.executions[noteId];
      return record ? { executions: { ...state.executions, [noteId]: { ...record, ...change } } } : state;
    });

  const firstOf = (sessionId: string, states: ExecutionState[]) =>
    Object.values(get().executions).find((e) => e.sessionId === sessionId && states.includes(e.state));

  const finish = (noteId: string) => {
    stopTimers(noteId);
    patch(noteId, { state: "done", completedAt: Date.now() });
  };

  return {
    executions: {},

    startExecution(noteId, sessionId, agentName) {
      stopTimers(noteId);
      set((state) => ({
        executions: { ...state.executions, [noteId]: { noteId, sessionId, agentName, state: "sent", sentAt: Date.now() } },
      }));
      answerTimers.set(
        noteId,
        setTimeout(() => {
          answerTimers.delete(noteId);
          if (get().executions[noteId]?.state === "sent") patch(noteId, { state: "timeout" });
        }, ANSWER_TIMEOUT_MS),
      );
    },

    onOutputActivity(sessionId) {
      const record = firstOf(sessionId, ["sent", "processing"]);
      if (!record) return;
      const noteId = record.noteId;
      stopTimer(answerTimers, noteId);
      patch(noteId, { state: "processing", lastOutputAt: Date.now() });
      stopTimer(quietTimers, noteId);
      const idleMs = useSettingsStore.getState().agentIdleTimeoutSeconds * 1000;
      quietTimers.set(
        noteId,
        setTimeout(() => {
          quietTimers.delete(noteId);
          if (get().executions[noteId]?.state === "processing") finish(noteId);
        }, idleMs),
      );
    },

    onForegroundChange(sessionId, processName) {
      const record = firstOf(sessionId, ["processing"]);
      if (!record) return;
      if (agentNameForProcess(processName) === record.agentName) return;
      finish(record.noteId);
    },

    clearExecution(noteId) {
      stopTimers(noteId);
      set((state) => {
        const executions = { ...state.executions };
        delete executions[noteId];
        return { executions };
      });
    },
  };
});

export async function initAgentExecutionSync(): Promise<UnlistenFn> {
  if (!isInShell()) return () => {};
  const store = () => useAgentExecutionStore.getState();
  const stops = await Promise.all([
    listen<{ sessionId: string }>(PTY_OUTPUT_ACTIVITY, (e) => store().onOutputActivity(e.payload.sessionId)),
    listen<ForegroundChange>(PTY_FOREGROUND_CHANGED, (e) =>
      store().onForegroundChange(e.payload.sessionId, e.payload.processName ?? null),
    ),
  ]);
  return () => stops.forEach((stop) => stop());
}

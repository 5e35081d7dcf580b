import { create } from "zustand";
import { isInShell } from "../lib/env";
import { invoke } from "../lib/shell/core";
import { listen, type UnlistenFn } from "../lib/shell/event";

// The foreground program of every terminal session this window has heard
// of, kept from the native side's notices: a name, or null while the shell
// itself waits for input. The map only grows.

export const PTY_FOREGROUND_CHANGED = "pty-foreground-changed";

export interface ForegroundChange {
  sessionId: string;
  processName: string | null;
}

interface ForegroundProcessState {
  foregroundProcesses: Record<string, string | null>;
  setForegroundProcess(sessionId: string, name: string | null): void;
}

export const useForegroundProcessStore = create<ForegroundProcessState>()((set) => ({
  foregroundProcesses: {},
  setForegroundProcess: (sessionId, name) =>
    set((state) => ({ foregroundProcesses: { ...state.foregroundProcesses, [sessionId]: name } })),
}));

export async function initForegroundProcessSync(): Promise<UnlistenFn> {
  if (!isInShell()) return () => {};
  const { setForegroundProcess } = useForegroundProcessStore.getState();
  try {
    const all = await invoke<Record<string, string | null>>("pty_get_all_foreground_processes");
    useForegroundProcessStore.setState((state) => ({ foregroundProcesses: { ...state.foregroundProcesses, ...all } }));
  } catch {
    // The notices fill the map as sessions change.
  }
  return listen<ForegroundChange>(PTY_FOREGROUND_CHANGED, (e) =>
    setForegroundProcess(e.payload.sessionId, e.payload.processName ?? null),
  );
}

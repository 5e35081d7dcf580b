import { isInShell } from "./env";
import { findBridge } from "./shell/bridge";
import { invoke } from "./shell/core";

// How every store calls a native command: skipped outside the shell; a
// rejection is written to the console as the failed step's text and the
// error, then swallowed, so the page goes on with its in-memory state.

export type CommandOutcome<T> = { ok: true; value: T } | { ok: false };

export function logFailure(step: string, error: unknown): void {
  console.error(step, error);
}

/** This window's label ("main" outside the shell, where nothing uses it). */
export function ownLabel(): string {
  return findBridge()?.label ?? "main";
}

/** Calls the command when in the shell; ok is false when skipped or failed. */
export async function tryCommand<T>(
  failureText: string,
  cmd: string,
  args?: Record<string, unknown>,
): Promise<CommandOutcome<T>> {
  if (!isInShell()) return { ok: false };
  try {
    return { ok: true, value: await invoke<T>(cmd, args) };
  } catch (error) {
    logFailure(failureText, error);
    return { ok: false };
  }
}

/** As tryCommand for callers that need only the completion. */
export async function runCommand(
  failureText: string,
  cmd: string,
  args?: Record<string, unknown>,
): Promise<void> {
  await tryCommand(failureText, cmd, args);
}

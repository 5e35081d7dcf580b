import { NOT_IN_SHELL, findBridge } from "./bridge";
import type { PluginAnswer, PluginArgs, PluginCommand } from "./protocol";

/**
 * Calls a native command. Resolves with its JSON result (null for none);
 * rejects with its error text. Outside the shell it rejects at once.
 */
export function invoke<T = unknown>(cmd: string, args?: Record<string, unknown>): Promise<T> {
  const bridge = findBridge();
  if (!bridge) return Promise.reject(NOT_IN_SHELL);
  return bridge.invoke(cmd, args) as Promise<T>;
}

type ArgsOf<C extends PluginCommand> =
  PluginArgs<C> extends Record<string, never> ? [] : [args: PluginArgs<C>];

/** Calls a plugin command with the argument shape the protocol gives it. */
export function invokePlugin<C extends PluginCommand>(
  cmd: C,
  ...args: ArgsOf<C>
): Promise<PluginAnswer<C>> {
  return invoke<PluginAnswer<C>>(cmd, args[0] as Record<string, unknown> | undefined);
}

/** URL through which the page loads the file at an absolute path. */
export function convertFileSrc(path: string): string {
  const bridge = findBridge();
  return bridge ? bridge.convertFileSrc(path) : "asset://localhost/" + encodeURIComponent(path);
}

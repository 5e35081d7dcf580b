import { afterEach, beforeEach, vi } from "vitest";
import type { ShellBridge, ShellHandler } from "../lib/shell/bridge";

// A stand-in for the native shell's page bridge: records every call in order,
// answers commands through handlers (null when none is set), and delivers
// events to the page's listeners the way the real bridge does (emit reaches
// the sender too; emitTo only the named window).

export interface FakeCall {
  cmd: string;
  args: any;
}

type Handler = (args: any) => unknown;

export interface FakeShell {
  readonly label: string;
  readonly calls: FakeCall[];
  /** Answers a command; throw a string from the handler to reject with it. */
  handle(cmd: string, handler: Handler): void;
  /** Delivers an event to this page, as from the native side or another window. */
  deliver(event: string, payload: unknown, windowLabel?: string): void;
  /** Names of the calls in order; emits appear as "emit:<event>". */
  sequence(): string[];
  argsOf(cmd: string): any[];
  emitted(event: string): any[];
  listenerCount(event: string): number;
  uninstall(): void;
}

export function installFakeShell(label = "main"): FakeShell {
  const calls: FakeCall[] = [];
  const handlers = new Map<string, Handler>();
  const listeners = new Map<string, ShellHandler[]>();

  const deliver = (event: string, payload: unknown, windowLabel?: string) => {
    for (const handler of [...(listeners.get(event) ?? [])]) {
      handler({ event, payload, ...(windowLabel !== undefined ? { windowLabel } : {}) });
    }
  };

  const invoke = async (cmd: string, args?: Record<string, unknown>): Promise<unknown> => {
    // The real bridge sends JSON: undefined keys vanish and nothing is shared.
    const sent = args == null ? {} : JSON.parse(JSON.stringify(args));
    calls.push({ cmd, args: sent });
    await Promise.resolve();
    if (cmd === "plugin:event|emit") {
      queueMicrotask(() => deliver(sent.event, sent.payload));
      return null;
    }
    if (cmd === "plugin:event|emit_to") {
      if (sent.target === label) queueMicrotask(() => deliver(sent.event, sent.payload, label));
      return null;
    }
    const handler = handlers.get(cmd);
    const answer = handler ? await handler(sent) : null;
    return answer === undefined ? null : JSON.parse(JSON.stringify(answer));
  };

  const bridge: ShellBridge = {
    label,
    invoke,
    async listen(event, handler) {
      listeners.set(event, [...(listeners.get(event) ?? []), handler]);
      return () => {
        listeners.set(event, (listeners.get(event) ?? []).filter((h) => h !== handler));
      };
    },
    unlisten(event, handler) {
      listeners.set(event, (listeners.get(event) ?? []).filter((h) => h !== handler));
    },
    emit: (event, payload) => invoke("plugin:event|emit", { event, payload: payload ?? null }),
    emitTo: (target, event, payload) => invoke("plugin:event|emit_to", { target, event, payload: payload ?? null }),
    convertFileSrc: (path) => "asset://localhost/" + encodeURIComponent(path),
  };
  window.__SHELL__ = bridge;

  return {
    label,
    calls,
    handle: (cmd, handler) => void handlers.set(cmd, handler),
    deliver,
    sequence: () => calls.map((c) => (c.cmd === "plugin:event|emit" ? `emit:${c.args.event}` : c.cmd)),
    argsOf: (cmd) => calls.filter((c) => c.cmd === cmd).map((c) => c.args),
    emitted: (event) => calls.filter((c) => c.cmd === "plugin:event|emit" && c.args.event === event).map((c) => c.args.payload),
    listenerCount: (event) => listeners.get(event)?.length ?? 0,
    uninstall: () => {
      delete window.__SHELL__;
    },
  };
}

/** Lets every pending promise chain of the page run to its end. */
export async function settle(): Promise<void> {
  const turns = async () => {
    for (let i = 0; i < 3; i++) {
      if (vi.isFakeTimers()) await vi.advanceTimersByTimeAsync(0);
      else await new Promise((resolve) => setTimeout(resolve, 0));
    }
  };
  await turns();
  // Views loaded on demand: their modules arrive, then they render.
  await vi.dynamicImportSettled();
  await turns();
}

/**
 * A fake shell installed around every test of the calling suite, with
 * console.error silenced and recorded: read `shell` and `errors` inside tests.
 */
export function useFakeShell(label = "main") {
  const fixture = {} as { shell: FakeShell; errors: ReturnType<typeof vi.spyOn> };
  beforeEach(() => {
    fixture.shell = installFakeShell(label);
    fixture.errors = vi.spyOn(console, "error").mockImplementation(() => {});
  });
  afterEach(() => {
    fixture.shell.uninstall();
    fixture.errors.mockRestore();
  });
  return fixture;
}

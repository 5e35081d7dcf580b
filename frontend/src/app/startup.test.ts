import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell, settle, type FakeShell } from "../test/fakeShell";

let shell: FakeShell;
let startup: typeof import("./startup");
let phase: () => string;

beforeEach(async () => {
  vi.resetModules();
  shell = installFakeShell("main");
  startup = await import("./startup");
  const { useStartupStore } = await import("../stores/startupStore");
  phase = () => useStartupStore.getState().phase;
});
afterEach(() => shell.uninstall());

/** A step that logs when it starts and ends only when released. */
function heldStep(log: string[], name: string) {
  let release = () => {};
  const step = () => {
    log.push(`start ${name}`);
    return new Promise<void>((resolve) => (release = resolve)).then(() => void log.push(`end ${name}`));
  };
  return { step, release: () => release() };
}

describe("start-up", () => {
  it("runs the stores' load beside the early steps, the late steps after both, and ends ready after all", async () => {
    const log: string[] = [];
    shell.handle("list_projects", () => {
      log.push("list_projects");
      return [];
    });
    const early = heldStep(log, "early");
    const late = heldStep(log, "late");
    const run = startup.createStartup({ dedicated: false, notes: false });
    run.add("afterStores", late.step);
    run.add("withStores", early.step);
    const done = run.run();
    await settle();
    expect([...log].sort()).toEqual(["list_projects", "start early"]);
    early.release();
    await settle();
    expect(log.slice(2)).toEqual(["end early", "start late"]);
    expect(phase()).toBe("loading");
    late.release();
    await done;
    expect(phase()).toBe("ready");
    expect(shell.sequence()).toContain("get_workspaces");
  });

  it("a failing step ends the start-up as failed, with its error logged; a project window reads no saved tabs", async () => {
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    const run = startup.createStartup({ dedicated: true, notes: false });
    const failure = new Error("no themes");
    run.add("withStores", () => Promise.reject(failure));
    await run.run();
    expect(phase()).toBe("failed");
    expect(errors).toHaveBeenCalledWith("Start-up failed:", failure);
    expect(shell.sequence()).not.toContain("get_workspaces");
    errors.mockRestore();
  });
});

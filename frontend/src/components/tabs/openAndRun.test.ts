import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { settle, useFakeShell } from "../../test/fakeShell";
import { useWorkspaceStore } from "../../stores/workspaceStore";
import { openAndRun } from "./openAndRun";

describe("openAndRun", () => {
  const fx = useFakeShell("project-abcd1234-1");
  let warn: ReturnType<typeof vi.spyOn>;
  beforeEach(() => {
    vi.useFakeTimers();
    warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    useWorkspaceStore.setState({ workspaces: [], activeWorkspaceId: null });
  });
  afterEach(() => {
    warn.mockRestore();
    vi.useRealTimers();
  });

  const command = { projectId: "p1", paneId: "pane-1", command: "npm test" };

  it("runs the command once the pane's session exists, checking every 200 ms", async () => {
    let checks = 0;
    fx.shell.handle("pty_session_exists", ({ sessionId }) => {
      expect(sessionId).toBe("p1-pane-1");
      checks++;
      if (checks === 1) throw "PTY manager not initialized";
      return checks >= 3;
    });
    const done = openAndRun(command);
    await settle();
    expect(useWorkspaceStore.getState().workspaces.map((t) => t.projectId)).toEqual(["p1"]);
    await vi.advanceTimersByTimeAsync(400);
    expect(fx.shell.argsOf("run_in_pane")).toEqual([]);
    await vi.advanceTimersByTimeAsync(200);
    await done;
    expect(checks).toBe(3);
    expect(fx.shell.argsOf("run_in_pane")).toEqual([command]);
    expect(warn).not.toHaveBeenCalled();
  });

  it("gives up after 5000 ms with the warning and runs nothing", async () => {
    fx.shell.handle("pty_session_exists", () => false);
    let finished = false;
    void openAndRun(command).then(() => (finished = true));
    await vi.advanceTimersByTimeAsync(4800);
    expect(finished).toBe(false);
    await vi.advanceTimersByTimeAsync(200);
    await settle();
    expect(finished).toBe(true);
    expect(warn).toHaveBeenCalledWith("open-and-run: PTY session did not become ready in time");
    expect(fx.shell.argsOf("pty_session_exists")).toHaveLength(25);
    expect(fx.shell.argsOf("run_in_pane")).toEqual([]);
    await vi.advanceTimersByTimeAsync(2000);
    expect(fx.shell.argsOf("pty_session_exists")).toHaveLength(25);
  });
});

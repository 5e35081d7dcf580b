import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useAgentExecutionStore, type ExecutionState } from "./agentExecutionStore";

const store = () => useAgentExecutionStore.getState();
const stateOf = (noteId: string) => store().executions[noteId]?.state;

beforeEach(() => {
  vi.useFakeTimers();
  for (const id of Object.keys(store().executions)) store().clearExecution(id);
});
afterEach(() => vi.useRealTimers());

type Step = ["send", string, string] | ["output", string] | ["foreground", string, string | null] | ["wait", number];

describe("agent executions", () => {
  it.each<[string, Step[], Record<string, ExecutionState>]>([
    ["sent until the first output", [["send", "n1", "s1"], ["wait", 29_999]], { n1: "sent" }],
    ["no answer within 30 s is a timeout", [["send", "n1", "s1"], ["wait", 30_000]], { n1: "timeout" }],
    ["output after a timeout changes nothing", [["send", "n1", "s1"], ["wait", 30_000], ["output", "s1"], ["wait", 5_000]], { n1: "timeout" }],
    ["output makes it processing", [["send", "n1", "s1"], ["output", "s1"], ["wait", 1_999]], { n1: "processing" }],
    ["quiet for the idle time makes it done", [["send", "n1", "s1"], ["output", "s1"], ["wait", 2_000]], { n1: "done" }],
    [
      "each output restarts the quiet time",
      [["send", "n1", "s1"], ["output", "s1"], ["wait", 1_500], ["output", "s1"], ["wait", 1_500]],
      { n1: "processing" },
    ],
    ["processing beyond 30 s is no timeout", [["send", "n1", "s1"], ["output", "s1"], ["wait", 1_000], ["output", "s1"], ["wait", 29_500]], { n1: "done" }],
    ["the shell in the foreground ends it at once", [["send", "n1", "s1"], ["output", "s1"], ["foreground", "s1", null]], { n1: "done" }],
    ["another agent ends it", [["send", "n1", "s1"], ["output", "s1"], ["foreground", "s1", "aider"]], { n1: "done" }],
    ["the same agent changes nothing", [["send", "n1", "s1"], ["output", "s1"], ["foreground", "s1", "claude"]], { n1: "processing" }],
    ["a foreground change before output changes nothing", [["send", "n1", "s1"], ["foreground", "s1", null]], { n1: "sent" }],
    [
      "output moves only the first record of a session",
      [["send", "n1", "s1"], ["send", "n2", "s1"], ["output", "s1"]],
      { n1: "processing", n2: "sent" },
    ],
    ["another session's output is not ours", [["send", "n1", "s1"], ["output", "s2"]], { n1: "sent" }],
  ])("%s", async (_what, steps, expected) => {
    for (const step of steps) {
      if (step[0] === "send") store().startExecution(step[1], step[2], "Claude");
      else if (step[0] === "output") store().onOutputActivity(step[1]);
      else if (step[0] === "foreground") store().onForegroundChange(step[1], step[2]);
      else await vi.advanceTimersByTimeAsync(step[1]);
    }
    for (const [noteId, state] of Object.entries(expected)) expect(stateOf(noteId), noteId).toBe(state);
  });

  it("a new send replaces a finished record and its timers; clearing removes it", async () => {
    store().startExecution("n1", "s1", "Claude");
    await vi.advanceTimersByTimeAsync(20_000);
    store().startExecution("n1", "s1", "Claude");
    await vi.advanceTimersByTimeAsync(15_000);
    expect(stateOf("n1")).toBe("sent");
    store().clearExecution("n1");
    await vi.advanceTimersByTimeAsync(30_000);
    expect(store().executions).toEqual({});
  });
});

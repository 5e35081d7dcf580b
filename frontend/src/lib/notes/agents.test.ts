import { describe, expect, it } from "vitest";
import { agentNameForCommand, agentNameForProcess, agentPanes, parseSessionId } from "./agents";

const PANE = "0f8fad5b-d9cb-469f-a165-70867728950e";

describe("agent names", () => {
  it.each([
    [agentNameForProcess("claude"), "Claude"],
    [agentNameForProcess("Q"), "Amazon Q"],
    [agentNameForProcess("cursor-agent"), "Cursor"],
    [agentNameForProcess("zsh"), null],
    [agentNameForProcess("constructor"), null],
    [agentNameForProcess(null), null],
    [agentNameForCommand("claude --resume"), "Claude"],
    [agentNameForCommand("CODEX\texec"), "Codex"],
    [agentNameForCommand(" claude"), null],
    [agentNameForCommand("npm run dev"), null],
  ])("%#: %s", (actual, expected) => {
    expect(actual).toBe(expected);
  });
});

describe("session ids", () => {
  it.each([
    [`proj-1-${PANE}`, { projectId: "proj-1", paneId: PANE }],
    [`x-${PANE}`, { projectId: "x", paneId: PANE }],
    [`-${PANE}`, null],
    [`proj-1-short-pane`, null],
    [`proj1${PANE}x`, null],
  ])("%s", (id, expected) => {
    expect(parseSessionId(id)).toEqual(expected);
  });
});

describe("agent panes", () => {
  const panes = [
    { paneId: "a", label: "Shell" },
    { paneId: "b", command: "claude --model x" },
    { paneId: "c", command: "codex", label: "Review" },
    { paneId: "d", command: "vim" },
  ];
  it("names panes by their foreground process, else by their command, in pane order", () => {
    const foreground = { "t-a": "gemini", "t-b": null, "t-c": "codex", "t-d": "vim" };
    expect(agentPanes("t", panes, foreground, new Set(["t-c"]))).toEqual([
      { paneId: "a", paneLabel: "Shell", agentName: "Gemini", running: true, busy: false },
      { paneId: "b", paneLabel: "b", agentName: "Claude", running: false, busy: false },
      { paneId: "c", paneLabel: "Review", agentName: "Codex", running: true, busy: true },
    ]);
  });
  it("a configured agent whose session has not started is not running", () => {
    expect(agentPanes("t", panes, {}, new Set())).toMatchObject([
      { paneId: "b", agentName: "Claude", running: false },
      { paneId: "c", agentName: "Codex", running: false },
    ]);
  });
});

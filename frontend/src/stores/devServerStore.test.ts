import { beforeEach, describe, expect, it } from "vitest";
import { useDevServerStore } from "./devServerStore";

const PANE = "0f0e0d0c-0b0a-4908-8706-050403020100";
const session = (tabKey: string) => `${tabKey}-${PANE}`;
const store = () => useDevServerStore.getState();
const seen = () => store().urls.map((u) => [u.url, u.projectId, u.isActive]);

describe("detected servers", () => {
  beforeEach(() => useDevServerStore.setState({ urls: [] }));

  it("records once per session, goes inactive on a stop message and stays so", () => {
    store().parseOutput(session("p1"), "  Local:   http://localhost:5173/\n");
    store().parseOutput(session("p1"), "  Local:   http://localhost:5173/\n");
    expect(seen()).toEqual([["http://localhost:5173", "p1", true]]);
    expect(store().isServerActive("p1", "localhost", 5173)).toBe(true);
    store().parseOutput(session("p1"), "^C SIGINT");
    store().parseOutput(session("p1"), "  Local:   http://localhost:5173/\n");
    expect(seen()).toEqual([["http://localhost:5173", "p1", false]]);
    expect(store().isServerActive("p1", "localhost", 5173)).toBe(false);
  });

  it("keeps sessions apart and files a worktree tab's servers under the worktree", () => {
    store().parseOutput(session("p1"), "localhost:3000");
    store().parseOutput(session("wt-9"), "localhost:3000");
    expect(store().getUrlsForProject("p1")).toHaveLength(1);
    expect(store().getUrlsForProject("wt-9")).toHaveLength(1);
    store().markSessionInactive(session("p1"));
    expect(seen()).toEqual([
      ["http://localhost:3000", "p1", false],
      ["http://localhost:3000", "wt-9", true],
    ]);
    store().deleteUrl("http://localhost:3000", "p1");
    store().clearSessionUrls(session("wt-9"));
    expect(seen()).toEqual([]);
  });
});

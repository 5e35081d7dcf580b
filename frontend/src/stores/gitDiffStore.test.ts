import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { settle, useFakeShell } from "../test/fakeShell";
import { useGitDiffStore, type GitDiffStat, type GitFileDiff } from "./gitDiffStore";

const fx = useFakeShell();
const store = () => useGitDiffStore.getState();
const initial = useGitDiffStore.getState();

const stat = (insertions: number, paths = ["a.ts"]): GitDiffStat => ({
  is_git_repo: true,
  branch: "main",
  files_changed: paths.length,
  insertions,
  deletions: 0,
  files: paths.map((path) => ({ path, insertions, deletions: 0, status: "modified" })),
});
const diff = (path: string): GitFileDiff => ({ path, old_content: "a", new_content: "b", diff_text: "", status: "modified", language: "typescript" });

let hidden = false;
beforeEach(() => {
  hidden = false;
  vi.spyOn(document, "hidden", "get").mockImplementation(() => hidden);
  useGitDiffStore.setState({ ...initial, stats: {} });
  fx.shell.handle("git_diff_stat", () => stat(1));
});
afterEach(() => {
  store().stopWatching();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("refresh after terminal output", () => {
  beforeEach(() => vi.useFakeTimers());

  /** Seconds (from the first output) at which the statistics were asked for. */
  async function refreshTimes(outputSeconds: number, totalSeconds: number): Promise<number[]> {
    store().startWatching(() => [{ id: "p", rootPath: "/r" }]);
    await settle();
    const times: number[] = [];
    const start = Date.now();
    fx.shell.handle("git_diff_stat", () => {
      times.push((Date.now() - start) / 1000);
      return stat(1);
    });
    let elapsed = 0;
    for (; elapsed < totalSeconds * 1000; elapsed += 500) {
      if (elapsed < outputSeconds * 1000 && elapsed % 1000 === 0) store().onPtyOutput();
      await vi.advanceTimersByTimeAsync(500);
    }
    return times;
  }

  it("refreshes 10 s after the output stops", async () => {
    expect(await refreshTimes(3, 30)).toEqual([12]);
  });

  it("refreshes within 30 to 40 s under endless output, then 10 s after it stops", async () => {
    const times = await refreshTimes(120, 150);
    expect(times.length).toBeGreaterThanOrEqual(3);
    expect(times[0]).toBeGreaterThanOrEqual(30);
    expect(times[0]).toBeLessThanOrEqual(40);
    for (let i = 1; i < times.length - 1; i++) expect(times[i] - times[i - 1]).toBeLessThanOrEqual(40);
    expect(times.at(-1)).toBe(129);
  });

  it("schedules nothing while the page is hidden, nor without watching", async () => {
    hidden = true;
    expect(await refreshTimes(5, 30)).toEqual([]);
    hidden = false;
    store().stopWatching();
    store().onPtyOutput();
    await vi.advanceTimersByTimeAsync(20_000);
    expect(fx.shell.argsOf("git_diff_stat")).toHaveLength(1);
  });
});

describe("watching", () => {
  it("asks git once per folder and gives its answer to every project there", async () => {
    fx.shell.handle("git_diff_stat", ({ rootPath }) => stat(rootPath === "/shared" ? 2 : 5));
    store().startWatching(() => [
      { id: "a", rootPath: "/shared" },
      { id: "b", rootPath: "/own" },
      { id: "c", rootPath: "/shared" },
      { id: "a", rootPath: "/shared" },
    ]);
    await settle();
    expect(fx.shell.argsOf("git_diff_stat").map((a) => a.rootPath).sort()).toEqual(["/own", "/shared"]);
    expect(Object.fromEntries(Object.entries(store().stats).map(([id, s]) => [id, s.insertions]))).toEqual({ a: 2, b: 5, c: 2 });
  });
});

describe("the overlay's diffs", () => {
  it("marks the diffs stale only when its own project's totals change", async () => {
    fx.shell.handle("git_diff_all_files", ({ filePaths }) => filePaths.map(diff));
    store().openOverlay("p", "/r");
    await settle();
    await store().preloadDiffs("/r", store().stats.p.files);
    await store().fetchStat("p", "/r");
    await store().fetchStat("other", "/o");
    expect(store().staleDiffs).toBe(false);
    fx.shell.handle("git_diff_stat", () => stat(2, ["a.ts", "b.ts"]));
    await store().fetchStat("other", "/o");
    expect(store().staleDiffs).toBe(false);
    await store().fetchStat("p", "/r");
    expect(store().staleDiffs).toBe(true);
    await store().selectFile("a.ts");
    await store().refreshDiffs();
    expect(store().staleDiffs).toBe(false);
    expect(Object.keys(store().diffCache)).toEqual(["a.ts", "b.ts"]);
    expect(store().fileDiff?.path).toBe("a.ts");
  });

  it("shows a file's diff only while it is still selected, and drops a preload for another folder", async () => {
    let answer: (d: GitFileDiff) => void = () => {};
    fx.shell.handle("git_diff_file", ({ filePath }) => new Promise<GitFileDiff>((resolve) => (answer = () => resolve(diff(filePath)))));
    store().openOverlay("p", "/r");
    const first = store().selectFile("a.ts");
    await settle();
    const late = answer;
    const second = store().selectFile("b.ts");
    await settle();
    late(diff("a.ts"));
    await first;
    expect(store()).toMatchObject({ selectedFilePath: "b.ts", fileDiff: null, fileDiffLoading: true });
    fx.shell.handle("git_diff_all_files", ({ filePaths }) => filePaths.map(diff));
    await store().preloadDiffs("/r", [{ path: "b.ts", insertions: 1, deletions: 0, status: "modified" }]);
    expect(store()).toMatchObject({ selectedFilePath: "b.ts", fileDiff: diff("b.ts"), fileDiffLoading: false });
    store().openOverlay("q", "/q");
    await store().preloadDiffs("/r", [{ path: "b.ts", insertions: 1, deletions: 0, status: "modified" }]);
    expect(store().diffCache).toEqual({});
    answer(diff("b.ts"));
    await second;
  });
});

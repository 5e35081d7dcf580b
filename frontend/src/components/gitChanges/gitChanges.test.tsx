import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useGitDiffStore, type GitDiffStat, type GitFileDiff } from "../../stores/gitDiffStore";
import { useSettingsStore } from "../../stores/settingsStore";
import { settle, useFakeShell } from "../../test/fakeShell";
import { GitDiffOverlay } from "./GitDiffOverlay";
import { GitStatusIndicator } from "./GitStatusIndicator";

const created: { original: string; modified: string; language: string }[] = [];
vi.mock("./monacoDiff", () => ({
  DIFF_THEME: "app-diff",
  defineDiffTheme: () => {},
  monaco: {
    editor: {
      createModel: (text: string, language: string) => ({ text, language, dispose() {} }),
      createDiffEditor: () => ({
        setModel: (m: { original: { text: string; language: string }; modified: { text: string } }) =>
          void created.push({ original: m.original.text, modified: m.modified.text, language: m.original.language }),
        updateOptions() {},
        dispose() {},
      }),
    },
  },
}));

const fx = useFakeShell();
const initial = useGitDiffStore.getState();
const stat = (files: [string, number, number, string][]): GitDiffStat => ({
  is_git_repo: true,
  branch: "main",
  files_changed: files.length,
  insertions: files.reduce((n, f) => n + f[1], 0),
  deletions: files.reduce((n, f) => n + f[2], 0),
  files: files.map(([path, insertions, deletions, status]) => ({ path, insertions, deletions, status })),
});
const diff = (path: string): GitFileDiff => ({ path, old_content: `old ${path}`, new_content: `new ${path}`, diff_text: "", status: "modified", language: "vue" });

beforeEach(() => {
  created.length = 0;
  globalThis.ResizeObserver ??= class {
    observe() {}
    disconnect() {}
    unobserve() {}
  } as unknown as typeof ResizeObserver;
  useGitDiffStore.setState({ ...initial, stats: {} });
  fx.shell.handle("git_diff_stat", () => stat([]));
});
afterEach(() => {
  cleanup();
  useGitDiffStore.setState(initial);
});

describe("GitDiffOverlay", () => {
  const files: [string, number, number, string][] = [
    ["src/components/app/view.ts", 3, 1, "modified"],
    ["new file ä.md", 2, 0, "untracked"],
    ["gone.txt", 0, 4, "deleted"],
  ];

  beforeEach(() => {
    fx.shell.handle("git_diff_stat", () => stat(files));
    fx.shell.handle("git_diff_all_files", ({ filePaths }) => filePaths.map(diff));
    fx.shell.handle("git_diff_file", ({ filePath }) => diff(filePath));
  });

  async function open() {
    useGitDiffStore.getState().openOverlay("p", "/r");
    render(<GitDiffOverlay />);
    await act(settle);
  }
  const selected = () => useGitDiffStore.getState().selectedFilePath;
  const press = async (key: string) => {
    fireEvent.keyDown(window, { key });
    await act(settle);
  };

  it("lists the files with badges, short names and counts, and shows the first one's diff from one preload", async () => {
    await open();
    expect(screen.getByText("3 files ·", { exact: false })).toBeInTheDocument();
    const items = screen.getAllByRole("button").filter((b) => b.classList.contains("git-diff-file-item"));
    expect(items.map((b) => b.textContent)).toEqual(["Mapp/view.ts+3-1", "Anew file ä.md+2", "Dgone.txt-4"]);
    expect(items[0]).toHaveClass("selected");
    expect(items[0]).toHaveAttribute("title", "src/components/app/view.ts");
    expect(fx.shell.argsOf("git_diff_all_files")).toEqual([{ rootPath: "/r", filePaths: files.map((f) => f[0]) }]);
    expect(fx.shell.argsOf("git_diff_file").length).toBeLessThanOrEqual(1);
    expect(created.at(-1)).toEqual({ original: "old src/components/app/view.ts", modified: "new src/components/app/view.ts", language: "html" });
  });

  it("moves through the files by keys, staying at the ends, and closes on Escape", async () => {
    await open();
    await press("ArrowUp");
    await press("k");
    expect(selected()).toBe(files[0][0]);
    await press("j");
    await press("ArrowDown");
    await press("ArrowDown");
    expect(selected()).toBe(files[2][0]);
    expect(fx.shell.argsOf("git_diff_all_files")).toHaveLength(1);
    await press("Escape");
    expect(useGitDiffStore.getState().overlayProjectId).toBeNull();
  });

  it("says so when a file has no text on either side", async () => {
    const empty = (p: string) => ({ ...diff(p), old_content: "", new_content: "" });
    fx.shell.handle("git_diff_all_files", ({ filePaths }) => filePaths.map(empty));
    fx.shell.handle("git_diff_file", ({ filePath }) => empty(filePath));
    await open();
    expect(screen.getByText("No changes")).toBeInTheDocument();
  });
});

describe("GitStatusIndicator", () => {
  it.each([
    ["lines", [["a", 5, 0, "modified"]], "+5/-0", "1 file changed"],
    ["lines", [["a", 1, 0, "modified"], ["b", 1, 0, "modified"], ["c", 1, 0, "modified"], ["d", 1, 0, "modified"], ["e", 1, 0, "modified"]], "+5/-0", "5 files changed"],
    ["all", [["a", 2, 1, "modified"]], "+2/-1/1", null],
    ["dot-count", [["a", 2, 1, "modified"]], "1", "+2 / -1"],
    ["dot", [["a", 2, 1, "modified"]], "", "+2 / -1 / 1 files"],
  ] as const)("in mode %s", async (mode, files, shown, tooltip) => {
    useSettingsStore.setState({ gitIndicatorMode: mode });
    useGitDiffStore.setState({ stats: { p: stat(files.map((f) => [...f])) } });
    render(<GitStatusIndicator projectId="p" rootPath="/r" />);
    const indicator = document.querySelector(".git-diff-indicator")!;
    expect(indicator.textContent).toBe(shown);
    fireEvent.mouseEnter(indicator);
    expect(screen.getByText("Uncommitted changes on main")).toBeInTheDocument();
    expect(document.querySelector(".git-diff-tooltip-stat")?.textContent ?? null).toBe(tooltip);
    fireEvent.click(indicator);
    expect(useGitDiffStore.getState().overlayProjectId).toBe("p");
  });

  it.each([
    ["no statistics", undefined, "all"],
    ["not a repository", { ...stat([]), is_git_repo: false }, "all"],
    ["no changes", stat([]), "all"],
    ["mode none", stat([["a", 1, 0, "modified"]]), "none"],
  ] as const)("is hidden with %s", (_, projectStat, mode) => {
    useSettingsStore.setState({ gitIndicatorMode: mode });
    useGitDiffStore.setState({ stats: projectStat ? { p: projectStat } : {} });
    render(<GitStatusIndicator projectId="p" rootPath="/r" />);
    expect(document.querySelector(".git-diff-indicator")).toBeNull();
  });

  it("draws the insertions' share of the dot", () => {
    useSettingsStore.setState({ gitIndicatorMode: "dot" });
    useGitDiffStore.setState({ stats: { p: stat([["a", 1, 3, "modified"]]) } });
    render(<GitStatusIndicator projectId="p" rootPath="/r" />);
    expect((document.querySelector(".git-diff-dot") as HTMLElement).style.background).toContain("25%");
  });
});

import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { useProjectStore } from "../../stores/projectStore";
import { useWorkspaceStore } from "../../stores/workspaceStore";
import { useWorktreeStore, type GitWorktreeInfo, type WorktreeConfig } from "../../stores/worktreeStore";
import { settle, useFakeShell } from "../../test/fakeShell";
import { tabRecord } from "../../test/records";
import { WorktreesSection } from "./WorktreesSection";

const fx = useFakeShell();
const initial = useWorktreeStore.getState();
const feat: GitWorktreeInfo = { branchName: "feat", path: "/src/.worktrees/feat", head: "a", isBare: false, isDetached: false, isRebasing: false };
let table: WorktreeConfig[];

beforeEach(() => {
  table = [];
  useWorktreeStore.setState({ ...initial, worktrees: {}, detachedStates: {}, watchedProjects: new Set() });
  useProjectStore.setState({
    projects: [{ id: "p", name: "P", rootPath: "/src/p", layout: { root: { type: "pane", id: "a" } }, createdAt: "", updatedAt: "" }],
  });
  useWorkspaceStore.setState({ workspaces: [], activeWorkspaceId: null });
  fx.shell.handle("git_worktree_list", () => [feat]);
  fx.shell.handle("list_worktrees", () => table);
  fx.shell.handle("save_worktree", ({ config }) => void (table = [...table.filter((r) => r.id !== config.id), config]));
  fx.shell.handle("git_list_branches", () => ["main", "feat"]);
  fx.shell.handle("git_current_branch", () => "main");
  fx.shell.handle("registry_get_global_tab_order", () => []);
});
afterEach(() => {
  cleanup();
  useWorktreeStore.setState(initial);
});

async function mount() {
  render(<WorktreesSection projectId="p" rootPath="/src/p" />);
  await act(settle);
}

async function openForm() {
  fireEvent.click(screen.getByTitle("Create new worktree"));
  await act(settle);
  return screen.getByPlaceholderText("branch-name");
}

describe("WorktreesSection", () => {
  it("shows git's worktrees with their count", async () => {
    await mount();
    expect(screen.getByText("Worktrees (1)")).toBeInTheDocument();
    expect(screen.getByText("feat").closest(".worktree-item")).toHaveAttribute("title", "/src/.worktrees/feat");
  });

  it.each([
    ["", "Branch name required"],
    ["two words", "Invalid branch name"],
    ["a..b", "Invalid branch name"],
  ])("refuses the name %j with %j before asking git", async (name, text) => {
    await mount();
    const input = await openForm();
    fireEvent.change(input, { target: { value: name } });
    fireEvent.keyDown(input, { key: "Enter" });
    await act(settle);
    expect(screen.getByText(text)).toBeInTheDocument();
    expect(input).toHaveClass("error");
    expect(fx.shell.argsOf("git_worktree_add")).toEqual([]);
  });

  it("creates from the chosen start point and shows git's refusal in its own words", async () => {
    fx.shell.handle("git_worktree_add", () => {
      throw "git worktree add failed: fatal: invalid reference: main\n";
    });
    await mount();
    const input = await openForm();
    expect(screen.getByRole("button", { name: "main" })).toBeInTheDocument();
    fireEvent.change(input, { target: { value: " feat/x " } });
    fireEvent.keyDown(input, { key: "Enter" });
    await act(settle);
    expect(fx.shell.argsOf("git_worktree_add")).toEqual([{ rootPath: "/src/p", branchName: "feat/x", startPoint: "main" }]);
    expect(screen.getByText("git worktree add failed: fatal: invalid reference: main")).toBeInTheDocument();
  });

  it("keeps a worktree, its record and its tab when git refuses to remove it, and shows why", async () => {
    fx.shell.handle("git_is_branch_merged", () => false);
    fx.shell.handle("git_worktree_remove", () => {
      throw "git worktree remove failed: fatal: cannot remove a locked working tree;\n";
    });
    fx.shell.handle("check_path", () => ({ exists: true, is_directory: true }));
    await mount();
    const id = useWorktreeStore.getState().getWorktreesForProject("p")[0].id;
    useWorkspaceStore.setState({ workspaces: [tabRecord("t", "p", { worktreeId: id })], activeWorkspaceId: "t" });
    fireEvent.contextMenu(screen.getByText("feat"));
    fireEvent.click(screen.getByText("Delete Worktree"));
    await act(settle);
    fireEvent.click(screen.getByLabelText("Also delete the branch"));
    expect(screen.getByText("This branch contains changes that were never merged.")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Delete" }));
    await act(settle);
    expect(screen.getByText(/cannot remove a locked working tree/)).toBeInTheDocument();
    expect(fx.shell.argsOf("git_branch_delete")).toEqual([]);
    expect(fx.shell.argsOf("delete_worktree")).toEqual([]);
    expect(useWorkspaceStore.getState().workspaces).toHaveLength(1);
    expect(screen.getAllByText("feat").length).toBeGreaterThan(0);
  });

  it("renames the branch from the row", async () => {
    fx.shell.handle("git_worktree_rename", () => null);
    await mount();
    fireEvent.contextMenu(screen.getByText("feat"));
    fireEvent.click(screen.getByText("Rename Branch"));
    const field = screen.getByDisplayValue("feat");
    fireEvent.change(field, { target: { value: "feat-2" } });
    fireEvent.keyDown(field, { key: "Enter" });
    await act(settle);
    expect(fx.shell.argsOf("git_worktree_rename")).toEqual([{ worktreePath: "/src/.worktrees/feat", newBranchName: "feat-2" }]);
    expect(screen.getByText("feat-2")).toBeInTheDocument();
  });
});

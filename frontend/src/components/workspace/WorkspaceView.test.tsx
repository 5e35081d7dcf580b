import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useProjectStore } from "../../stores/projectStore";
import { useWorktreeStore, type WorktreeRef } from "../../stores/worktreeStore";
import type { Workspace } from "../../stores/workspaceStore";
import { FIRST_RELOAD_DELAY, NEXT_RELOAD_DELAY, WorkspaceView } from "./WorkspaceView";
import { worktreeLists } from "../../test/records";

vi.mock("../panes/PaneGrid", () => ({
  PaneGrid: (props: { projectId: string; rootPath: string }) => (
    <div data-testid="grid">{`${props.projectId} in ${props.rootPath}`}</div>
  ),
}));

const project = { id: "p1", name: "One", rootPath: "/src/one", layout: { root: { type: "pane", id: "a" } }, createdAt: "t", updatedAt: "t" } as const;
const worktreeTab: Workspace = { id: "t1", projectId: "p1", worktreeId: "w1", worktreePath: "/src/.worktrees/feat", sessions: [], isActive: true };

const initialWorktrees = useWorktreeStore.getState();
const setRecords = (records: WorktreeRef[]) => useWorktreeStore.setState({ worktrees: worktreeLists(records) });
const loadWorktrees = vi.fn(async () => {});

beforeEach(() => {
  vi.useFakeTimers();
  loadWorktrees.mockClear();
  useProjectStore.setState({ projects: [{ ...project }], groups: [] });
  useWorktreeStore.setState({ worktrees: {}, loadWorktrees });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  useWorktreeStore.setState(initialWorktrees);
});

const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

describe("WorkspaceView", () => {
  it("a deleted project shows its id and a close button, only while active", () => {
    useProjectStore.setState({ projects: [] });
    const { container, rerender } = render(<WorkspaceView workspace={{ ...worktreeTab, worktreeId: undefined }} isActive />);
    expect(screen.getByText("Project not found")).toBeInTheDocument();
    expect(screen.getByText("ID: p1")).toBeInTheDocument();
    expect(container.firstElementChild).toHaveClass("workspace-view", "active");
    rerender(<WorkspaceView workspace={{ ...worktreeTab, worktreeId: undefined }} isActive={false} />);
    expect(container.firstElementChild).toHaveClass("hidden");
    expect(container.firstElementChild).toHaveStyle({ display: "none" });
  });

  it("an unresolved worktree is reloaded after 200 ms, then twice 1000 ms apart, then reported missing", async () => {
    render(<WorkspaceView workspace={worktreeTab} isActive />);
    expect(screen.getByText("Loading worktree...")).toBeInTheDocument();
    await advance(FIRST_RELOAD_DELAY - 1);
    expect(loadWorktrees).toHaveBeenCalledTimes(0);
    await advance(1);
    expect(loadWorktrees).toHaveBeenCalledTimes(1);
    expect(loadWorktrees).toHaveBeenLastCalledWith("p1", "/src/one");
    await advance(NEXT_RELOAD_DELAY - 1);
    expect(loadWorktrees).toHaveBeenCalledTimes(1);
    await advance(1);
    expect(loadWorktrees).toHaveBeenCalledTimes(2);
    expect(screen.getByText("Loading worktree...")).toBeInTheDocument();
    await advance(NEXT_RELOAD_DELAY);
    expect(loadWorktrees).toHaveBeenCalledTimes(3);
    expect(screen.getByText("Worktree not found")).toBeInTheDocument();
    expect(screen.getByText("Worktree ID: w1")).toBeInTheDocument();
    await advance(10 * NEXT_RELOAD_DELAY);
    expect(loadWorktrees).toHaveBeenCalledTimes(3);

    // Retry reloads at once and starts the three attempts over.
    fireEvent.click(screen.getByText("Retry"));
    expect(loadWorktrees).toHaveBeenCalledTimes(4);
    expect(screen.getByText("Loading worktree...")).toBeInTheDocument();
    await advance(0); // the retry's reload ends
    await advance(FIRST_RELOAD_DELAY);
    expect(loadWorktrees).toHaveBeenCalledTimes(5);
  });

  it("a worktree found only by its folder shows its panes in the worktree's folder", async () => {
    setRecords([{ id: "w2", projectId: "p1", path: "/src/.worktrees/feat" }]);
    render(<WorkspaceView workspace={worktreeTab} isActive />);
    expect(screen.getByTestId("grid")).toHaveTextContent("w1 in /src/.worktrees/feat");
  });

  it("a worktree that resolves during the reloads stops them", async () => {
    render(<WorkspaceView workspace={worktreeTab} isActive />);
    await advance(FIRST_RELOAD_DELAY);
    act(() => setRecords([{ id: "w1", projectId: "p1", path: "/src/.worktrees/feat" }]));
    expect(screen.getByTestId("grid")).toHaveTextContent("w1 in /src/.worktrees/feat");
    await advance(5 * NEXT_RELOAD_DELAY);
    expect(loadWorktrees).toHaveBeenCalledTimes(1);
  });
});

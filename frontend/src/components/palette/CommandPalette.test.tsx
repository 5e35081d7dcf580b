import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useWorkspaceStore } from "../../stores/workspaceStore";
import type { ProjectConfig } from "../../types/projects";
import { CommandPalette } from "./CommandPalette";

const project = (id: string, name: string): ProjectConfig => ({
  id,
  name,
  rootPath: `/w/${id}`,
  layout: { root: { type: "pane", id: `${id}-pane` } },
  createdAt: "",
  updatedAt: "",
});

const PROJECTS = [project("a", "Alpha"), project("b", "Beta"), project("c", "Gamma")];

beforeEach(() => useWorkspaceStore.setState({ workspaces: [], activeWorkspaceId: null }));
afterEach(cleanup);

function open(onClose = vi.fn()) {
  render(<CommandPalette isOpen onClose={onClose} projects={PROJECTS} onNewProject={vi.fn()} />);
  return { input: screen.getByPlaceholderText("Search projects or actions..."), onClose };
}
const selectedId = () => document.querySelector(".command-palette-item.selected")?.getAttribute("data-entry-id");

describe("CommandPalette", () => {
  it("draws nothing while closed", () => {
    render(<CommandPalette isOpen={false} onClose={vi.fn()} projects={PROJECTS} onNewProject={vi.fn()} />);
    expect(document.querySelector(".command-palette-overlay")).toBeNull();
  });

  it("returns the selection to the first entry only when the number of matches changes", () => {
    const { input } = open();
    fireEvent.keyDown(input, { key: "ArrowUp" });
    expect(selectedId()).toBe("toggle-presentation");
    fireEvent.change(input, { target: { value: "m" } }); // Gamma and the two view modes
    expect(selectedId()).toBe("open-c");
    fireEvent.keyDown(input, { key: "ArrowDown" });
    fireEvent.change(input, { target: { value: "M" } }); // the same matches
    expect(selectedId()).toBe("toggle-minimal-view");
  });

  it("runs the selected entry on Enter, does nothing with no match, closes on Escape and outside clicks", async () => {
    const openProject = vi.spyOn(useWorkspaceStore.getState(), "openProject").mockResolvedValue();
    useWorkspaceStore.setState({ openProject });
    const { input, onClose } = open();
    fireEvent.change(input, { target: { value: "nothing like it" } });
    expect(screen.getByText("No results found")).toBeTruthy();
    fireEvent.keyDown(input, { key: "Enter" });
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.change(input, { target: { value: "gam" } });
    await act(async () => fireEvent.keyDown(input, { key: "Enter" }));
    expect(openProject).toHaveBeenCalledWith("c");
    expect(onClose).toHaveBeenCalledTimes(1);
    fireEvent.keyDown(input, { key: "Escape" });
    fireEvent.click(document.querySelector(".command-palette-overlay")!);
    fireEvent.click(document.querySelector(".command-palette")!);
    expect(onClose).toHaveBeenCalledTimes(3);
  });
});

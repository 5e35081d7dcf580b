import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { getAllPanes } from "../../lib/layoutTree";
import { installFakeShell, type FakeShell } from "../../test/fakeShell";
import { ProjectForm, type ProjectFormFields } from "./ProjectForm";

let shell: FakeShell;
let submitted: ProjectFormFields[];

const typeFolder = async (path: string) => {
  fireEvent.change(screen.getByPlaceholderText("/path/to/project"), { target: { value: path } });
  await act(() => vi.advanceTimersByTimeAsync(350));
};
const panes = () => screen.getAllByRole("textbox").filter((el) => el.classList.contains("pane-label-input")).map((el) => (el as HTMLInputElement).value);

// A loaded machine renders the first form slowly.
describe("project form", { timeout: 20_000 }, () => {
  beforeEach(() => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    shell = installFakeShell();
    submitted = [];
    render(<ProjectForm onSubmit={(f) => submitted.push(f)} onCancel={() => {}} />);
  });
  afterEach(() => {
    cleanup();
    shell.uninstall();
    vi.useRealTimers();
  });

  it("proposes a node project's dev scripts once per folder and submits them as a horizontal split", async () => {
    shell.handle("check_path", ({ path }) => ({ exists: true, isDirectory: true, projectType: path === "/work/app" ? "node" : null }));
    shell.handle("read_project_hints", () => ({ scripts: ["dev:api", "dev:web"], packageManager: "pnpm" }));
    await typeFolder("/work/app");
    expect(screen.getByText(/detected as/).textContent).toBe("Existing folder — detected as node project");
    expect(panes()).toEqual(["dev:api", "dev:web", "Shell"]);
    expect(screen.getByRole("button", { name: /Horizontal split/ }).className).toContain("active");

    fireEvent.click(screen.getAllByTitle("Remove pane")[2]);
    await typeFolder("/work/ap");
    await typeFolder("/work/app");
    expect(panes()).toEqual(["dev:api", "dev:web"]);
    expect(shell.argsOf("read_project_hints")).toHaveLength(1);

    fireEvent.click(screen.getByRole("button", { name: "Add Project" }));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(submitted).toHaveLength(1);
    expect(submitted[0].name).toBe("app");
    expect(getAllPanes(submitted[0].layout.root).map((p) => [p.label, p.command])).toEqual([
      ["dev:api", "pnpm dev:api"],
      ["dev:web", "pnpm dev:web"],
    ]);
  });

  it("asks before creating a folder outside home and stays open on no", async () => {
    shell.handle("check_path", () => ({ exists: false, isDirectory: false, projectType: null }));
    shell.handle("create_directory", (args) => {
      if (!args.confirmed) throw "CONFIRM_OUTSIDE_HOME";
      return null;
    });
    let answer = false;
    shell.handle("plugin:dialog|ask", () => answer);
    await typeFolder("/opt/new-app");
    expect(screen.getByText("New folder — will be created")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Create & Add Project" }));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(submitted).toEqual([]);
    expect(shell.argsOf("plugin:dialog|ask")[0]).toMatchObject({
      title: "Unusual Location",
      kind: "warning",
      message: "This will create a directory outside your home folder:\n/opt/new-app\n\nContinue?",
    });

    answer = true;
    fireEvent.click(screen.getByRole("button", { name: "Create & Add Project" }));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(shell.argsOf("create_directory").map((a) => a.confirmed)).toEqual([false, false, true]);
    expect(submitted.map((f) => f.rootPath)).toEqual(["/opt/new-app"]);
  });

  it("blocks a path that is not a folder", async () => {
    shell.handle("check_path", () => ({ exists: true, isDirectory: false, projectType: null }));
    await typeFolder("/etc/hosts");
    expect(screen.getByText("Path exists but is not a directory")).toBeTruthy();
    expect((screen.getByRole("button", { name: "Add Project" }) as HTMLButtonElement).disabled).toBe(true);
  });

  it("refuses a working folder beside the root, such as a sibling sharing its prefix", async () => {
    shell.handle("check_path", () => ({ exists: true, isDirectory: true, projectType: null }));
    await typeFolder("/w/app");
    shell.handle("plugin:dialog|open", () => "/w/app-old/src");
    fireEvent.click(screen.getByTitle("Browse folder"));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(shell.argsOf("plugin:dialog|message")[0]).toMatchObject({
      message: "Selected folder must be within the project root directory.",
      title: "Invalid Selection",
      kind: "error",
    });
    expect((screen.getByPlaceholderText("./") as HTMLInputElement).value).toBe("");

    shell.handle("plugin:dialog|open", () => "/w/app/web/");
    fireEvent.click(screen.getByTitle("Browse folder"));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect((screen.getByPlaceholderText("./") as HTMLInputElement).value).toBe("web");
  });
});

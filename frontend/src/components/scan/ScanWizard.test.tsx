import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useProjectStore } from "../../stores/projectStore";
import { installFakeShell, type FakeShell } from "../../test/fakeShell";
import { ScanWizard } from "./ScanWizard";
import type { ScannedEntry } from "./scanRules";

const folder = (path: string, projectType: string | null, children: ScannedEntry[] = []): ScannedEntry => ({
  path,
  name: path.split("/").pop()!,
  projectType,
  markerFile: null,
  children,
  hasProjectDescendants: children.some((c) => c.projectType || c.hasProjectDescendants),
});

// /s: clients/{alpha (node), nested/beta (go)}, tools/gamma (rust), misc
const tree = folder("/s", null, [
  folder("/s/clients", null, [folder("/s/clients/alpha", "node"), folder("/s/clients/nested", null, [folder("/s/clients/nested/beta", "go")])]),
  folder("/s/misc", null),
  folder("/s/tools", null, [folder("/s/tools/gamma", "rust")]),
]);

let shell: FakeShell;
const settle = () => act(() => vi.advanceTimersByTimeAsync(0));

describe("scan wizard", { timeout: 20_000 }, () => {
  beforeEach(() => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    shell = installFakeShell();
    useProjectStore.setState({ projects: [], groups: [] });
  });
  afterEach(() => {
    cleanup();
    shell.uninstall();
    vi.useRealTimers();
  });

  it("scans, marks a group, reviews with smart defaults and adds projects into the innermost group", async () => {
    shell.handle("plugin:dialog|open", () => "/s");
    shell.handle("scan_directory", () => tree);
    shell.handle("read_project_hints", ({ path }) => (path === "/s/clients/alpha" ? { scripts: ["dev"], packageManager: "yarn" } : { scripts: [] }));
    const done = vi.fn();
    render(<ScanWizard skipPick onComplete={done} onCancel={() => {}} onSingleProject={() => {}} />);
    await settle();
    expect(shell.argsOf("scan_directory")).toEqual([{ path: "/s", maxDepth: 4 }]);
    expect(screen.getByText("0 of 3 projects selected")).toBeTruthy();
    expect(screen.getByText("1 more folder...")).toBeTruthy();

    fireEvent.click(screen.getByText("Select all"));
    const clientsRow = document.querySelector('[data-path="/s/clients"]')!;
    fireEvent.click(clientsRow.querySelector('[title="Mark as group"]')!);
    expect(screen.getByText("1 group will be created")).toBeTruthy();
    fireEvent.click(screen.getByText("Review 3 Projects"));
    await settle();
    expect([...document.querySelectorAll(".scan-review-name")].map((e) => e.textContent)).toEqual(["alpha", "beta", "gamma"]);
    const commands = [...document.querySelectorAll<HTMLInputElement>(".pane-command-input")].map((e) => e.value);
    expect(commands).toEqual(["yarn dev", ""]);

    fireEvent.click(screen.getByText("Add 3 Projects"));
    await settle();
    expect(done).toHaveBeenCalledOnce();
    const [clients] = useProjectStore.getState().groups;
    expect(clients.name).toBe("clients");
    const byName = Object.fromEntries(useProjectStore.getState().projects.map((p) => [p.name, p.groupId]));
    expect(byName).toEqual({ alpha: clients.id, beta: clients.id, gamma: undefined });
  });

  it("opens the project form for a folder that is one project, and closes when no folder is chosen", async () => {
    shell.handle("plugin:dialog|open", () => "/p/app");
    shell.handle("scan_directory", () => folder("/p/app", "node"));
    const single = vi.fn();
    render(<ScanWizard skipPick onComplete={() => {}} onCancel={() => {}} onSingleProject={single} />);
    await settle();
    expect(single).toHaveBeenCalledWith({ name: "app", rootPath: "/p/app" });
    cleanup();

    shell.handle("plugin:dialog|open", () => null);
    const cancel = vi.fn();
    render(<ScanWizard skipPick onComplete={() => {}} onCancel={cancel} onSingleProject={() => {}} />);
    await settle();
    expect(cancel).toHaveBeenCalledOnce();
  });
});

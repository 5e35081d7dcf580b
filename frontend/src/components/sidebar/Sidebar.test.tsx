import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { useProjectStore } from "../../stores/projectStore";
import { useWorkspaceStore } from "../../stores/workspaceStore";
import { group, project } from "../../test/projectRecords";
import { tabRecord } from "../../test/records";
import { Sidebar } from "./Sidebar";

const noop = () => {};

describe("sidebar", { timeout: 20_000 }, () => {
  afterEach(cleanup);

  it("shows groups with their rows and the ungrouped block", () => {
    const projects = [project({ id: "a", name: "alpha", groupId: "g" }), project({ id: "b", name: "beta" })];
    useProjectStore.setState({ projects, groups: [group({ id: "g", name: "clients", color: "#f87171" })] });
    useWorkspaceStore.setState({ workspaces: [tabRecord("t", "b")], activeWorkspaceId: "t" });
    render(
      <Sidebar
        projects={projects}
        onOpenProject={noop}
        onNewProject={noop}
        onDeleteProject={noop}
        onOpenSettings={noop}
        onCloseSettings={noop}
        isSettingsOpen={false}
        isCollapsed={false}
        onToggle={noop}
        width={354}
        onWidthChange={noop}
      />,
    );
    expect(screen.getByText("All Projects (2)")).toBeTruthy();
    expect(document.querySelector('.sidebar-group[data-group-id="g"] .project-item[data-project-id="a"]')).toBeTruthy();
    expect(document.querySelector('.ungrouped-header')?.textContent).toBe("Ungrouped1");
    expect(screen.getByTitle("Hide sidebar (Super+B)")).toBeTruthy();
  });
});

import { afterEach, describe, expect, it } from "vitest";
import type { AreaHost } from "../../app/area";
import { useProjectStore } from "../../stores/projectStore";
import { useWorkspaceStore } from "../../stores/workspaceStore";
import { settle, useFakeShell } from "../../test/fakeShell";
import { project } from "../../test/projectRecords";
import { tabRecord } from "../../test/records";
import { windowArea } from ".";

const fixture = useFakeShell("notes-1");
const host = (notes: boolean): AreaHost => ({
  window: { dedicated: false, notes },
  addStartupStep: () => {},
  openCommandPalette: () => {},
  toggleSidebar: () => {},
});

let area: ReturnType<typeof windowArea> | undefined;
afterEach(() => area?.dispose());

describe("window title", () => {
  it.each([
    ["a project window names its active tab's project", false, ["Web"]],
    ["a notes window keeps the title it was opened with", true, []],
  ])("%s", async (_what, notes, expected) => {
    useProjectStore.setState({ projects: [project({ id: "p1", name: "Web" })], groups: [] });
    useWorkspaceStore.setState({ workspaces: [tabRecord("t1", "p1")], activeWorkspaceId: "t1" });
    area = windowArea();
    area.activate(host(notes));
    await settle();
    expect(fixture.shell.argsOf("plugin:window|set_title").map((a) => a.value)).toEqual(expected);
  });
});

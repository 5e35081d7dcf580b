import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { useSettingsStore } from "../../stores/settingsStore";
import { useUpdateStore, type Release } from "../../stores/updateStore";
import { useFakeShell } from "../../test/fakeShell";
import { showNotesOfNewVersion } from "./releaseNotes";

const fx = useFakeShell("main");
const initial = useUpdateStore.getState();
const release = (version: string): Release => ({ version, features: [{ title: `In ${version}`, description: "" }] });

beforeEach(() => {
  fx.shell.handle("plugin:app|version", () => "2.0.0");
  useSettingsStore.setState({ termsAcceptedAt: "2026-01-01T00:00:00.000Z" });
});
afterEach(() => useUpdateStore.setState(initial, true));

describe("release notes of a new version", () => {
  it.each([
    ["shows the newest release of a newer version", "1.0.0", async () => [release("2.0.0"), release("1.5.0")], ["2.0.0"], "1.0.0"],
    ["records a newer version without notes", "1.0.0", async () => [], [], "2.0.0"],
    ["keeps the version seen when the notes are unknown", "1.0.0", () => Promise.reject(new Error("offline")), [], "1.0.0"],
    ["records the version of a first run without notes", null, async () => [release("2.0.0")], [], "2.0.0"],
    ["does nothing for the version already seen", "2.0.0", async () => [release("2.0.0")], [], "2.0.0"],
  ] as const)("%s", async (_, seen, fetchChangelog, shown, seenAfter) => {
    useSettingsStore.setState({ lastSeenVersion: seen });
    useUpdateStore.setState({ fetchChangelog });
    await showNotesOfNewVersion();
    const { releases, releasesShown } = useUpdateStore.getState();
    expect(releases.map((r) => r.version)).toEqual(shown);
    expect(releasesShown).toBe(shown.length > 0);
    expect(useSettingsStore.getState().lastSeenVersion).toBe(seenAfter);
  });

  it("waits for the terms to be accepted", async () => {
    useSettingsStore.setState({ termsAcceptedAt: null, lastSeenVersion: null });
    await showNotesOfNewVersion();
    expect(fx.shell.sequence()).not.toContain("plugin:app|version");
    expect(useSettingsStore.getState().lastSeenVersion).toBeNull();
  });
});

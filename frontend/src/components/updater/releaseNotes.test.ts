import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { ChangelogRelease } from "../../lib/changelog";
import { useSettingsStore } from "../../stores/settingsStore";
import { useUpdaterStore } from "../../stores/updateStore";
import { SERVICE, useFakeChangelog } from "../../test/fakeChangelog";
import { useFakeShell } from "../../test/fakeShell";
import { showNotesOfNewVersion } from "./releaseNotes";

const fx = useFakeShell("main");
const service = useFakeChangelog();
const initial = useUpdaterStore.getState();
const release = (version: string): ChangelogRelease => ({
  version,
  features: [{ title: `In ${version}`, description: "", image: "/img.png" }],
});

beforeEach(() => {
  fx.shell.handle("plugin:app|version", () => "2.0.0");
  fx.shell.handle("get_service_url", () => SERVICE);
  useSettingsStore.setState({ termsAcceptedAt: "2026-01-01T00:00:00.000Z" });
});
afterEach(() => useUpdaterStore.setState(initial, true));

describe("release notes of a new version", () => {
  it.each([
    ["shows the newest release of a newer version", "1.0.0", () => Response.json({ releases: [release("2.0.0"), release("1.5.0")] }), ["2.0.0"], "1.0.0"],
    ["records a newer version without notes", "1.0.0", () => Response.json({ releases: [] }), [], "2.0.0"],
    ["keeps the version seen when the service fails", "1.0.0", () => new Response("", { status: 503 }), [], "1.0.0"],
    ["keeps the version seen when the service is unreachable", "1.0.0", () => Promise.reject(new TypeError("Load failed")), [], "1.0.0"],
    ["records the version of a first run without notes", null, () => Response.json({ releases: [release("2.0.0")] }), [], "2.0.0"],
    ["does nothing for the version already seen", "2.0.0", () => Response.json({ releases: [release("2.0.0")] }), [], "2.0.0"],
  ] as const)("%s", async (_, seen, answer, shown, seenAfter) => {
    useSettingsStore.setState({ lastSeenVersion: seen });
    service.answer = answer;
    await showNotesOfNewVersion();
    expect(useUpdaterStore.getState().whatsNew?.releases.map((r) => r.version) ?? []).toEqual(shown);
    expect(useSettingsStore.getState().lastSeenVersion).toBe(seenAfter);
  });

  it("asks for the releases since the version seen, and stores the new one once dismissed", async () => {
    useSettingsStore.setState({ lastSeenVersion: "1.0.0-beta+1" });
    service.answer = () => Response.json({ releases: [release("2.0.0")] });
    await showNotesOfNewVersion();
    expect(service.requests).toEqual([`${SERVICE}/api/changelog?since=1.0.0-beta%2B1`]);
    useUpdaterStore.getState().closeWhatsNew();
    expect(useUpdaterStore.getState().whatsNew).toBeNull();
    expect(useSettingsStore.getState().lastSeenVersion).toBe("2.0.0");
  });

  it("waits for the terms to be accepted", async () => {
    useSettingsStore.setState({ termsAcceptedAt: null, lastSeenVersion: null });
    await showNotesOfNewVersion();
    expect(fx.shell.sequence()).not.toContain("plugin:app|version");
    expect(useSettingsStore.getState().lastSeenVersion).toBeNull();
  });
});

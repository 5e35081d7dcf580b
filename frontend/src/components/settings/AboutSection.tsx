import { useEffect, useState } from "react";
import { isInShell } from "../../lib/env";
import { getVersion } from "../../lib/shell/app";
import { useSettingsStore, type AutoUpdateMode } from "../../stores/settingsStore";
import { useUpdateStore, type Release } from "../../stores/updateStore";

// The version, the update-check mode and the update and release-note buttons.
// The updater store's state drives the texts beside the buttons.

type UpdateStatus =
  | { state: "idle" | "checking" | "up-to-date" | "ready" }
  | { state: "available"; version: string }
  | { state: "downloading"; progress: number; total: number }
  | { state: "error"; message: string; origin: "check" | "download" };

const IDLE: UpdateStatus = { state: "idle" };

/** Texts of a failed "What's New" request. */
export function changelogErrorText(error: unknown): string {
  const status = (error as { status?: unknown } | null)?.status;
  return typeof status === "number" && status >= 500
    ? "Something went wrong on our end. Please try again later."
    : "Couldn't load changelog. Check your connection and try again.";
}

function StatusText({ status }: { status: UpdateStatus }) {
  if (status.state === "up-to-date") return <span style={{ color: "var(--success)" }}>You're on the latest version.</span>;
  if (status.state === "available") return <span style={{ color: "var(--accent)" }}>v{status.version} is available!</span>;
  if (status.state === "error") return <span style={{ color: "var(--error)" }}>{status.message}</span>;
  return null;
}

export function AboutSection() {
  const autoUpdateMode = useSettingsStore((s) => s.autoUpdateMode);
  const status = useUpdateStore((s) => ("status" in s ? (s as { status: UpdateStatus }).status : IDLE));
  const [version, setVersion] = useState<string | null>(null);
  const [loadingChangelog, setLoadingChangelog] = useState(false);
  const [changelogError, setChangelogError] = useState<string | null>(null);

  useEffect(() => {
    if (!isInShell()) return;
    let live = true;
    getVersion().then((v) => live && setVersion(v), () => {});
    return () => {
      live = false;
    };
  }, []);

  const busy = status.state === "checking" || status.state === "downloading";

  const showWhatsNew = async () => {
    setChangelogError(null);
    setLoadingChangelog(true);
    try {
      const fetchAll = useUpdateStore.getState().fetchChangelog as (since?: string) => Promise<Release[]>;
      const releases = await fetchAll();
      if (releases.length === 0) setChangelogError("No changelog entries found.");
      else useUpdateStore.getState().showReleases([releases[0]]);
    } catch (error) {
      setChangelogError(changelogErrorText(error));
    } finally {
      setLoadingChangelog(false);
    }
  };

  return (
    <>
      {version && <p className="settings-version">QuillPane v{version}</p>}
      <div className="settings-update-row">
        <select
          className="cancel-btn settings-update-mode"
          value={autoUpdateMode}
          onChange={(e) => useSettingsStore.getState().setAutoUpdateMode(e.target.value as AutoUpdateMode)}
        >
          <option value="startup">Check on startup</option>
          <option value="off">No auto-check</option>
        </select>
        <button className="cancel-btn" disabled={busy} onClick={() => void useUpdateStore.getState().checkForUpdate()}>
          {status.state === "checking" ? "Checking..." : "Check for Updates"}
        </button>
        <button className="cancel-btn" disabled={loadingChangelog} onClick={() => void showWhatsNew()}>
          {loadingChangelog ? "Loading..." : "What's New"}
        </button>
      </div>
      <div className="settings-update-status">
        <StatusText status={status} />
        {changelogError && <span style={{ color: "var(--error)" }}>{changelogError}</span>}
      </div>
    </>
  );
}

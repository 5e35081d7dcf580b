import { useEffect, useState } from "react";
import { isInShell } from "../../lib/env";
import { getVersion } from "../../lib/shell/app";
import { useSettingsStore, type AutoUpdateMode } from "../../stores/settingsStore";
import { useUpdaterStore, type UpdateStatus } from "../../stores/updateStore";

// The version, the update-check mode and the update and release-note buttons.
// The updater store's state drives the texts beside the buttons.

function StatusText({ status }: { status: UpdateStatus }) {
  if (status.state === "up-to-date") return <span style={{ color: "var(--success)" }}>You're on the latest version.</span>;
  if (status.state === "available") return <span style={{ color: "var(--accent)" }}>v{status.version} is available!</span>;
  if (status.state === "error") return <span style={{ color: "var(--error)" }}>{status.message}</span>;
  return null;
}

export function AboutSection() {
  const autoUpdateMode = useSettingsStore((s) => s.autoUpdateMode);
  const status = useUpdaterStore((s) => s.status);
  const [version, setVersion] = useState<string | null>(null);
  const loadingChangelog = useUpdaterStore((s) => s.changelogLoading);
  const changelogError = useUpdaterStore((s) => s.changelogMessage);

  useEffect(() => {
    if (!isInShell()) return;
    let live = true;
    getVersion().then((v) => live && setVersion(v), () => {});
    return () => {
      live = false;
    };
  }, []);

  const busy = status.state === "checking" || status.state === "downloading";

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
        <button className="cancel-btn" disabled={busy} onClick={() => void useUpdaterStore.getState().checkForUpdate()}>
          {status.state === "checking" ? "Checking..." : "Check for Updates"}
        </button>
        <button className="cancel-btn" disabled={loadingChangelog} onClick={() => void useUpdaterStore.getState().openWhatsNew()}>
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

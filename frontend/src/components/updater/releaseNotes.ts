import { fetchChangelog } from "../../lib/changelog";
import { isInShell } from "../../lib/env";
import { getVersion } from "../../lib/shell/app";
import { useSettingsStore } from "../../stores/settingsStore";
import { useUpdaterStore } from "../../stores/updateStore";

/**
 * Shows the release notes of a version seen for the first time; a first run
 * records its version and shows none. A failed fetch is tried again at the
 * next start.
 */
export async function showNotesOfNewVersion(): Promise<void> {
  if (!isInShell() || !useSettingsStore.getState().termsAcceptedAt) return;
  let version: string;
  try {
    version = await getVersion();
  } catch {
    return;
  }
  const seen = useSettingsStore.getState().lastSeenVersion;
  if (seen === version) return;
  if (seen === null) {
    useSettingsStore.getState().setLastSeenVersion(version);
    return;
  }
  try {
    const list = await fetchChangelog(seen);
    if (list.length > 0) useUpdaterStore.getState().showWhatsNew([list[0]], version);
    else useSettingsStore.getState().setLastSeenVersion(version);
  } catch {
    // Tried again at the next start.
  }
}

import { useState } from "react";
import { useShallow } from "zustand/react/shallow";
import { logFailure } from "../../lib/commands";
import { isInShell } from "../../lib/env";
import { open } from "../../lib/shell/dialog";
import { useSettingsStore } from "../../stores/settingsStore";

/** A path from the file or folder dialog; null when cancelled or outside the shell. */
export async function pickPath(options: { title: string; directory: boolean; defaultPath?: string }, failureText: string): Promise<string | null> {
  if (!isInShell()) return null;
  try {
    const chosen = await open({ ...options, multiple: false });
    return typeof chosen === "string" ? chosen : null;
  } catch (error) {
    logFailure(failureText, error);
    return null;
  }
}

export function ShellSection() {
  const { shellPath, availableShells } = useSettingsStore(
    useShallow((s) => ({ shellPath: s.shellPath, availableShells: s.availableShells })),
  );
  const detected = (path: string | null) => availableShells.some((shell) => shell.path === path);
  const [customText, setCustomText] = useState(() => (shellPath !== null && !detected(shellPath) ? shellPath : ""));
  const custom = shellPath !== null && !detected(shellPath);
  const setShellPath = (path: string | null) => useSettingsStore.getState().setShellPath(path);

  const browse = async () => {
    const chosen = await pickPath({ title: "Select Shell Binary", directory: false }, "Failed to pick shell:");
    if (!chosen) return;
    setCustomText(chosen);
    setShellPath(chosen);
  };

  return (
    <>
      <div className="radio-group shell-detected-grid">
        <label className="radio-label">
          <input type="radio" name="shell" checked={shellPath === null} onChange={() => setShellPath(null)} />
          <span className="radio-text">
            Auto-detect <span className="settings-hint">Uses $SHELL environment variable</span>
          </span>
        </label>
        {availableShells.map((shell) => (
          <label className="radio-label" key={shell.path}>
            <input type="radio" name="shell" checked={shellPath === shell.path} onChange={() => setShellPath(shell.path)} />
            <span className="radio-text">
              {shell.name} <span className="settings-hint">{shell.path}</span>
            </span>
          </label>
        ))}
        <label className="radio-label">
          <input type="radio" name="shell" checked={custom} onChange={() => setShellPath(customText)} />
          <span className="radio-text">Custom</span>
        </label>
      </div>
      {custom && (
        <div className="shell-custom-path">
          <input
            className="path-input"
            placeholder="/path/to/shell"
            value={customText}
            onChange={(e) => {
              setCustomText(e.target.value);
              if (e.target.value !== "") setShellPath(e.target.value);
            }}
          />
          <button className="browse-btn" onClick={() => void browse()}>
            Browse
          </button>
        </div>
      )}
      <p className="settings-hint">Applies to new terminals</p>
    </>
  );
}

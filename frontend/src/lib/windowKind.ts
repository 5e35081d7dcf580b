// What a window shows follows from its page address alone.

function params(): URLSearchParams {
  return new URLSearchParams(window.location.search);
}

export function getUrlProjectId(): string | null {
  return params().get("project");
}

export function getUrlWorktreeId(): string | null {
  return params().get("worktree");
}

export function isUrlTemporary(): boolean {
  return params().get("temporary") === "true";
}

export function isNotesWindow(): boolean {
  return params().get("notes") === "true";
}

/** The ids of a group window's address, empty for any other window. */
export function getUrlProjectIds(): string[] {
  const value = params().get("projects");
  return value ? value.split(",").filter((id) => id.length > 0) : [];
}

/** A project or group window, or a notes window opened for a project. */
export function isDedicatedWindow(): boolean {
  return getUrlProjectId() !== null || getUrlProjectIds().length > 0;
}

/** Whether the address names a group window (a "projects" parameter). */
export function isGroupWindow(): boolean {
  return params().has("projects");
}

import type { ProjectConfig } from "../../types/projects";

const PROJECT_SAVE_DELAY_MS = 300;

// Debounced project saves. `changes` holds what updateProject changed since
// the timer last fired, `inFlight` what fired saves carry until they are
// answered; a reload from another window's notice applies both again, so a
// pending change is neither lost nor written back stale.
interface PendingProjectSave {
  timer: ReturnType<typeof setTimeout> | null;
  changes: Partial<ProjectConfig>;
  inFlight: Partial<ProjectConfig>[];
}
const pendingSaves = new Map<string, PendingProjectSave>();

type Write = (projectId: string) => Promise<void>;

export function withPendingChanges(project: ProjectConfig): ProjectConfig {
  const pending = pendingSaves.get(project.id);
  if (!pending) return project;
  let merged = project;
  for (const changes of [...pending.inFlight, pending.changes]) merged = { ...merged, ...changes };
  return merged;
}

export function dropPendingSave(projectId: string): void {
  const pending = pendingSaves.get(projectId);
  if (pending?.timer) clearTimeout(pending.timer);
  pendingSaves.delete(projectId);
}

async function flushProjectSave(projectId: string, write: Write): Promise<void> {
  const pending = pendingSaves.get(projectId);
  if (!pending) return;
  const changes = pending.changes;
  pending.timer = null;
  pending.changes = {};
  pending.inFlight.push(changes);
  try {
    await write(projectId);
  } finally {
    pending.inFlight.splice(pending.inFlight.indexOf(changes), 1);
    const idle = !pending.timer && pending.inFlight.length === 0 && Object.keys(pending.changes).length === 0;
    if (idle && pendingSaves.get(projectId) === pending) pendingSaves.delete(projectId);
  }
}

/** Saves the project once its changes have paused; `write` saves its current state. */
export function scheduleProjectSave(projectId: string, changes: Partial<ProjectConfig>, write: Write): void {
  let pending = pendingSaves.get(projectId);
  if (!pending) {
    pending = { timer: null, changes: {}, inFlight: [] };
    pendingSaves.set(projectId, pending);
  }
  pending.changes = { ...pending.changes, ...changes };
  if (pending.timer) clearTimeout(pending.timer);
  pending.timer = setTimeout(() => void flushProjectSave(projectId, write), PROJECT_SAVE_DELAY_MS);
}

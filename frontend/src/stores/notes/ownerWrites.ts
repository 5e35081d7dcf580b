import { tryCommand } from "../../lib/commands";
import { isInShell } from "../../lib/env";
import { GROUPS_CHANGED, PROJECTS_CHANGED, sendChangeNotice } from "../../lib/notices";
import type { NoteItem, ProjectConfig, ProjectGroup } from "../../types/projects";
import { noteChanges } from "../projects/noteChanges";
import { useProjectStore } from "../projectStore";

// A note arriving in a project or group must know that it arrived before its
// source lets go of it. The owner is read afresh from the native store, since
// another window may have deleted it meanwhile (a save would bring it back),
// and the write's outcome decides.

const OWNERS = {
  project: { list: "list_projects", save: "save_project", argument: "config", notice: PROJECTS_CHANGED },
  group: { list: "list_groups", save: "save_group", argument: "group", notice: GROUPS_CHANGED },
} as const;

type Owner = ProjectConfig | ProjectGroup;

/** Puts the note first in its new owner; true once it is stored there. */
export async function addNoteToOwner(type: "project" | "group", ownerId: string, note: NoteItem): Promise<boolean> {
  const key = type === "project" ? "projects" : "groups";
  const inMemory = (useProjectStore.getState()[key] as Owner[]).find((o) => o.id === ownerId);
  const place = () =>
    useProjectStore.setState((state) => ({
      [key]: (state[key] as Owner[]).map((o) => (o.id === ownerId ? noteChanges.add(o, note) : o)),
    }));
  if (!isInShell()) {
    if (!inMemory) return false;
    place();
    return true;
  }

  const { list, save, argument, notice } = OWNERS[type];
  const stored = await tryCommand<Owner[]>(`Failed to load ${type}s:`, list);
  const target = stored.ok ? stored.value.find((o) => o.id === ownerId) : undefined;
  if (!target || !inMemory) {
    console.error("Failed to move note:", `${type} ${ownerId} no longer exists`);
    return false;
  }
  const written = await tryCommand(`Failed to move note:`, save, { [argument]: noteChanges.add(target, note) });
  if (!written.ok) return false;
  place();
  await sendChangeNotice(notice);
  return true;
}

import { closestCenter, pointerWithin, type CollisionDetection } from "@dnd-kit/core";
import { GROUP_DRAG_PREFIX } from "../projects/SidebarGroup";
import { UNGROUPED } from "../projects/ProjectItem";

// What a drop in the projects section does, and what it lands on.

export interface DragItem {
  id: string;
  type: "project" | "group";
  groupId: string;
}

export type DropAction =
  | { kind: "reorderGroups"; moved: string; target: string }
  | { kind: "reorderProjects"; moved: string; target: string }
  | { kind: "moveProject"; projectId: string; groupId: string | null; targetId: string | null }
  | null;

const groupOf = (groupId: string) => (groupId === UNGROUPED ? null : groupId);
const stripGroup = (id: string) => (id.startsWith(GROUP_DRAG_PREFIX) ? id.slice(GROUP_DRAG_PREFIX.length) : id);

export function dropAction(dragged: DragItem, target: DragItem | null): DropAction {
  if (!target || target.id === dragged.id) return null;
  if (dragged.type === "group") {
    return target.type === "group"
      ? { kind: "reorderGroups", moved: stripGroup(dragged.id), target: stripGroup(target.id) }
      : null;
  }
  if (target.type === "group") return { kind: "moveProject", projectId: dragged.id, groupId: target.groupId, targetId: null };
  if (target.groupId === dragged.groupId) return { kind: "reorderProjects", moved: dragged.id, target: target.id };
  return { kind: "moveProject", projectId: dragged.id, groupId: groupOf(target.groupId), targetId: target.id };
}

/**
 * Under the pointer, a project row wins over the group block around it; a
 * dragged group sees only groups.
 */
export const projectsCollision: CollisionDetection = (args) => {
  const draggingGroup = args.active.data.current?.type === "group";
  const containers = draggingGroup
    ? args.droppableContainers.filter((c) => c.data.current?.type === "group")
    : args.droppableContainers;
  const scoped = { ...args, droppableContainers: containers };
  const hits = pointerWithin(scoped);
  if (hits.length > 0) {
    const row = hits.find((h) => containers.find((c) => c.id === h.id)?.data.current?.type === "project");
    return [row ?? hits[0]];
  }
  return closestCenter(scoped).slice(0, 1);
};

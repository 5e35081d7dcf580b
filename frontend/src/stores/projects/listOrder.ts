/** Moves an item to the target's index (after it moving down, before it moving up). */
export function arrayMove<T>(list: T[], from: number, to: number): T[] {
  const copy = [...list];
  const [item] = copy.splice(from, 1);
  copy.splice(to, 0, item);
  return copy;
}

/** The list with the moved item at the target's place; the same list when either is missing. */
export function moveById<T extends { id: string }>(list: T[], movedId: string, targetId: string): T[] {
  const from = list.findIndex((item) => item.id === movedId);
  const to = list.findIndex((item) => item.id === targetId);
  return from < 0 || to < 0 ? list : arrayMove(list, from, to);
}

export const now = (): string => new Date().toISOString();

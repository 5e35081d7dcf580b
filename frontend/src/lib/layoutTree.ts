import { v4 as uuidv4 } from "uuid";
import { sessionIdOf } from "./sessionId";

// A tab's terminals as a binary tree of splits whose leaves are panes. Every
// operation is pure: it copies the changed path, shares untouched subtrees and
// returns the very input when nothing changes, so callers can compare trees by
// identity and skip saving.

export interface PaneNode {
  type: "pane";
  id: string;
  label?: string;
  command?: string;
  /** Relative to the tab's root folder, no leading "/"; absent = the root. */
  workingDir?: string;
}

/** "horizontal": children stacked, first on top; "vertical": side by side, first left. */
export type SplitDirection = "horizontal" | "vertical";

export interface SplitNode {
  type: "split";
  id: string;
  direction: SplitDirection;
  /** The first child's share of the split's extent. */
  ratio: number;
  children: [LayoutNode, LayoutNode];
}

export type LayoutNode = PaneNode | SplitNode;

export interface PaneLayout {
  root: LayoutNode;
}

export interface LegacyPane {
  id?: string;
  label?: string;
  command?: string;
  workingDir?: string;
}

/** The older flat layout: a list of panes laid out by type. */
export interface LegacyLayout {
  type?: string;
  panes?: LegacyPane[];
}

export type InnerDropZone = "left" | "right" | "top" | "bottom";
export type DropZone =
  | InnerDropZone
  | "center"
  | "outer-left"
  | "outer-right"
  | "outer-top"
  | "outer-bottom";

export type SplitPosition = "before" | "after";
export type PaneDirection = "up" | "down" | "left" | "right";

export interface FoundNode {
  node: LayoutNode;
  parent: SplitNode | null;
  childIndex: 0 | 1 | null;
}

const MIN_RATIO = 0.1;
const MAX_RATIO = 0.9;

export function isPaneNode(node: LayoutNode | null | undefined): node is PaneNode {
  return node?.type === "pane";
}

export function isSplitNode(node: LayoutNode | null | undefined): node is SplitNode {
  return node?.type === "split";
}

export function findNode(tree: LayoutNode, id: string): FoundNode | null {
  const visit = (node: LayoutNode, parent: SplitNode | null, childIndex: 0 | 1 | null): FoundNode | null => {
    if (node.id === id) return { node, parent, childIndex };
    if (!isSplitNode(node)) return null;
    return visit(node.children[0], node, 0) ?? visit(node.children[1], node, 1);
  };
  return visit(tree, null, null);
}

export function getAllPanes(node: LayoutNode): PaneNode[] {
  if (isPaneNode(node)) return [node];
  return [...getAllPanes(node.children[0]), ...getAllPanes(node.children[1])];
}

/**
 * The zone of a pane under the pointer (x, y relative to its top-left corner).
 * The left and right bands are tested first, so they own the corners.
 */
export function getDropZone(x: number, y: number, width: number, height: number): DropZone {
  const rx = x / width;
  const ry = y / height;
  if (rx < 0.125) return "outer-left";
  if (rx < 0.25) return "left";
  if (rx > 0.875) return "outer-right";
  if (rx > 0.75) return "right";
  if (ry < 0.125) return "outer-top";
  if (ry < 0.25) return "top";
  if (ry > 0.875) return "outer-bottom";
  if (ry > 0.75) return "bottom";
  return "center";
}

export function isOuterZone(zone: string): boolean {
  return zone.startsWith("outer-");
}

/** Replaces every node the function answers for; identity where nothing changed. */
function mapNodes(node: LayoutNode, replace: (node: LayoutNode) => LayoutNode | undefined): LayoutNode {
  const replaced = replace(node);
  if (replaced !== undefined) return replaced;
  if (!isSplitNode(node)) return node;
  const first = mapNodes(node.children[0], replace);
  const second = mapNodes(node.children[1], replace);
  if (first === node.children[0] && second === node.children[1]) return node;
  return { ...node, children: [first, second] };
}

export function replaceNode(tree: LayoutNode, id: string, newNode: LayoutNode): LayoutNode {
  return mapNodes(tree, (node) => (node.id === id ? newNode : undefined));
}

function makeSplit(
  node: LayoutNode,
  incoming: LayoutNode,
  direction: SplitDirection,
  position: SplitPosition,
): SplitNode {
  return {
    type: "split",
    id: uuidv4(),
    direction,
    ratio: 0.5,
    children: position === "before" ? [incoming, node] : [node, incoming],
  };
}

export function splitPaneWithNode(
  tree: LayoutNode,
  paneId: string,
  newNode: LayoutNode,
  direction: SplitDirection,
  position: SplitPosition,
): LayoutNode {
  const found = findNode(tree, paneId);
  if (!found || !isPaneNode(found.node)) return tree;
  return replaceNode(tree, paneId, makeSplit(found.node, newNode, direction, position));
}

export function splitPane(
  tree: LayoutNode,
  paneId: string,
  direction: SplitDirection,
  position: SplitPosition = "after",
): LayoutNode {
  const pane: PaneNode = { type: "pane", id: uuidv4(), label: "New Pane" };
  return splitPaneWithNode(tree, paneId, pane, direction, position);
}

/** The tree without the node, its sibling taking the parent's place; null for the root. */
export function removePane(tree: LayoutNode, id: string): LayoutNode | null {
  if (tree.id === id) return null;
  const found = findNode(tree, id);
  if (!found || !found.parent) return tree;
  const sibling = found.parent.children[found.childIndex === 0 ? 1 : 0];
  return replaceNode(tree, found.parent.id, sibling);
}

/** Direction and side of the split that a drop on the zone makes. */
function zoneSplit(zone: string): { direction: SplitDirection; position: SplitPosition } {
  switch (zone.replace(/^outer-/, "")) {
    case "top":
      return { direction: "horizontal", position: "before" };
    case "bottom":
      return { direction: "horizontal", position: "after" };
    case "left":
      return { direction: "vertical", position: "before" };
    default:
      return { direction: "vertical", position: "after" };
  }
}

/** Splits from the root down to the node, each with the child index taken. */
function pathTo(tree: LayoutNode, id: string): { split: SplitNode; index: 0 | 1 }[] | null {
  if (tree.id === id) return [];
  if (!isSplitNode(tree)) return null;
  for (const index of [0, 1] as const) {
    const rest = pathTo(tree.children[index], id);
    if (rest) return [{ split: tree, index }, ...rest];
  }
  return null;
}

/**
 * The split an outer drop wraps: the nearest ancestor of the target whose
 * direction crosses the zone ("vertical" for outer-top/bottom, "horizontal"
 * for outer-left/right), so the newcomer spans that whole group.
 */
export function getOuterDropAncestorId(tree: LayoutNode, paneId: string, zone: string): string | null {
  if (!isOuterZone(zone)) return null;
  const path = pathTo(tree, paneId);
  if (!path) return null;
  const wanted: SplitDirection =
    zone === "outer-top" || zone === "outer-bottom" ? "vertical" : "horizontal";
  for (let i = path.length - 1; i >= 0; i--) {
    if (path[i].split.direction === wanted) return path[i].split.id;
  }
  return null;
}

function wrapNode(tree: LayoutNode, id: string, incoming: LayoutNode, zone: string): LayoutNode {
  const found = findNode(tree, id);
  if (!found) return tree;
  const { direction, position } = zoneSplit(zone);
  return replaceNode(tree, id, makeSplit(found.node, incoming, direction, position));
}

export function swapPanes(tree: LayoutNode, idA: string, idB: string): LayoutNode {
  if (idA === idB) return tree;
  const a = findNode(tree, idA)?.node;
  const b = findNode(tree, idB)?.node;
  if (!isPaneNode(a) || !isPaneNode(b)) return tree;
  return mapNodes(tree, (node) => (node.id === idA ? b : node.id === idB ? a : undefined));
}

/** Moves a pane of the tree to a zone of another pane; the pane keeps its id. */
export function movePaneToZone(
  tree: LayoutNode,
  sourcePaneId: string,
  targetPaneId: string,
  zone: string,
): LayoutNode {
  if (sourcePaneId === targetPaneId) return tree;
  const source = findNode(tree, sourcePaneId)?.node;
  const target = findNode(tree, targetPaneId)?.node;
  if (!isPaneNode(source) || !isPaneNode(target)) return tree;
  if (zone === "center") return swapPanes(tree, sourcePaneId, targetPaneId);

  let effectiveZone = zone;
  if (isOuterZone(zone)) {
    const ancestorId = getOuterDropAncestorId(tree, targetPaneId, zone);
    if (ancestorId) {
      const pruned = removePane(tree, sourcePaneId);
      if (!pruned) return tree;
      // Removing the source can collapse the ancestor (it was the source's
      // parent); the drop then wraps what is left.
      const wrapId = findNode(pruned, ancestorId) ? ancestorId : pruned.id;
      return wrapNode(pruned, wrapId, { ...source }, zone);
    }
    effectiveZone = zone.slice("outer-".length);
  }

  const pruned = removePane(tree, sourcePaneId);
  if (!pruned) return tree;
  const { direction, position } = zoneSplit(effectiveZone);
  return splitPaneWithNode(pruned, targetPaneId, { ...source }, direction, position);
}

/** Inserts a pane from another tab or window at a zone of a target pane. */
export function insertExternalPane(
  tree: LayoutNode,
  targetPaneId: string,
  newPane: PaneNode,
  zone: string,
): LayoutNode {
  // A repeated delivery of the same pane inserts nothing.
  if (findNode(tree, newPane.id)) return tree;
  const target = findNode(tree, targetPaneId)?.node;
  if (!isPaneNode(target)) return tree;
  if (zone === "center") {
    return splitPaneWithNode(tree, targetPaneId, newPane, "vertical", "after");
  }
  if (isOuterZone(zone)) {
    const ancestorId = getOuterDropAncestorId(tree, targetPaneId, zone);
    return wrapNode(tree, ancestorId ?? tree.id, newPane, zone);
  }
  const { direction, position } = zoneSplit(zone);
  return splitPaneWithNode(tree, targetPaneId, newPane, direction, position);
}

export function updateSplitRatio(tree: LayoutNode, splitId: string, ratio: number): LayoutNode {
  const found = findNode(tree, splitId);
  if (!found || !isSplitNode(found.node)) return tree;
  const clamped = Math.min(MAX_RATIO, Math.max(MIN_RATIO, ratio));
  if (found.node.ratio === clamped) return tree;
  return replaceNode(tree, splitId, { ...found.node, ratio: clamped });
}

export function updatePaneInTree(
  tree: LayoutNode,
  paneId: string,
  fields: Partial<Omit<PaneNode, "type" | "id">>,
): LayoutNode {
  const found = findNode(tree, paneId);
  if (!found || !isPaneNode(found.node)) return tree;
  const pane = found.node;
  const changes = Object.entries(fields).filter(
    ([key, value]) => key !== "type" && key !== "id" && pane[key as keyof PaneNode] !== value,
  );
  if (changes.length === 0) return tree;
  return replaceNode(tree, paneId, { ...pane, ...Object.fromEntries(changes), type: "pane", id: pane.id });
}

export function createDefaultLayout(): PaneLayout {
  return { root: { type: "pane", id: uuidv4(), label: "Terminal" } };
}

function paneFromLegacy(legacy: LegacyPane): PaneNode {
  const pane: PaneNode = { type: "pane", id: legacy.id || uuidv4() };
  if (legacy.label !== undefined) pane.label = legacy.label;
  if (legacy.command !== undefined) pane.command = legacy.command;
  if (legacy.workingDir !== undefined) pane.workingDir = legacy.workingDir;
  return pane;
}

function legacySplit(direction: SplitDirection, ratio: number, first: LayoutNode, second: LayoutNode): SplitNode {
  return { type: "split", id: uuidv4(), direction, ratio, children: [first, second] };
}

/** Equal shares along one direction: the first pane gets 1/n, the rest chain on. */
function chainLayout(panes: PaneNode[], direction: SplitDirection): LayoutNode {
  if (panes.length === 1) return panes[0];
  const rest = panes.length === 2 ? panes[1] : chainLayout(panes.slice(1), direction);
  return legacySplit(direction, 1 / panes.length, panes[0], rest);
}

/** Top part of ceil(n/2) panes above the rest, each laid out the same way. */
function gridLayout(panes: PaneNode[]): LayoutNode {
  if (panes.length === 1) return panes[0];
  if (panes.length === 2) return legacySplit("vertical", 0.5, panes[0], panes[1]);
  const top = Math.ceil(panes.length / 2);
  return legacySplit(
    "horizontal",
    top / panes.length,
    gridLayout(panes.slice(0, top)),
    gridLayout(panes.slice(top)),
  );
}

/**
 * A stored layout as a pane tree: a tree is returned as it is; an older flat
 * layout is converted. Anything else counts as a flat layout without panes.
 */
export function migrateToTreeLayout(layout: PaneLayout | LegacyLayout | null | undefined): PaneLayout {
  if (layout && typeof layout === "object" && "root" in layout) return layout as PaneLayout;
  const legacy = (layout && typeof layout === "object" ? layout : {}) as LegacyLayout;
  const panes = Array.isArray(legacy.panes) ? legacy.panes.map(paneFromLegacy) : [];
  if (panes.length === 0) return { root: { type: "pane", id: uuidv4(), label: "Pane 1" } };
  if (panes.length === 1) return { root: panes[0] };
  if (legacy.type === "grid") return { root: gridLayout(panes) };
  return { root: chainLayout(panes, legacy.type === "vertical" ? "vertical" : "horizontal") };
}

/** Session ids (tab key, "-", pane id) of the layout's panes in leaf order. */
export function getSessionIdsForProject(tabKey: string, layout: PaneLayout | null | undefined): string[] {
  if (!layout?.root) return [];
  return getAllPanes(layout.root).map((pane) => sessionIdOf(tabKey, pane.id));
}

/**
 * The pane next to the given one in a direction: the nearest split of the
 * matching axis that the pane lies on the near side of, then into its other
 * child towards the pane (first child going right/down, second going left/up).
 */
export function findAdjacentPane(tree: LayoutNode, paneId: string, direction: PaneDirection): string | null {
  const path = pathTo(tree, paneId);
  if (!path) return null;
  const axis: SplitDirection = direction === "left" || direction === "right" ? "vertical" : "horizontal";
  const forward = direction === "right" || direction === "down";
  for (let i = path.length - 1; i >= 0; i--) {
    const { split, index } = path[i];
    if (split.direction !== axis || index !== (forward ? 0 : 1)) continue;
    let node = split.children[forward ? 1 : 0];
    while (isSplitNode(node)) node = node.children[forward ? 0 : 1];
    return node.id;
  }
  return null;
}

/** A pane's working folder re-expressed against a new root, or undefined. */
export function adjustWorkingDir(
  workingDir: string | undefined,
  oldRoot: string,
  newRoot: string,
): string | undefined {
  if (!workingDir) return undefined;
  const absolute = `${oldRoot}/${workingDir}`.replace(/\/+/g, "/").replace(/\/+$/, "");
  const root = newRoot.replace(/\/+$/, "");
  return absolute.startsWith(root + "/") ? absolute.slice(root.length + 1) : undefined;
}

import { describe, expect, it } from "vitest";
import {
  adjustWorkingDir,
  createDefaultLayout,
  findAdjacentPane,
  findNode,
  getAllPanes,
  getDropZone,
  getOuterDropAncestorId,
  getSessionIdsForProject,
  insertExternalPane,
  migrateToTreeLayout,
  movePaneToZone,
  removePane,
  replaceNode,
  splitPane,
  splitPaneWithNode,
  swapPanes,
  updatePaneInTree,
  updateSplitRatio,
  type LayoutNode,
  type PaneNode,
  type SplitNode,
} from "./layoutTree";

const pane = (id: string, extra: Partial<PaneNode> = {}): PaneNode => ({ type: "pane", id, ...extra });
const V = (id: string, a: LayoutNode, b: LayoutNode, ratio = 0.5): SplitNode => ({
  type: "split",
  id,
  direction: "vertical",
  ratio,
  children: [a, b],
});
const H = (id: string, a: LayoutNode, b: LayoutNode, ratio = 0.5): SplitNode => ({
  ...V(id, a, b, ratio),
  direction: "horizontal",
});

/** Compact picture of a tree: V(left,right), H(top,bottom), pane ids as leaves. */
function shape(node: LayoutNode | null): string {
  if (!node) return "null";
  if (node.type === "pane") return node.id;
  return `${node.direction === "vertical" ? "V" : "H"}(${shape(node.children[0])},${shape(node.children[1])})`;
}

const ratioOf = (node: LayoutNode): number => (node as SplitNode).ratio;

// Trees used across the tables.
const row3 = () => V("s1", pane("A"), V("s2", pane("B"), pane("C"))); // A | B | C
const twoOverOne = () => H("root", V("top", pane("A"), pane("B")), pane("C")); // (A|B) over C
// Left column A over B, right column C over D.
const quad = () => V("root", H("left", pane("A"), pane("B")), H("right", pane("C"), pane("D")));

describe("getDropZone", () => {
  it.each([
    [0, 0, "outer-left"],
    [50, 50, "center"],
    [90, 5, "outer-right"], // the side bands own the corners
    [12.5, 50, "left"], // rx exactly 0.125 is no longer outer
    [24.9, 50, "left"],
    [25, 50, "center"], // rx exactly 0.25 falls through to the vertical tests
    [25, 10, "outer-top"],
    [80, 50, "right"],
    [87.5, 50, "right"],
    [88, 50, "outer-right"],
    [50, 12.4, "outer-top"],
    [50, 20, "top"],
    [50, 80, "bottom"],
    [50, 90, "outer-bottom"],
    [76, 5, "right"],
  ])("(%s, %s) of a 100×100 pane is %s", (x, y, zone) => {
    expect(getDropZone(x, y, 100, 100)).toBe(zone);
  });

  it("uses the pane's own proportions", () => {
    expect(getDropZone(200, 100, 1000, 200)).toBe("left");
    expect(getDropZone(500, 20, 1000, 200)).toBe("outer-top");
  });
});

describe("lookups", () => {
  it("findNode gives the parent and child index, null parent for the root and null when absent", () => {
    const tree = twoOverOne();
    expect(findNode(tree, "root")).toEqual({ node: tree, parent: null, childIndex: null });
    const b = findNode(tree, "B")!;
    expect(b.node).toBe((tree.children[0] as SplitNode).children[1]);
    expect(b.parent).toBe(tree.children[0]);
    expect(b.childIndex).toBe(1);
    expect(findNode(tree, "top")!.childIndex).toBe(0);
    expect(findNode(tree, "nope")).toBeNull();
  });

  it("getAllPanes lists leaves depth-first, first child first", () => {
    expect(getAllPanes(quad()).map((p) => p.id)).toEqual(["A", "B", "C", "D"]);
    const single = pane("X");
    expect(getAllPanes(single)).toEqual([single]);
  });

  it("getSessionIdsForProject joins the tab key and each pane id in leaf order", () => {
    expect(getSessionIdsForProject("wt-1", { root: twoOverOne() })).toEqual(["wt-1-A", "wt-1-B", "wt-1-C"]);
    expect(getSessionIdsForProject("p", undefined)).toEqual([]);
  });

  it("createDefaultLayout is one pane labelled Terminal with a fresh id", () => {
    const a = createDefaultLayout();
    const b = createDefaultLayout();
    expect(a.root).toMatchObject({ type: "pane", label: "Terminal" });
    expect(a.root.id).toMatch(/^[0-9a-f-]{36}$/);
    expect(a.root.id).not.toBe(b.root.id);
  });
});

describe("splitting and removing", () => {
  it("splitPane wraps the pane in a half split with a new pane after or before it", () => {
    const tree = V("s", pane("A"), pane("B"));
    const after = splitPane(tree, "B", "horizontal") as SplitNode;
    const inner = after.children[1] as SplitNode;
    expect(shape(after)).toMatch(/^V\(A,H\(B,[0-9a-f-]{36}\)\)$/);
    expect(inner.ratio).toBe(0.5);
    expect(inner.children[1]).toMatchObject({ type: "pane", label: "New Pane" });
    expect(after.children[0]).toBe(tree.children[0]); // untouched subtree shared
    expect(tree.children[1]).toEqual(pane("B")); // input not modified

    const before = splitPaneWithNode(tree, "A", pane("N"), "vertical", "before");
    expect(shape(before)).toBe("V(V(N,A),B)");
  });

  it.each([
    ["an absent id", "zzz"],
    ["a split id", "s2"],
  ])("splitting %s returns the input itself", (_, id) => {
    const tree = row3();
    expect(splitPane(tree, id, "vertical")).toBe(tree);
    expect(splitPaneWithNode(tree, id, pane("N"), "vertical", "after")).toBe(tree);
  });

  it.each([
    ["the only pane", () => pane("A"), "A", "null"],
    ["a child of the root", () => V("s", pane("A"), V("t", pane("B"), pane("C"))), "A", "V(B,C)"],
    ["a deeper pane", () => row3(), "B", "V(A,C)"],
    ["a whole split", () => twoOverOne(), "top", "C"],
  ])("removing %s lets the sibling take the parent's place", (_, make, id, expected) => {
    expect(shape(removePane(make(), id))).toBe(expected);
  });

  it("removing an absent id returns the input; the sibling subtree keeps its identity", () => {
    const tree = row3();
    expect(removePane(tree, "nope")).toBe(tree);
    expect(removePane(tree, "A")).toBe(tree.children[1]);
  });

  it("replaceNode swaps in the new node and shares the rest", () => {
    const tree = quad();
    const result = replaceNode(tree, "C", pane("Z")) as SplitNode;
    expect(shape(result)).toBe("V(H(A,B),H(Z,D))");
    expect(result.children[0]).toBe(tree.children[0]);
    expect(replaceNode(tree, "nope", pane("Z"))).toBe(tree);
  });
});

describe("swapPanes", () => {
  it("exchanges two panes whole, each keeping its id and fields", () => {
    const tree = V("s", pane("A", { label: "api", command: "npm run dev" }), pane("B", { workingDir: "web" }));
    const result = swapPanes(tree, "A", "B") as SplitNode;
    expect(result.children).toEqual([tree.children[1], tree.children[0]]);
  });

  it.each([
    ["a split", "A", "s2"],
    ["an absent id", "A", "zzz"],
    ["the same pane twice", "A", "A"],
  ])("with %s it returns the input itself", (_, a, b) => {
    const tree = row3();
    expect(swapPanes(tree, a, b)).toBe(tree);
  });
});

describe("outer drops", () => {
  it.each([
    ["outer-top looks for the nearest vertical ancestor", twoOverOne, "A", "outer-top", "top"],
    ["outer-left looks for the nearest horizontal ancestor", twoOverOne, "A", "outer-left", "root"],
    ["a row has no horizontal ancestor", row3, "B", "outer-left", null],
    ["an inner zone has none", twoOverOne, "A", "top", null],
    ["an absent target has none", twoOverOne, "Q", "outer-top", null],
  ])("%s", (_, make, target, zone, expected) => {
    expect(getOuterDropAncestorId(make(), target, zone)).toBe(expected);
  });
});

describe("movePaneToZone", () => {
  it.each([
    // [what, tree, source, target, zone, expected shape]
    ["center swaps the two panes", row3, "A", "C", "center", "V(C,V(B,A))"],
    ["top puts the pane above the target", row3, "A", "C", "top", "V(B,H(A,C))"],
    ["bottom puts it below", () => V("s", pane("A"), pane("B")), "A", "B", "bottom", "H(B,A)"],
    ["left puts it before, side by side", twoOverOne, "C", "B", "left", "V(A,V(C,B))"],
    ["right puts it after", twoOverOne, "A", "B", "right", "H(V(B,A),C)"],
    ["an unknown zone counts as right", twoOverOne, "A", "B", "sideways", "H(V(B,A),C)"],
    // In a row there is no horizontal ancestor: outer-left falls back to left.
    ["outer-left in a row falls back to left", row3, "C", "B", "outer-left", "V(A,V(C,B))"],
    // C spans the full width above the side-by-side group.
    ["outer-top wraps the side-by-side group", twoOverOne, "C", "A", "outer-top", "H(C,V(A,B))"],
    // The wrapped ancestor was B's own parent: it collapses, and the root is wrapped.
    ["outer-top when the ancestor collapses wraps the root", twoOverOne, "B", "A", "outer-top", "H(B,H(A,C))"],
    ["outer-right wraps the nearest horizontal split", quad, "A", "D", "outer-right", "V(B,V(H(C,D),A))"],
    ["outer-bottom wraps the nearest vertical split", quad, "B", "C", "outer-bottom", "H(V(A,H(C,D)),B)"],
  ])("%s", (_, make, source, target, zone, expected) => {
    expect(shape(movePaneToZone(make(), source, target, zone))).toBe(expected);
  });

  it("keeps the moved pane's id and fields, so its session stays the same", () => {
    const tree = V("s", pane("A", { label: "api", command: "make", workingDir: "srv" }), pane("B"));
    const moved = findNode(movePaneToZone(tree, "A", "B", "bottom"), "A")!.node;
    expect(moved).toEqual(tree.children[0]);
  });

  it("keeps the wrapped ancestor itself", () => {
    const tree = twoOverOne();
    const result = movePaneToZone(tree, "C", "A", "outer-top") as SplitNode;
    expect(result.children[1]).toBe(tree.children[0]);
  });

  it.each([
    ["source equals target", "A", "A", "left"],
    ["the source is absent", "Q", "A", "left"],
    ["the target is a split", "A", "s2", "left"],
    ["the source is a split", "s2", "A", "center"],
  ])("returns the input itself when %s", (_, source, target, zone) => {
    const tree = row3();
    expect(movePaneToZone(tree, source, target, zone)).toBe(tree);
  });
});

describe("insertExternalPane", () => {
  it.each([
    ["center splits the target with the newcomer to its right", row3, "B", "center", "V(A,V(V(B,N),C))"],
    ["an inner zone splits the target", twoOverOne, "C", "top", "H(V(A,B),H(N,C))"],
    // No horizontal ancestor: unlike a move, the whole root is wrapped.
    ["outer-left in a row wraps the whole root", row3, "B", "outer-left", "V(N,V(A,V(B,C)))"],
    ["outer-bottom wraps the nearest vertical ancestor", quad, "A", "outer-bottom", "H(V(H(A,B),H(C,D)),N)"],
    ["outer-top wraps the side-by-side group", twoOverOne, "B", "outer-top", "H(H(N,V(A,B)),C)"],
  ])("%s", (_, make, target, zone, expected) => {
    expect(shape(insertExternalPane(make(), target, pane("N"), zone))).toBe(expected);
  });

  it.each([
    ["the pane is already there (a repeated delivery)", "B", "B"],
    ["the target is absent", "Q", "N"],
    ["the target is a split", "s2", "N"],
  ])("returns the input itself when %s", (_, target, newId) => {
    const tree = row3();
    expect(insertExternalPane(tree, target, pane(newId), "left")).toBe(tree);
  });
});

describe("updates", () => {
  it.each([
    [0.02, 0.1],
    [0.97, 0.9],
    [0.3, 0.3],
  ])("updateSplitRatio with %s stores %s", (ratio, stored) => {
    expect(ratioOf(updateSplitRatio(row3(), "s1", ratio))).toBe(stored);
  });

  it("updateSplitRatio leaves panes and unchanged ratios alone", () => {
    const tree = row3();
    expect(updateSplitRatio(tree, "A", 0.3)).toBe(tree);
    expect(updateSplitRatio(tree, "s1", 0.5)).toBe(tree);
    expect(updateSplitRatio(tree, "s1", 0.95)).not.toBe(tree);
  });

  it("updatePaneInTree merges fields but never the type or the id", () => {
    const tree = row3();
    const result = updatePaneInTree(tree, "B", { label: "web", id: "X", type: "split" } as unknown as Partial<PaneNode>);
    expect(findNode(result, "B")!.node).toEqual({ type: "pane", id: "B", label: "web" });
    expect(findNode(result, "X")).toBeNull();
  });

  it("updatePaneInTree returns the input for splits, absent ids and no-op changes", () => {
    const tree = V("s", pane("A", { label: "api" }), pane("B"));
    expect(updatePaneInTree(tree, "s", { label: "x" })).toBe(tree);
    expect(updatePaneInTree(tree, "Q", { label: "x" })).toBe(tree);
    expect(updatePaneInTree(tree, "A", { label: "api" })).toBe(tree);
  });
});

describe("findAdjacentPane", () => {
  it.each([
    ["right from the right-most pane", row3, "C", "right", null],
    ["right in a row", row3, "A", "right", "B"],
    ["left from the far right lands on the nearest pane", row3, "C", "left", "B"],
    // Into a right column split top and bottom: its first pane.
    ["right from the bottom-left pane", quad, "B", "right", "C"],
    // Moving left lands on the last pane of the left subtree.
    ["left from the top-right pane", quad, "C", "left", "B"],
    ["down within a column", quad, "A", "down", "B"],
    ["up from the top", quad, "A", "up", null],
    ["up from below a side-by-side group", twoOverOne, "C", "up", "B"],
    ["down from the group", twoOverOne, "B", "down", "C"],
    ["an absent pane", quad, "Q", "left", null],
  ])("%s", (_, make, from, direction, expected) => {
    expect(findAdjacentPane(make(), from, direction as "up")).toBe(expected);
  });
});

describe("migrateToTreeLayout", () => {
  const legacyPanes = (n: number) =>
    Array.from({ length: n }, (_, i) => ({ id: `p${i + 1}`, label: `L${i + 1}` }));

  it("returns a tree unchanged", () => {
    const layout = { root: row3() };
    expect(migrateToTreeLayout(layout)).toBe(layout);
  });

  it("turns a layout without panes into one new pane labelled Pane 1", () => {
    for (const legacy of [{ type: "grid", panes: [] }, {}, null]) {
      expect(migrateToTreeLayout(legacy).root).toMatchObject({ type: "pane", label: "Pane 1" });
    }
  });

  it("keeps a single pane's id, label, command and working folder", () => {
    const legacy = { type: "vertical", panes: [{ id: "a", label: "api", command: "make", workingDir: "srv" }] };
    expect(migrateToTreeLayout(legacy).root).toEqual({ type: "pane", ...legacy.panes[0] });
  });

  it.each([
    // [type, panes, shape, ratios of the splits in depth-first order]
    ["vertical", 2, "V(p1,p2)", [0.5]],
    ["vertical", 3, "V(p1,V(p2,p3))", [1 / 3, 0.5]],
    ["horizontal", 4, "H(p1,H(p2,H(p3,p4)))", [1 / 4, 1 / 3, 0.5]],
    ["diagonal", 3, "H(p1,H(p2,p3))", [1 / 3, 0.5]],
    ["grid", 2, "V(p1,p2)", [0.5]],
    ["grid", 3, "H(V(p1,p2),p3)", [2 / 3, 0.5]],
    ["grid", 4, "H(V(p1,p2),V(p3,p4))", [0.5, 0.5, 0.5]],
    ["grid", 5, "H(H(V(p1,p2),p3),V(p4,p5))", [3 / 5, 2 / 3, 0.5, 0.5]],
  ])("type %s with %i panes", (type, n, expectedShape, ratios) => {
    const { root } = migrateToTreeLayout({ type, panes: legacyPanes(n) });
    expect(shape(root)).toBe(expectedShape);
    const splitRatios: number[] = [];
    const walk = (node: LayoutNode) => {
      if (node.type === "split") {
        splitRatios.push(node.ratio);
        node.children.forEach(walk);
      }
    };
    walk(root);
    expect(splitRatios).toEqual(ratios);
    expect(getAllPanes(root).map((p) => p.label)).toEqual(legacyPanes(n).map((p) => p.label));
  });

  it("does not clamp the shares of a long chain", () => {
    const { root } = migrateToTreeLayout({ type: "vertical", panes: legacyPanes(12) });
    expect(ratioOf(root)).toBeCloseTo(1 / 12);
  });
});

describe("adjustWorkingDir", () => {
  it.each([
    ["src", "/a/b", "/a", "b/src"],
    ["src", "/a/b", "/c", undefined],
    ["//src", "/a/", "/a", "src"],
    ["src", "/a", "/a/src", undefined], // the new root itself
    ["src/", "/a", "/a/", "src"],
    ["x/y", "/home/u/p", "/", "home/u/p/x/y"],
    ["", "/a", "/a", undefined],
    [undefined, "/a", "/a", undefined],
    ["b", "/ab", "/a", undefined], // a sibling whose name merely begins with the root's
  ])("%j from %s to %s gives %j", (dir, oldRoot, newRoot, expected) => {
    expect(adjustWorkingDir(dir, oldRoot, newRoot)).toBe(expected);
  });
});

import { isPaneNode, type LayoutNode } from "../../lib/layoutTree";
import type { LayoutType, PaneEntry } from "./layoutPresets";

/** The look of a layout type over the panes that have a label or a command. */
export function LayoutTypePreview({ type, panes }: { type: LayoutType; panes: PaneEntry[] }) {
  const counted = panes.filter((p) => p.label || p.command);
  const cells = type === "single" ? 1 : Math.max(1, counted.length);
  const columns = type === "vertical" ? cells : type === "grid" ? Math.min(cells, 2) : 1;
  const rows = type === "horizontal" ? cells : type === "grid" ? Math.ceil(cells / 2) : 1;
  return (
    <div
      className="layout-preview"
      style={{ gridTemplateColumns: `repeat(${columns}, 1fr)`, gridTemplateRows: `repeat(${rows}, 1fr)` }}
    >
      {Array.from({ length: cells }, (_, i) => (
        <div key={i} className="layout-preview-cell">
          {type === "single" ? "Shell" : counted[i]?.label || "Shell"}
        </div>
      ))}
    </div>
  );
}

/** An existing layout's tree, split by split at its ratios. */
export function LayoutTreePreview({ node }: { node: LayoutNode }) {
  if (isPaneNode(node)) return <div className="layout-preview-cell">{node.label || "Pane"}</div>;
  const sizes = `${node.ratio}fr 2px ${1 - node.ratio}fr`;
  const style =
    node.direction === "horizontal"
      ? { display: "grid", gridTemplateRows: sizes, height: "100%" }
      : { display: "grid", gridTemplateColumns: sizes, height: "100%" };
  return (
    <div style={style}>
      <LayoutTreePreview node={node.children[0]} />
      <div className="layout-preview-bar" />
      <LayoutTreePreview node={node.children[1]} />
    </div>
  );
}

/** The four layout choices, each with its drawing. */
export function LayoutTypeButtons({ value, onChange }: { value: LayoutType; onChange(type: LayoutType): void }) {
  return (
    <div className="layout-type-buttons">
      {(
        [
          ["single", "Single shell"],
          ["horizontal", "Horizontal split"],
          ["vertical", "Vertical split"],
          ["grid", "Grid layout"],
        ] as const
      ).map(([type, label]) => (
        <button
          key={type}
          type="button"
          className={`layout-type-btn${value === type ? " active" : ""}`}
          onClick={() => onChange(type)}
        >
          <LayoutIcon type={type} />
          <span>{label}</span>
        </button>
      ))}
    </div>
  );
}

function LayoutIcon({ type }: { type: LayoutType }) {
  const box = { fill: "currentColor", opacity: 0.6 };
  return (
    <svg width="24" height="24" viewBox="0 0 24 24" aria-hidden>
      {type === "single" && <rect x="2" y="2" width="20" height="20" rx="2" {...box} />}
      {type === "horizontal" &&
        [2, 9, 16].map((y) => <rect key={y} x="2" y={y} width="20" height="6" rx="1" {...box} />)}
      {type === "vertical" && [2, 9, 16].map((x) => <rect key={x} x={x} y="2" width="6" height="20" rx="1" {...box} />)}
      {type === "grid" &&
        [
          [2, 2],
          [13, 2],
          [2, 13],
          [13, 13],
        ].map(([x, y]) => <rect key={`${x}${y}`} x={x} y={y} width="9" height="9" rx="1" {...box} />)}
    </svg>
  );
}

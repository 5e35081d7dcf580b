import { useRef, type ReactNode } from "react";
import type { SplitNode } from "../../lib/layoutTree";

interface Props {
  split: SplitNode;
  first: ReactNode;
  second: ReactNode;
  /** Called at most once per frame while the divider is dragged. */
  onRatioChange(splitId: string, ratio: number): void;
  onResizeEnd(): void;
}

/** A split drawn as a two-track grid with a 4 px divider between the tracks. */
export function SplitResizer({ split, first, second, onRatioChange, onResizeEnd }: Props) {
  const containerRef = useRef<HTMLDivElement>(null);
  const horizontal = split.direction === "horizontal";
  const tracks = `${split.ratio}fr 4px ${1 - split.ratio}fr`;

  const startDrag = (event: React.MouseEvent) => {
    event.preventDefault();
    event.stopPropagation();
    const container = containerRef.current;
    if (!container) return;
    const start = horizontal ? event.clientY : event.clientX;
    const startRatio = split.ratio;
    const body = document.body;
    body.classList.add("resizing");
    body.style.cursor = horizontal ? "row-resize" : "col-resize";
    let frame = 0;
    let latest = start;

    const move = (e: MouseEvent) => {
      latest = horizontal ? e.clientY : e.clientX;
      if (frame) return;
      frame = requestAnimationFrame(apply);
    };
    const apply = () => {
      frame = 0;
      const rect = container.getBoundingClientRect();
      const extent = horizontal ? rect.height : rect.width;
      if (extent <= 0) return;
      onRatioChange(split.id, startRatio + (latest - start) / extent);
    };
    const up = () => {
      window.removeEventListener("mousemove", move);
      window.removeEventListener("mouseup", up);
      // The last movement still counts.
      if (frame) {
        cancelAnimationFrame(frame);
        apply();
      }
      body.style.cursor = "";
      // Removed a frame later, so the click that ends the drag keeps the focus.
      requestAnimationFrame(() => {
        body.classList.remove("resizing");
        onResizeEnd();
      });
    };
    window.addEventListener("mousemove", move);
    window.addEventListener("mouseup", up);
  };

  return (
    <div
      ref={containerRef}
      className={`split-container split-${split.direction}`}
      data-split-id={split.id}
      style={horizontal ? { gridTemplateRows: tracks } : { gridTemplateColumns: tracks }}
    >
      {first}
      <div className={`split-resizer split-resizer-${split.direction}`} onMouseDown={startDrag} />
      {second}
    </div>
  );
}

import { useEffect, useRef, type RefObject } from "react";
import { GROUP_COLORS } from "../../stores/projectStore";
import { ContextMenuFrame } from "../ContextMenuFrame";

// The menu of one tab: its project's colour, pop out, close.

const CUSTOM_COLOR_START = "#7c8af5";

interface Props {
  position: { x: number; y: number };
  menuRef: RefObject<HTMLDivElement | null>;
  /** The tab's colour as shown (its project's, else its group's). */
  highlightColor?: string;
  /** The project's own colour. */
  projectColor?: string;
  onColorChange?: (color: string | undefined) => void;
  onPopOut(): void;
  onCloseTab(): void;
  onClose(): void;
}

/** The platform's colour picker; reports the colour once it is chosen. */
function CustomColorInput({ value, onPick }: { value: string; onPick(color: string): void }) {
  const inputRef = useRef<HTMLInputElement>(null);
  const onPickRef = useRef(onPick);
  onPickRef.current = onPick;
  useEffect(() => {
    const input = inputRef.current;
    if (!input) return;
    const onChange = () => onPickRef.current(input.value);
    input.addEventListener("change", onChange);
    return () => input.removeEventListener("change", onChange);
  }, []);
  return <input ref={inputRef} type="color" className="tab-color-input" defaultValue={value} />;
}

export function TabContextMenu({
  position,
  menuRef,
  highlightColor,
  projectColor,
  onColorChange,
  onPopOut,
  onCloseTab,
  onClose,
}: Props) {
  const choose = (color: string | undefined) => {
    onColorChange?.(color);
    onClose();
  };
  return (
    <ContextMenuFrame position={position} menuRef={menuRef} className="tab-context-menu">
      {onColorChange && (
        <>
          <div className="context-menu-label">Color</div>
          <div className="tab-color-swatches">
            {GROUP_COLORS.map((color) => (
              <button
                key={color}
                className={`tab-color-swatch${color === highlightColor ? " active" : ""}`}
                style={{ background: color }}
                title={color}
                onClick={() => choose(color)}
              />
            ))}
          </div>
          <label className="context-menu-item tab-color-custom">
            <span
              className="tab-color-custom-preview"
              style={{ background: highlightColor ?? "var(--accent)" }}
            />
            <span>Custom...</span>
            <CustomColorInput value={highlightColor ?? CUSTOM_COLOR_START} onPick={choose} />
          </label>
          {projectColor && (
            <button className="context-menu-item" onClick={() => choose(undefined)}>
              <span>Reset Color</span>
            </button>
          )}
          <div className="context-menu-separator" />
        </>
      )}
      <button
        className="context-menu-item"
        onClick={() => {
          onClose();
          onPopOut();
        }}
      >
        <span className="context-menu-icon">⧉</span>
        <span className="context-menu-text">Pop Out to New Window</span>
      </button>
      <button
        className="context-menu-item"
        onClick={() => {
          onClose();
          onCloseTab();
        }}
      >
        <span className="context-menu-icon">×</span>
        <span className="context-menu-text">Close Tab</span>
      </button>
    </ContextMenuFrame>
  );
}

import { forwardRef, type CSSProperties } from "react";
import { GROUP_COLORS } from "../../stores/projectStore";

export const PICKER_START_COLOR = "#89b4fa";

interface Props {
  color?: string;
  style?: CSSProperties;
  /** A swatch was chosen. */
  onPick(color: string): void;
  /** The platform's colour picker changed its colour. */
  onCustom(color: string): void;
  /** Given only for a colour of the row's own, which can be removed. */
  onReset?(): void;
}

/** The ten swatches, "Custom..." through the platform's colour picker, and "Reset Color". */
export const ColorPopover = forwardRef<HTMLDivElement, Props>(function ColorPopover(
  { color, style, onPick, onCustom, onReset },
  ref,
) {
  return (
    <div ref={ref} className="color-picker-popover" style={style} onClick={(e) => e.stopPropagation()}>
      <ColorChoices color={color} onPick={onPick} onCustom={onCustom} onReset={onReset} />
    </div>
  );
});

/** The choices themselves, shared by the popovers and the rows' colour submenu. */
export function ColorChoices({ color, onPick, onCustom, onReset }: Omit<Props, "style">) {
  return (
    <>
      <div className="color-swatches">
        {GROUP_COLORS.map((c) => (
          <button
            key={c}
            type="button"
            className={`color-swatch${c === color ? " active" : ""}`}
            style={{ background: c }}
            title={c}
            onClick={() => onPick(c)}
          />
        ))}
      </div>
      <label className="color-custom-btn">
        <span className="color-custom-preview" style={{ background: color ?? "var(--accent)" }} />
        Custom...
        <input
          type="color"
          className="color-custom-input"
          value={color ?? PICKER_START_COLOR}
          onChange={(e) => onCustom(e.target.value)}
        />
      </label>
      {onReset && (
        <button type="button" className="color-reset-btn" onClick={onReset}>
          Reset Color
        </button>
      )}
    </>
  );
}

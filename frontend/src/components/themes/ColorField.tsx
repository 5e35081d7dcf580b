import { useEffect, useState } from "react";

const HEX = /^#([0-9a-fA-F]{6}|[0-9a-fA-F]{8})$/;

/** The trimmed text when it is "#" with six or eight hex digits; null otherwise. */
export function acceptedColor(text: string): string | null {
  const trimmed = text.trim();
  return HEX.test(trimmed) ? trimmed : null;
}

/** One colour: a swatch holding the colour picker, and a hex field committed on Enter or leaving it. */
export function ColorField({ label, value, onChange }: { label: string; value: string; onChange: (color: string) => void }) {
  const [text, setText] = useState(value);
  useEffect(() => setText(value), [value]);

  const commit = () => {
    const color = acceptedColor(text);
    if (color) onChange(color);
    else setText(value);
  };

  return (
    <div className="theme-editor-color-row">
      <span className="theme-editor-color-label">{label}</span>
      <label className="theme-editor-color-swatch" style={{ background: value }}>
        <input type="color" aria-label={`${label} colour`} value={value.slice(0, 7)} onChange={(e) => onChange(e.target.value)} />
      </label>
      <input
        className="theme-editor-color-hex"
        aria-label={label}
        value={text}
        spellCheck={false}
        onChange={(e) => setText(e.target.value)}
        onBlur={commit}
        onKeyDown={(e) => {
          if (e.key === "Enter") commit();
        }}
      />
    </div>
  );
}

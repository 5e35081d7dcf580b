/**
 * A theme's miniature: the first colour as background, a bar in the second
 * with dots in the others except the last, and "Aa" in the last.
 */
export function ThemePreview({ colors }: { colors: string[] }) {
  const [background, bar, ...rest] = colors;
  const text = rest[rest.length - 1];
  return (
    <div className="theme-preview" style={{ background }}>
      <div className="theme-preview-bar" style={{ background: bar }}>
        {rest.slice(0, -1).map((color, i) => (
          <span key={i} className="theme-preview-dot" style={{ background: color }} />
        ))}
      </div>
      <span className="theme-preview-text" style={{ color: text }}>
        Aa
      </span>
    </div>
  );
}

import { findBridge } from "./shell/bridge";

// A style-sheet font list trimmed to what the machine has. The web view looks
// up every named family before it falls back, and a family that is not
// installed costs a fallback search for each new style of text (tens of ms at
// a terminal's first paint), so lists are handed over with only the families
// that are installed, in their order; generic families always stay.

const GENERIC_FAMILIES = new Set([
  "serif",
  "sans-serif",
  "monospace",
  "cursive",
  "fantasy",
  "system-ui",
  "ui-serif",
  "ui-sans-serif",
  "ui-monospace",
  "ui-rounded",
  "math",
  "emoji",
  "fangsong",
]);

/** The families of a font list as written, split at the commas outside quotes. */
function entries(list: string): string[] {
  const out: string[] = [];
  let current = "";
  let quote: string | null = null;
  for (const ch of list) {
    if (quote) {
      if (ch === quote) quote = null;
    } else if (ch === '"' || ch === "'") {
      quote = ch;
    } else if (ch === ",") {
      out.push(current.trim());
      current = "";
      continue;
    }
    current += ch;
  }
  out.push(current.trim());
  return out.filter(Boolean);
}

function unquoted(entry: string): string {
  const first = entry[0];
  if ((first === '"' || first === "'") && entry.endsWith(first) && entry.length >= 2) return entry.slice(1, -1);
  return entry.replace(/\s+/g, " ");
}

/**
 * `list` with the named families that are not in `installed` left out; the
 * list as it is when nothing is known about the machine, and "monospace" when
 * nothing of it is there.
 */
export function installedOnly(list: string, installed: readonly string[] | undefined): string {
  if (!installed) return list;
  const known = new Set(installed.map((name) => name.toLowerCase()));
  const kept = entries(list).filter((entry) => {
    const quoted = entry[0] === '"' || entry[0] === "'";
    const name = unquoted(entry).toLowerCase();
    return (!quoted && GENERIC_FAMILIES.has(name)) || known.has(name);
  });
  return kept.length > 0 ? kept.join(", ") : "monospace";
}

/** `installedOnly` against the families the native side found on this machine. */
export function withInstalledFonts(list: string): string {
  return installedOnly(list, findBridge()?.fonts);
}

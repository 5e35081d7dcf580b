// How the indicator and the changes overlay write a change: status badges,
// short paths, counts, the insertions' share of the dot, and the keys that
// move through the file list.

export function statusLetter(status: string): string {
  switch (status) {
    case "added":
    case "untracked":
      return "A";
    case "deleted":
      return "D";
    case "renamed":
      return "R";
    case "binary":
      return "B";
    default:
      return "M";
  }
}

export function statusClassName(status: string): string {
  switch (status) {
    case "added":
    case "untracked":
      return "status-added";
    case "deleted":
    case "renamed":
    case "binary":
      return `status-${status}`;
    default:
      return "status-modified";
  }
}

/** The last two segments of a longer path; a path of one or two stays whole. */
export function shortFilePath(path: string): string {
  const parts = path.split("/");
  return parts.length > 2 ? parts.slice(-2).join("/") : path;
}

/** "1 file", "5 files". */
export const fileCount = (n: number) => `${n} file${n === 1 ? "" : "s"}`;

/** The insertions' share of all changed lines in percent; even when there are none. */
export function insertionShare(insertions: number, deletions: number): number {
  const total = insertions + deletions;
  return total === 0 ? 50 : (insertions / total) * 100;
}

/** The file to select after a key: next or previous, staying at the ends; the first when none is selected. */
export function steppedFile(paths: string[], selected: string | null, step: 1 | -1): string | null {
  if (paths.length === 0) return null;
  const at = selected === null ? -1 : paths.indexOf(selected);
  if (at < 0) return paths[0];
  return paths[Math.min(Math.max(at + step, 0), paths.length - 1)];
}

/** Language ids of the native side that the diff editor lacks. */
const LANGUAGE_OVERRIDES: Record<string, string> = {
  astro: "html",
  svelte: "html",
  vue: "html",
  toml: "ini",
  zig: "plaintext",
  elixir: "plaintext",
  erlang: "plaintext",
  haskell: "plaintext",
  ocaml: "plaintext",
};

export const editorLanguage = (language: string) => LANGUAGE_OVERRIDES[language] ?? language;

/** A "#rrggbb" colour with an alpha byte appended; any other colour as it is. */
export function withAlpha(color: string, alpha: number): string {
  if (!/^#[0-9a-fA-F]{6}$/.test(color)) return color;
  return color + Math.round(alpha * 255).toString(16).padStart(2, "0");
}

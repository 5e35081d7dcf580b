import * as monaco from "monaco-editor/editor/editor.api";
import "monaco-editor/features/diffEditor/register";
import "monaco-editor/features/codicon/register";
import "monaco-editor/languages/definitions/register.all";
import EditorWorker from "monaco-editor/editor/editor.worker?worker";
import { isDarkColor } from "../../themes/colors";
import { withAlpha } from "./changeFormat";

// The diff editor, lean: the editor, its diff view, the codicons and the
// syntax definitions (each loaded when a file of its language first shows),
// with the one editor worker built from our own assets. Without a worker of
// ours Monaco inlines one as a data: URL, which WebKit refuses, and the diff
// then shows no marks.

export { monaco };

self.MonacoEnvironment = { getWorker: () => new EditorWorker() };

export const DIFF_THEME = "app-diff";

const FALLBACKS: Record<string, string> = {
  "--bg-primary": "#1e1e2e",
  "--bg-secondary": "#181825",
  "--text-muted": "#6c7086",
  "--success": "#a6e3a1",
  "--error": "#f38ba8",
  "--border": "#313244",
};

/** Defines and selects the diff theme from the page's current colours. */
export function defineDiffTheme(): void {
  const style = getComputedStyle(document.documentElement);
  const color = (name: string) => style.getPropertyValue(name).trim() || FALLBACKS[name];
  const background = color("--bg-primary");
  const dark = isDarkColor(background);
  const [line, text] = dark ? [0.12, 0.22] : [0.18, 0.3];
  monaco.editor.defineTheme(DIFF_THEME, {
    base: dark ? "vs-dark" : "vs",
    inherit: true,
    rules: [],
    colors: {
      "editor.background": background,
      "diffEditor.insertedLineBackground": withAlpha(color("--success"), line),
      "diffEditor.removedLineBackground": withAlpha(color("--error"), line),
      "diffEditor.insertedTextBackground": withAlpha(color("--success"), text),
      "diffEditor.removedTextBackground": withAlpha(color("--error"), text),
      "diffEditor.diagonalFill": color("--bg-secondary"),
      "diffEditor.border": color("--border"),
      "editorLineNumber.foreground": color("--text-muted"),
      "editor.lineHighlightBackground": "#00000000",
    },
  });
  monaco.editor.setTheme(DIFF_THEME);
}

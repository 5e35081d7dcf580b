import type { NoteAttachment } from "../../types/projects";

// The plain-text forms of a note: what the copy button puts on the clipboard
// and what a terminal (an agent, a shell) receives as input.

/** The note's markdown, then the attached files' paths. */
export function formatNoteForClipboard(content: string, attachments: NoteAttachment[]): string {
  if (attachments.length === 0) return content;
  return [content, "", "Attached files:", ...attachments.map((a) => `- ${a.filePath}`)].join("\n");
}

/** The attached files' paths first, one per line, then the note without markdown. */
export function formatNoteForTerminal(content: string, attachments: NoteAttachment[]): string {
  const text = stripMarkdown(content);
  if (attachments.length === 0) return text;
  return `${attachments.map((a) => a.filePath).join("\n")}\n${text}`;
}

const REPLACEMENTS: [RegExp, string][] = [
  [/```\w*\n?/g, ""],
  [/`([^`]+)`/g, "$1"],
  [/^#{1,6}\s+/gm, ""],
  [/\*\*\*(.+?)\*\*\*/g, "$1"],
  [/___(.+?)___/g, "$1"],
  [/\*\*(.+?)\*\*/g, "$1"],
  [/__(.+?)__/g, "$1"],
  [/\*(.+?)\*/g, "$1"],
  [/_(.+?)_/g, "$1"],
  [/~~(.+?)~~/g, "$1"],
  [/!\[([^\]]*)\]\([^)]*\)/g, "$1"],
  [/\[([^\]]*)\]\([^)]*\)/g, "$1"],
  [/^>\s?/gm, ""],
  [/^[-*_]{3,}\s*$/gm, ""],
  [/^(\s*)[-*+]\s+\[[ xX]\]\s+/gm, "$1"],
  [/^(\s*)[-*+]\s+/gm, "$1"],
  [/^(\s*)\d+\.\s+/gm, "$1"],
  [/\n{3,}/g, "\n\n"],
];

export function stripMarkdown(markdown: string): string {
  return REPLACEMENTS.reduce((text, [pattern, replacement]) => text.replace(pattern, replacement), markdown).trim();
}

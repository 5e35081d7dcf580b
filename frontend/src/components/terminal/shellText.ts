// Text that goes into or comes out of a terminal session.

/** The text in single quotes; an inner quote is closed, escaped and reopened. */
export function quoteForShell(text: string): string {
  return "'" + text.replace(/'/g, "'\\''") + "'";
}

// C0 controls, DEL and C1 controls. A shell's line editor acts on these
// before any quoting applies (a line feed runs the line, ^C interrupts,
// ESC starts a sequence), so no quoting makes them safe to type.
const CONTROL_CHARACTER = /[\u0000-\u001f\u007f-\u009f]/;

export const BRACKETED_PASTE_START = "\x1b[200~";
export const BRACKETED_PASTE_END = "\x1b[201~";

export interface DroppedPathsText {
  /** What to send to the session; null when no path can be sent. */
  text: string | null;
  /** Paths left out because their names hold control characters. */
  refused: string[];
}

/**
 * Dropped paths as typed input: each single-quoted, joined by spaces, no line
 * end. Paths whose names hold control characters are refused, and with the
 * terminal's bracketed paste on the whole text is sent as one paste.
 */
export function formatDroppedPaths(paths: string[], bracketedPaste: boolean): DroppedPathsText {
  const refused = paths.filter((p) => CONTROL_CHARACTER.test(p));
  const accepted = paths.filter((p) => !CONTROL_CHARACTER.test(p));
  if (accepted.length === 0) return { text: null, refused };
  const joined = accepted.map(quoteForShell).join(" ");
  return {
    text: bracketedPaste ? BRACKETED_PASTE_START + joined + BRACKETED_PASTE_END : joined,
    refused,
  };
}

/**
 * A session's raw output without its terminal control sequences: private
 * modes, CSI sequences, OSC sequences ended by BEL, and character-set
 * selections.
 */
export function stripControlSequences(text: string): string {
  return text
    .replace(/\x1b\[\??[0-9;]*[hlm]/g, "")
    .replace(/\x1b\[[0-9;]*[a-zA-Z]/g, "")
    .replace(/\x1b\][^\x07]*\x07/g, "")
    .replace(/\x1b[()][0-9AB]/g, "");
}

// ESC and the C1 controls (CSI among them): what could start a sequence.
const SEQUENCE_STARTERS = /[\u001b\u0080-\u009f]/g;

/**
 * Pasted text as it may reach a session: without ESC and C1 controls, so a
 * paste cannot end the bracketed paste (ESC[201~) and have the rest run as
 * typed, nor send any other sequence.
 */
export function sanitizePaste(text: string): string {
  return text.replace(SEQUENCE_STARTERS, "");
}

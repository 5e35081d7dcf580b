import { isInShell } from "../env";
import { ask, type MessageDialogOptions } from "../shell/dialog";

/** A warning question through the shell's dialog (the page's own outside the shell); true for yes. */
export async function askWarning(message: string, options: Omit<MessageDialogOptions, "kind"> = {}): Promise<boolean> {
  if (!isInShell()) return window.confirm(message);
  try {
    return await ask(message, { ...options, kind: "warning" });
  } catch (error) {
    console.error("Failed to ask:", error);
    return false;
  }
}

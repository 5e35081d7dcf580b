import { invoke } from "../shell/core";
import { findBridge } from "../shell/bridge";
import { isInShell } from "../env";

// Files that become note attachments: stored by the native side in the
// note-images folder, as bytes (pasted or dropped file objects) or by copying
// a path (files from the desktop, the file picker).

function readAsDataUrl(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject("Failed to read file");
    reader.readAsDataURL(file);
  });
}

/** Stores a file object's bytes; the stored file's path (a data: URL outside the shell). */
export async function saveNoteImage(file: File): Promise<string> {
  if (!isInShell()) return readAsDataUrl(file);
  let bytes: Uint8Array;
  try {
    bytes = new Uint8Array(await file.arrayBuffer());
  } catch {
    throw "Failed to read file";
  }
  return invoke<string>("notes_save_image", { data: Array.from(bytes), mimeType: file.type });
}

export function copyFileToNotes(sourcePath: string): Promise<string> {
  return invoke<string>("notes_copy_image", { sourcePath });
}

/**
 * The clipboard's image as a PNG file, read by the shell: a pasted image
 * reaches the page's paste event without its file. Null when there is none.
 */
export async function readClipboardImage(): Promise<File | null> {
  const png = await findBridge()?.readClipboardImage?.();
  if (!png) return null;
  const bytes = Uint8Array.from(atob(png), (c) => c.charCodeAt(0));
  return new File([bytes], "pasted-image.png", { type: "image/png" });
}

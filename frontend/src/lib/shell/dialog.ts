import { invokePlugin } from "./core";
import type { DialogFilter, DialogKind } from "./protocol";

export interface MessageDialogOptions {
  title?: string;
  kind?: DialogKind;
  okLabel?: string;
  cancelLabel?: string;
}

/** A yes/no question; true for yes. */
export function ask(message: string, options: MessageDialogOptions = {}): Promise<boolean> {
  return invokePlugin("plugin:dialog|ask", { message, ...options });
}

/** An OK/Cancel confirmation; true for OK. */
export function confirm(message: string, options: MessageDialogOptions = {}): Promise<boolean> {
  return invokePlugin("plugin:dialog|confirm", { message, ...options });
}

export async function message(text: string, options: MessageDialogOptions = {}): Promise<void> {
  await invokePlugin("plugin:dialog|message", { message: text, ...options });
}

export interface OpenDialogOptions {
  title?: string;
  defaultPath?: string;
  directory?: boolean;
  multiple?: boolean;
  filters?: DialogFilter[];
}

/** A file or folder picker: the chosen path(s), or null when cancelled. */
export function open(options: OpenDialogOptions = {}): Promise<string | string[] | null> {
  const { directory = false, multiple = false, ...rest } = options;
  return invokePlugin("plugin:dialog|open", { ...rest, directory, multiple });
}

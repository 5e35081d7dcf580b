// The page's calls into the shell's plugins and the shell's own events: every
// name, argument object and answer in one place, so that the native side can
// serve exactly this. Plugin commands travel through the bridge's invoke with
// the name "plugin:<facility>|<command>". Positions and sizes are physical
// screen pixels. Optional fields may be left out or sent as null.

export interface PhysicalPosition {
  x: number;
  y: number;
}

export interface PhysicalSize {
  width: number;
  height: number;
}

export type DialogKind = "info" | "warning" | "error";

export interface DialogFilter {
  name: string;
  extensions: string[];
}

/** Folders that "plugin:path|resolve_directory" names. */
export type BaseDirectory = "home" | "appData";

/** Answer of "plugin:updater|check" when an update exists. */
export interface UpdateMetadata {
  /** Handle of the found update, passed back to download_and_install. */
  rid: number;
  currentVersion: string;
  version: string;
  date?: string | null;
  body?: string | null;
}

/** Argument and answer of every plugin command the page calls. */
export interface PluginCommands {
  // Events; the bridge's emit and emitTo send these.
  "plugin:event|emit": { args: { event: string; payload: unknown }; answer: null };
  "plugin:event|emit_to": {
    args: { target: string; event: string; payload: unknown };
    answer: null;
  };

  // Windows; `label` names the window acted on (the caller's own for the
  // current window).
  "plugin:window|get_all_windows": { args: Record<string, never>; answer: string[] };
  "plugin:window|outer_position": { args: { label: string }; answer: PhysicalPosition };
  "plugin:window|inner_position": { args: { label: string }; answer: PhysicalPosition };
  "plugin:window|outer_size": { args: { label: string }; answer: PhysicalSize };
  "plugin:window|is_maximized": { args: { label: string }; answer: boolean };
  "plugin:window|set_title": { args: { label: string; value: string }; answer: null };
  "plugin:window|show": { args: { label: string }; answer: null };
  "plugin:window|hide": { args: { label: string }; answer: null };
  "plugin:window|set_position": {
    args: { label: string; value: PhysicalPosition };
    answer: null;
  };
  "plugin:window|set_ignore_cursor_events": {
    args: { label: string; value: boolean };
    answer: null;
  };

  // Dialogs (modal to the calling window).
  "plugin:dialog|ask": {
    args: { message: string; title?: string; kind?: DialogKind; okLabel?: string; cancelLabel?: string };
    answer: boolean;
  };
  "plugin:dialog|confirm": {
    args: { message: string; title?: string; kind?: DialogKind; okLabel?: string; cancelLabel?: string };
    answer: boolean;
  };
  "plugin:dialog|message": {
    args: { message: string; title?: string; kind?: DialogKind };
    answer: null;
  };
  /** One path, several paths (multiple), or null when cancelled. */
  "plugin:dialog|open": {
    args: {
      title?: string;
      defaultPath?: string;
      directory: boolean;
      multiple: boolean;
      filters?: DialogFilter[];
    };
    answer: string | string[] | null;
  };

  // Paths: an absolute folder path.
  "plugin:path|resolve_directory": { args: { directory: BaseDirectory }; answer: string };

  // Application.
  "plugin:app|version": { args: Record<string, never>; answer: string };

  // Process: restarts the application; answers only if the restart failed.
  "plugin:process|restart": { args: Record<string, never>; answer: null };

  // Opening a URL with the system's handler (http, https, mailto, tel).
  "plugin:shell|open": { args: { path: string }; answer: null };

  // Updater. Progress of download_and_install arrives as UPDATER_PROGRESS
  // events addressed to the calling window, all of them before the call
  // answers; it answers when the update is installed.
  "plugin:updater|check": { args: Record<string, never>; answer: UpdateMetadata | null };
  "plugin:updater|download_and_install": { args: { rid: number }; answer: null };
}

export type PluginCommand = keyof PluginCommands;
export type PluginArgs<C extends PluginCommand> = PluginCommands[C]["args"];
export type PluginAnswer<C extends PluginCommand> = PluginCommands[C]["answer"];

/** Every plugin command name the page uses, for the native side's table. */
export const PLUGIN_COMMANDS = [
  "plugin:event|emit",
  "plugin:event|emit_to",
  "plugin:window|get_all_windows",
  "plugin:window|outer_position",
  "plugin:window|inner_position",
  "plugin:window|outer_size",
  "plugin:window|is_maximized",
  "plugin:window|set_title",
  "plugin:window|show",
  "plugin:window|hide",
  "plugin:window|set_position",
  "plugin:window|set_ignore_cursor_events",
  "plugin:dialog|ask",
  "plugin:dialog|confirm",
  "plugin:dialog|message",
  "plugin:dialog|open",
  "plugin:path|resolve_directory",
  "plugin:app|version",
  "plugin:process|restart",
  "plugin:shell|open",
  "plugin:updater|check",
  "plugin:updater|download_and_install",
] as const satisfies readonly PluginCommand[];

// Events the shell sends to pages.

/** To one window after it moved; payload PhysicalPosition (outer). */
export const WINDOW_MOVED = "shell://window-moved";
/** To one window after it was resized; payload PhysicalSize (outer). */
export const WINDOW_RESIZED = "shell://window-resized";
/** To one window while files are dragged over its web view; payload DragDropPayload. */
export const DRAG_DROP = "shell://drag-drop";
/** To the window that called download_and_install; payload UpdaterProgress. */
export const UPDATER_PROGRESS = "shell://updater-progress";

/**
 * Files dragged from the desktop over the web view. Positions are physical
 * pixels relative to the web view's top-left corner.
 */
export type DragDropPayload =
  | { type: "enter"; paths: string[]; position: PhysicalPosition }
  | { type: "over"; position: PhysicalPosition }
  | { type: "drop"; paths: string[]; position: PhysicalPosition }
  | { type: "leave" };

export type UpdaterProgress =
  | { rid: number; event: "Started"; data: { contentLength: number | null } }
  | { rid: number; event: "Progress"; data: { chunkLength: number } }
  | { rid: number; event: "Finished" };

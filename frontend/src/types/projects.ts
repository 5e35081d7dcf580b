import type { PaneLayout } from "../lib/layoutTree";

// Records as the native store keeps them. They are held whole, keys this
// front end does not know included, and sent back whole on every save.

export interface NoteAttachment {
  id: string;
  filePath: string;
  fileName: string;
  mimeType: string;
  addedAt: string;
}

export interface NoteItem {
  id: string;
  content: string;
  createdAt: string;
  updatedAt: string;
  attachments?: NoteAttachment[];
  /** Category id → value id. */
  categoryValues?: Record<string, string>;
  starred?: boolean;
  [key: string]: unknown;
}

export interface PinnedServer {
  id: string;
  url: string;
  hostname: string;
  port: number;
  label?: string;
  pinnedAt: string;
  [key: string]: unknown;
}

export interface ProjectConfig {
  id: string;
  name: string;
  rootPath: string;
  terminalMode?: string;
  layout: PaneLayout;
  createdAt: string;
  updatedAt: string;
  color?: string;
  groupId?: string;
  isTemporary?: boolean;
  starred?: boolean;
  notes?: NoteItem[];
  pinnedServers?: PinnedServer[];
  [key: string]: unknown;
}

export interface ProjectGroup {
  id: string;
  name: string;
  color?: string;
  createdAt: string;
  updatedAt: string;
  notes?: NoteItem[];
  [key: string]: unknown;
}

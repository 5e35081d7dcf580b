import mime from "mime";
import { v4 as uuidv4 } from "uuid";
import type { NoteAttachment } from "../../types/projects";

// How an attachment is made, named and shown.

export const CODE_FILE_EXTENSIONS: readonly string[] = [
  "ts", "tsx", "js", "jsx", "py", "rs", "go", "java", "c", "cpp", "h", "hpp", "cs", "rb", "php", "swift",
  "kt", "scala", "sh", "bash", "zsh", "lua", "r", "m", "sql", "graphql", "yaml", "yml", "toml", "ini", "cfg",
];

export type AttachmentIconKind =
  | "file-image"
  | "file-play"
  | "file-headphone"
  | "file-text"
  | "file-spreadsheet"
  | "file-archive"
  | "file-code"
  | "file";

const CODE_TYPES = ["text/javascript", "application/json", "text/html", "text/css", "text/xml", "application/xml"];
const ARCHIVE_TYPES = ["application/zip", "application/gzip", "application/x-tar"];

export function attachmentIconKind(mimeType: string, fileName: string): AttachmentIconKind {
  if (mimeType.startsWith("image/")) return "file-image";
  if (mimeType.startsWith("video/")) return "file-play";
  if (mimeType.startsWith("audio/")) return "file-headphone";
  if (mimeType === "application/pdf") return "file-text";
  if (mimeType === "text/csv" || mimeType.includes("spreadsheet") || mimeType.includes("excel")) return "file-spreadsheet";
  if (ARCHIVE_TYPES.includes(mimeType) || mimeType.includes("compressed")) return "file-archive";
  if (CODE_TYPES.includes(mimeType)) return "file-code";
  const extension = fileName.split(".").pop()?.toLowerCase() ?? "";
  if (fileName.includes(".") && CODE_FILE_EXTENSIONS.includes(extension)) return "file-code";
  return "file";
}

/** The last "/" part of a path. */
export const baseName = (path: string): string => path.split("/").pop() ?? path;

/** The MIME type of a path by its extension, else "application/octet-stream". */
export const mimeTypeOfPath = (path: string): string => mime.getType(path) ?? "application/octet-stream";

export function makeAttachment(filePath: string, fileName: string, mimeType: string): NoteAttachment {
  return { id: uuidv4(), filePath, fileName, mimeType, addedAt: new Date().toISOString() };
}

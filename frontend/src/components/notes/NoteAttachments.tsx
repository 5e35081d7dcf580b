import { File as FileIcon, FileArchive, FileCode, FileHeadphone, FileImage, FilePlay, FileSpreadsheet, FileText, Paperclip, X } from "lucide-react";
import { useEffect, useState } from "react";
import { createPortal } from "react-dom";
import { attachmentIconKind, type AttachmentIconKind } from "../../lib/notes/attachmentKinds";
import { isInShell } from "../../lib/env";
import { convertFileSrc, invoke } from "../../lib/shell/core";
import { useSettingsStore } from "../../stores/settingsStore";
import type { NoteAttachment } from "../../types/projects";

const ICONS: Record<AttachmentIconKind, typeof FileIcon> = {
  "file-image": FileImage,
  "file-play": FilePlay,
  "file-headphone": FileHeadphone,
  "file-text": FileText,
  "file-spreadsheet": FileSpreadsheet,
  "file-archive": FileArchive,
  "file-code": FileCode,
  file: FileIcon,
};

export function AttachmentIcon({ attachment }: { attachment: NoteAttachment }) {
  const Icon = ICONS[attachmentIconKind(attachment.mimeType, attachment.fileName)];
  return <Icon size={16} />;
}

async function openAttachment(attachment: NoteAttachment): Promise<void> {
  if (!isInShell()) return;
  try {
    if (attachmentIconKind(attachment.mimeType, attachment.fileName) === "file-code")
      await useSettingsStore.getState().openInEditor(attachment.filePath);
    else await invoke("open_file_in_default_app", { path: attachment.filePath });
  } catch (error) {
    console.error("Failed to open file:", error);
  }
}

/** Local-file URLs of the attachments, by id; a list that changed again drops the older answer. */
function usePreviewUrls(attachments: NoteAttachment[]): Record<string, string> {
  const [urls, setUrls] = useState<Record<string, string>>({});
  useEffect(() => {
    let current = true;
    void Promise.resolve().then(() => {
      if (!current) return;
      const next: Record<string, string> = {};
      for (const a of attachments)
        next[a.id] = a.filePath.startsWith("data:") ? a.filePath : convertFileSrc(a.filePath);
      setUrls(next);
    });
    return () => {
      current = false;
    };
  }, [attachments]);
  return urls;
}

interface Props {
  attachments: NoteAttachment[];
  readOnly: boolean;
  onChange(attachments: NoteAttachment[]): void;
  onBrowse(): void;
}

export function NoteAttachmentList({ attachments, readOnly, onChange, onBrowse }: Props) {
  const urls = usePreviewUrls(attachments);
  const [renaming, setRenaming] = useState<string | null>(null);
  const [name, setName] = useState("");
  const [lightbox, setLightbox] = useState<string | null>(null);

  useEffect(() => {
    if (!lightbox) return;
    const onKey = (e: KeyboardEvent) => e.key === "Escape" && setLightbox(null);
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [lightbox]);

  const rename = (id: string) => {
    const trimmed = name.trim();
    setRenaming(null);
    if (trimmed) onChange(attachments.map((a) => (a.id === id ? { ...a, fileName: trimmed } : a)));
  };

  return (
    <div className="note-card-attachment-dropdown">
      {attachments.length === 0 ? (
        <div className="note-card-attachment-empty">No attachments</div>
      ) : (
        <ul className="note-card-attachment-list">
          {attachments.map((a) => {
            const url = urls[a.id];
            return (
              <li key={a.id} className="note-card-attachment-item">
                {a.mimeType.startsWith("image/") && url ? (
                  <img className="note-card-attachment-thumb" src={url} alt={a.fileName} onClick={() => setLightbox(url)} />
                ) : (
                  <button type="button" className="note-card-attachment-icon" title={a.fileName} onClick={() => void openAttachment(a)}>
                    <AttachmentIcon attachment={a} />
                  </button>
                )}
                {renaming === a.id ? (
                  <input
                    className="note-card-attachment-name-input"
                    autoFocus
                    value={name}
                    onChange={(e) => setName(e.target.value)}
                    onBlur={() => rename(a.id)}
                    onKeyDown={(e) => {
                      if (e.key === "Enter") rename(a.id);
                      if (e.key === "Escape") setRenaming(null);
                    }}
                  />
                ) : (
                  <span
                    className="note-card-attachment-name"
                    title={a.filePath}
                    onDoubleClick={() => {
                      if (readOnly) return;
                      setName(a.fileName);
                      setRenaming(a.id);
                    }}
                  >
                    {a.fileName}
                  </span>
                )}
                {!readOnly && (
                  <button
                    type="button"
                    className="note-card-attachment-remove"
                    title="Remove attachment"
                    onClick={() => onChange(attachments.filter((x) => x.id !== a.id))}
                  >
                    <X size={12} />
                  </button>
                )}
              </li>
            );
          })}
        </ul>
      )}
      {!readOnly && (
        <button type="button" className="note-card-attachment-browse" onClick={onBrowse}>
          <Paperclip size={12} /> Add file
        </button>
      )}
      {lightbox &&
        createPortal(
          <div className="note-card-lightbox" onMouseDown={(e) => e.target === e.currentTarget && setLightbox(null)}>
            <img className="note-card-lightbox-img" src={lightbox} alt="" />
          </div>,
          document.body,
        )}
    </div>
  );
}

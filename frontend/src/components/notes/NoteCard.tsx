import { Check, ChevronDown, ChevronUp, Copy, GripVertical, Maximize2, Paperclip, Star, Trash2 } from "lucide-react";
import { Suspense, lazy, useEffect, useRef, useState, type HTMLAttributes } from "react";
import { useClickOutside } from "../../hooks/useClickOutside";
import { isInsideElement } from "../../lib/dropPosition";
import { isInShell } from "../../lib/env";
import { holdListener } from "../../lib/listeners";
import { copyFileToNotes, saveNoteImage } from "../../lib/notes/attachments";
import { baseName, makeAttachment, mimeTypeOfPath } from "../../lib/notes/attachmentKinds";
import { UNASSIGNED, parseBoardId } from "../../lib/notes/boardNotes";
import { formatNoteForClipboard } from "../../lib/notes/noteText";
import { askWarning } from "../../lib/notes/question";
import { open as openFileDialog } from "../../lib/shell/dialog";
import { onDragDropEvent } from "../../lib/shell/webview";
import { useAgentExecutionStore } from "../../stores/agentExecutionStore";
import { useNotesStore } from "../../stores/notesStore";
import { useProjectStore } from "../../stores/projectStore";
import type { BoardNote, NoteTargetType } from "../../types/notes";
import type { NoteAttachment } from "../../types/projects";
import { setNoteDropActive } from "../terminal/dropFlags";
import "./notes.css";
import { AgentExecutionStatus } from "./AgentExecutionStatus";
import { NoteAttachmentList } from "./NoteAttachments";
import { NoteCategoryPicker } from "./NoteCategoryPicker";
import { NoteRunControls } from "./NoteRunControls";

// The editor and its markdown libraries come in a chunk of their own.
const NoteEditor = lazy(() => import("./editor/NoteEditor"));

const SAVE_DELAY_MS = 1_000;
const COPIED_MS = 1_500;
const ATTACHED_BADGE_MS = 1_200;

export interface NoteCardProps {
  note: BoardNote;
  compact?: boolean;
  dragHandleProps?: HTMLAttributes<HTMLElement>;
  onExpand?(): void;
  onCollapse?(): void;
  isExpanded?: boolean;
  onFullscreen?(): void;
  autoFocus?: boolean;
  onOpenCategoryManager?(): void;
  isSelectionMode?: boolean;
  isSelected?: boolean;
  onSelectionToggle?(): void;
  onEditStart?(id: string): void;
  onEditEnd?(): void;
  isStarred?: boolean;
  onToggleStar?(): void;
}

type Popup = "attachments" | "assign" | "categories" | null;

/**
 * The edited text, handed to the store 1 s after the last change, at once
 * when the editor loses the focus, and for the note it belonged to when the
 * card goes or shows another note.
 */
function useEditedText(note: BoardNote) {
  const [text, setText] = useState(note.content);
  const handedOver = useRef(note.content);
  const pending = useRef<{ id: string; text: string } | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);

  const flush = () => {
    if (timer.current) clearTimeout(timer.current);
    timer.current = null;
    const edit = pending.current;
    pending.current = null;
    if (!edit || edit.text === handedOver.current) return;
    handedOver.current = edit.text;
    void useNotesStore.getState().updateNote(edit.id, edit.text);
  };

  useEffect(() => {
    setText(note.content);
    handedOver.current = note.content;
  }, [note.content]);

  // The note shown changes or the card goes: its edit goes to its own note.
  useEffect(() => flush, [note.id]); // eslint-disable-line react-hooks/exhaustive-deps

  const change = (next: string) => {
    setText(next);
    pending.current = { id: note.id, text: next };
    if (timer.current) clearTimeout(timer.current);
    timer.current = setTimeout(flush, SAVE_DELAY_MS);
  };
  return { text, change, flush };
}

function ownerOf(note: BoardNote): { type: NoteTargetType; id: string } {
  const ownerKey = parseBoardId(note.id)?.ownerKey ?? UNASSIGNED;
  if (ownerKey === UNASSIGNED) return { type: "unassigned", id: UNASSIGNED };
  const isGroup = useProjectStore.getState().groups.some((g) => g.id === ownerKey);
  return { type: isGroup ? "group" : "project", id: ownerKey };
}

function OwnerBadge({ note }: { note: BoardNote }) {
  const projects = useProjectStore((s) => s.projects);
  const groups = useProjectStore((s) => s.groups);
  const [open, setOpen] = useState(false);
  const [search, setSearch] = useState("");
  const wrapper = useRef<HTMLDivElement>(null);
  const close = () => {
    setOpen(false);
    setSearch("");
  };
  useClickOutside([wrapper], close, open);
  const owner = ownerOf(note);
  const colorOf = (projectId: string) => {
    const project = projects.find((p) => p.id === projectId);
    return project?.color ?? groups.find((g) => g.id === project?.groupId)?.color;
  };
  const color = owner.type === "group" ? groups.find((g) => g.id === owner.id)?.color : colorOf(owner.id);
  const needle = search.toLowerCase();
  const matches = (name: string) => !needle || name.toLowerCase().includes(needle);
  const targets = [
    ...groups.filter((g) => g.id !== owner.id && matches(g.name)).map((g) => ({ type: "group" as const, id: g.id, name: g.name, color: g.color })),
    ...projects
      .filter((p) => p.id !== owner.id && matches(p.name))
      .map((p) => ({ type: "project" as const, id: p.id, name: p.name, color: colorOf(p.id) })),
  ];
  const offerUnassigned =
    owner.type !== "unassigned" && (!needle || "unassigned".includes(needle) || "no project".includes(needle));

  const move = (type: NoteTargetType, id?: string) => {
    close();
    void useNotesStore.getState().moveNote(note.id, type, id);
  };

  return (
    <div className="note-card-assign-wrapper" ref={wrapper}>
      <button
        type="button"
        className={`note-card-project-badge${owner.type === "unassigned" ? " unassigned" : ""}`}
        style={color ? ({ "--badge-color": color } as React.CSSProperties) : undefined}
        title="Change project assignment"
        onClick={() => (open ? close() : setOpen(true))}
      >
        <span className="note-card-project-badge-dot" />
        {note.folder ?? "No project"}
      </button>
      {open && (
        <div className="note-card-assign-dropdown">
          <input
            className="note-card-assign-search"
            placeholder="Search..."
            autoFocus
            value={search}
            onChange={(e) => setSearch(e.target.value)}
            onKeyDown={(e) => e.key === "Escape" && close()}
          />
          <div className="note-card-assign-list">
            {targets.map((t) => (
              <button key={t.id} type="button" className="note-card-assign-item" onClick={() => move(t.type, t.id)}>
                <span className="note-card-assign-dot" style={t.color ? { background: t.color } : undefined} />
                {t.name}
              </button>
            ))}
            {offerUnassigned && (
              <button type="button" className="note-card-assign-item" onClick={() => move("unassigned")}>
                <span className="note-card-assign-dot" />
                No project
              </button>
            )}
            {targets.length === 0 && !offerUnassigned && <div className="note-card-assign-empty">No matches</div>}
          </div>
        </div>
      )}
    </div>
  );
}

function formatTime(iso: string): string {
  const date = new Date(iso);
  return `${date.toLocaleDateString()} ${date.toLocaleTimeString([], { hour: "2-digit", minute: "2-digit" })}`;
}

export function NoteCard(props: NoteCardProps) {
  const { note, compact, dragHandleProps, isSelectionMode, isSelected, onSelectionToggle } = props;
  const categories = useNotesStore((s) => s.categories);
  const execution = useAgentExecutionStore((s) => s.executions[note.id]);
  const { text, change, flush } = useEditedText(note);
  const [attachments, setAttachments] = useState<NoteAttachment[]>(note.attachments);
  const [popup, setPopup] = useState<Popup>(null);
  const [copied, setCopied] = useState(false);
  const [dragOver, setDragOver] = useState(false);
  const [attached, setAttached] = useState(false);
  const card = useRef<HTMLDivElement>(null);
  const current = useRef(attachments);
  current.current = attachments;
  const readOnly = note.isReadonly;

  useEffect(() => setAttachments(note.attachments), [note.attachments]);

  const append = (added: NoteAttachment[]) => {
    if (added.length === 0) return;
    const next = [...current.current, ...added];
    current.current = next;
    setAttachments(next);
    void useNotesStore.getState().updateNoteAttachments(note.id, next);
  };
  const replace = (next: NoteAttachment[]) => {
    current.current = next;
    setAttachments(next);
    void useNotesStore.getState().updateNoteAttachments(note.id, next);
  };

  const attachFile = async (file: File) => {
    try {
      const path = await saveNoteImage(file);
      append([makeAttachment(path, file.name, file.type)]);
    } catch (error) {
      console.error("Failed to attach file:", error);
    }
  };

  const copyPath = async (path: string) => makeAttachment(await copyFileToNotes(path), baseName(path), mimeTypeOfPath(path));

  // Files from the desktop dropped on this card.
  const badgeTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const hovering = useRef(false);
  useEffect(() => {
    if (readOnly || !isInShell()) return;
    const clear = () => {
      setDragOver(false);
      setNoteDropActive(false);
    };
    const stop = holdListener(
      onDragDropEvent((event) => {
        const element = card.current;
        const inside = !!element && event.type !== "leave" && isInsideElement(event.position, element);
        if (event.type === "enter" || event.type === "over") {
          setDragOver(inside);
          if (inside) setNoteDropActive(true);
          else if (hovering.current) setNoteDropActive(false);
          hovering.current = inside;
          return;
        }
        hovering.current = false;
        clear();
        if (event.type !== "drop" || !inside) return;
        void Promise.all(
          event.paths.map((path) =>
            copyPath(path).then(
              (attachment) => append([attachment]),
              (error) => console.error("Failed to attach file from path:", error),
            ),
          ),
        ).then(() => {
          if (badgeTimer.current) clearTimeout(badgeTimer.current);
          setAttached(true);
          badgeTimer.current = setTimeout(() => setAttached(false), ATTACHED_BADGE_MS);
        });
      }),
    );
    return () => {
      stop();
      clear();
      if (badgeTimer.current) clearTimeout(badgeTimer.current);
    };
  }, [readOnly, note.id]); // eslint-disable-line react-hooks/exhaustive-deps

  const browse = async () => {
    try {
      const chosen = await openFileDialog({ multiple: true, title: "Attach files" });
      if (!chosen) return;
      const paths = Array.isArray(chosen) ? chosen : [chosen];
      append(await Promise.all(paths.map(copyPath)));
    } catch (error) {
      console.error("Failed to browse files:", error);
    }
  };

  const copy = async () => {
    try {
      await navigator.clipboard.writeText(formatNoteForClipboard(text, attachments));
      setCopied(true);
      setTimeout(() => setCopied(false), COPIED_MS);
    } catch (error) {
      console.error("Failed to copy:", error);
    }
  };

  const remove = async () => {
    if (text.trim() && !(await askWarning("Delete this note?", { title: "Confirm Delete" }))) return;
    await useNotesStore.getState().deleteNote(note.id);
  };

  const owner = ownerOf(note);
  const classes = [
    "note-card",
    compact && "compact",
    dragOver && "file-drag-over",
    isSelected && "selected",
    isSelectionMode && "selection-mode",
  ].filter(Boolean);

  return (
    <div
      ref={card}
      className={classes.join(" ")}
      data-note-id={note.id}
      tabIndex={-1}
      onMouseDownCapture={(e) => {
        if (!isSelectionMode) return;
        e.preventDefault();
        e.stopPropagation();
        onSelectionToggle?.();
      }}
      onFocus={(e) => {
        if ((e.target as Element).closest(".tiptap")) props.onEditStart?.(note.id);
      }}
      onBlur={(e) => {
        const next = e.relatedTarget as Element | null;
        if (next && (card.current?.contains(next) || next.closest(".tiptap-bubble-toolbar"))) return;
        props.onEditEnd?.();
      }}
      onPaste={(e) => {
        if (e.defaultPrevented || readOnly) return;
        const files = Array.from(e.clipboardData.files);
        if (files.length === 0) return;
        e.preventDefault();
        files.forEach((file) => void attachFile(file));
      }}
    >
      {compact && props.onFullscreen && (
        <button
          type="button"
          className="note-card-fullscreen-btn"
          title="Open fullscreen"
          onPointerDown={(e) => e.stopPropagation()}
          onClick={props.onFullscreen}
        >
          <Maximize2 size={12} />
        </button>
      )}
      {!compact && (
        <div className="note-card-header">
          {(props.onExpand || props.onCollapse) && (
            <button
              type="button"
              className="note-card-expand-btn"
              title={props.isExpanded ? "Collapse" : "Expand"}
              onClick={props.isExpanded ? props.onCollapse : props.onExpand}
            >
              {props.isExpanded ? <ChevronUp size={13} /> : <ChevronDown size={13} />}
            </button>
          )}
          <div className="note-card-meta">
            <OwnerBadge note={note} />
            <span className="note-card-date">{formatTime(note.updatedAt)}</span>
          </div>
        </div>
      )}
      <Suspense fallback={<div className="tiptap-editor-wrapper">{text}</div>}>
        <NoteEditor
          content={text}
          noteId={note.id}
          readOnly={readOnly}
          placeholder="Write a note..."
          autoFocus={props.autoFocus}
          onChange={change}
          onBlur={flush}
          onFileAttached={(file) => void attachFile(file)}
        />
      </Suspense>
      {popup === "attachments" && (
        <NoteAttachmentList attachments={attachments} readOnly={readOnly} onChange={replace} onBrowse={() => void browse()} />
      )}
      <div className="note-card-actions">
        <div className="note-card-actions-left">
          {dragHandleProps && (
            <span className="note-card-action-btn note-card-drag-handle" title="Drag to reorder" {...dragHandleProps}>
              <GripVertical size={13} />
            </span>
          )}
          {categories.length > 0 && (
            <NoteCategoryPicker
              note={note}
              categories={categories}
              open={popup === "categories"}
              setOpen={(open) => setPopup(open ? "categories" : null)}
              setNoteCategoryValue={(id, c, v) => void useNotesStore.getState().setNoteCategoryValue(id, c, v)}
              onOpenCategoryManager={props.onOpenCategoryManager}
            />
          )}
          {props.onToggleStar && (
            <button
              type="button"
              className={`note-card-action-btn note-card-star-btn${props.isStarred ? " starred" : ""}`}
              title={props.isStarred ? "Unstar note" : "Star note"}
              onClick={props.onToggleStar}
            >
              <Star size={13} fill={props.isStarred ? "currentColor" : "none"} />
            </button>
          )}
        </div>
        <div className="note-card-actions-right">
          {execution && <AgentExecutionStatus execution={execution} compact={compact} />}
          <NoteRunControls
            boardId={note.id}
            projectId={owner.type === "project" ? owner.id : null}
            text={text}
            attachments={attachments}
          />
          <button
            type="button"
            className={`note-card-action-btn note-card-attach-btn${popup === "attachments" ? " active" : ""}`}
            title={
              attachments.length === 0
                ? "Attachments"
                : `${attachments.length} attachment${attachments.length > 1 ? "s" : ""}`
            }
            onMouseDown={(e) => e.preventDefault()}
            onClick={() => {
              setPopup(popup === "attachments" ? null : "attachments");
              card.current?.focus();
            }}
          >
            <Paperclip size={13} />
            {attachments.length > 0 && <span className="note-card-attach-count">{attachments.length}</span>}
          </button>
          <button
            type="button"
            className={`note-card-action-btn note-card-copy-btn${copied ? " copied" : ""}`}
            title={copied ? "Copied!" : "Copy to clipboard"}
            onClick={() => void copy()}
          >
            {copied ? <Check size={13} /> : <Copy size={13} />}
          </button>
          <button type="button" className="note-card-action-btn note-card-delete-btn" title="Delete note" onClick={() => void remove()}>
            <Trash2 size={13} />
          </button>
        </div>
      </div>
      {isSelectionMode &&
        (isSelected ? (
          <div className="note-card-select-overlay">
            <span className="note-card-select-badge">
              <Check size={12} />
            </span>
          </div>
        ) : (
          <div className="note-card-selection-mode-overlay" />
        ))}
      {attached && <div className="note-card-drop-success">Attached</div>}
    </div>
  );
}

import { CodeBlockLowlight } from "@tiptap/extension-code-block-lowlight";
import { Link } from "@tiptap/extension-link";
import { TaskItem, TaskList } from "@tiptap/extension-list";
import { Table, TableCell, TableHeader, TableRow } from "@tiptap/extension-table";
import { Placeholder } from "@tiptap/extensions";
import { EditorContent, useEditor, type Editor } from "@tiptap/react";
import { StarterKit } from "@tiptap/starter-kit";
import { common, createLowlight } from "lowlight";
import { useEffect, useRef } from "react";
import { Markdown } from "tiptap-markdown";
import { findBridge } from "../../../lib/shell/bridge";
import { readClipboardImage } from "../../../lib/notes/attachments";
import { BubbleToolbar } from "./BubbleToolbar";
import "./noteEditor.css";

// The rich-text editor of a note. The note's content is markdown: read into
// the editor by markdown-it, written back after every edit.

export interface NoteEditorProps {
  content: string;
  onChange(markdown: string): void;
  onBlur?(): void;
  readOnly?: boolean;
  placeholder?: string;
  noteId?: string;
  onFileAttached?(file: File): void;
  autoFocus?: boolean;
}

const lowlight = createLowlight(common);

function markdownOf(editor: Editor): string {
  return (editor.storage as unknown as { markdown: { getMarkdown(): string } }).markdown.getMarkdown();
}

/**
 * Lets the plugins that append to a document (the empty line after a closing
 * table, list or code block; table repairs) do so now, unseen and unsaved.
 * Otherwise the first focus does it: WebKit focuses the editor inside the
 * focus command, whose transaction then no longer fits the document and throws.
 */
function settleDocument(editor: Editor): void {
  editor.view.dispatch(editor.state.tr.setMeta("preventUpdate", true).setMeta("addToHistory", false));
}

/** A paste without text may be an image that the page was given no file for. */
export const pasteMayHoldImage = (types: string[]): boolean =>
  !types.includes("text/plain") && !types.includes("Files");

/** Whether the focus moved into the editor's own toolbar. */
const intoToolbar = (target: EventTarget | null) =>
  target instanceof Element && target.closest(".tiptap-bubble-toolbar") !== null;

export function NoteEditor(props: NoteEditorProps) {
  const { content, readOnly = false, placeholder = "Write a note...", noteId, autoFocus } = props;
  const latest = useRef(props);
  latest.current = props;
  const lastKnown = useRef(content);

  const editor = useEditor(
    {
      immediatelyRender: false,
      editable: !readOnly,
      content,
      extensions: [
        StarterKit.configure({ heading: { levels: [1, 2, 3] }, codeBlock: false, link: false }),
        CodeBlockLowlight.configure({ lowlight }),
        Link.configure({ openOnClick: false }),
        Table.configure({ resizable: false }),
        TableRow,
        TableHeader,
        TableCell,
        TaskList,
        TaskItem.configure({ nested: true }),
        Placeholder.configure({ placeholder }),
        Markdown.configure({ html: false, transformPastedText: true, transformCopiedText: true }),
      ],
      editorProps: {
        handleKeyDown(view, event) {
          if (event.key !== "Enter" || !event.shiftKey || event.metaKey || event.ctrlKey) return false;
          const { state } = view;
          const br = state.schema.nodes.hardBreak;
          if (!br) return false;
          view.dispatch(state.tr.replaceSelectionWith(br.create()).scrollIntoView());
          view.focus();
          // WebKit draws the caret on the old line until the selection is set again.
          requestAnimationFrame(() => {
            const selection = window.getSelection();
            if (!selection || selection.rangeCount === 0) return;
            const range = selection.getRangeAt(0);
            selection.removeAllRanges();
            selection.addRange(range);
          });
          return true;
        },
        handlePaste(_view, event) {
          const files = Array.from(event.clipboardData?.items ?? [])
            .filter((item) => item.kind === "file")
            .map((item) => item.getAsFile())
            .filter((file): file is File => file !== null);
          const attach = latest.current.onFileAttached;
          if (files.length > 0) {
            files.forEach((file) => attach?.(file));
            event.preventDefault();
            return true;
          }
          // WebKitGTK gives a pasted image no file, only an inserted blob:
          // image; the shell reads it from the clipboard instead.
          const types = Array.from(event.clipboardData?.types ?? []);
          if (attach && findBridge()?.readClipboardImage && pasteMayHoldImage(types)) {
            event.preventDefault();
            readClipboardImage().then(
              (file) => file && attach(file),
              (error) => console.error("Failed to attach file:", error),
            );
            return true;
          }
          return false;
        },
        handleDrop(_view, event, _slice, moved) {
          if (moved) return false;
          const files = Array.from(event.dataTransfer?.files ?? []);
          if (files.length === 0) return false;
          files.forEach((file) => latest.current.onFileAttached?.(file));
          event.preventDefault();
          return true;
        },
      },
      onUpdate({ editor: changed }) {
        const markdown = markdownOf(changed);
        lastKnown.current = markdown;
        latest.current.onChange(markdown);
      },
      onBlur({ editor: blurred, event }) {
        if (!intoToolbar(event.relatedTarget)) {
          requestAnimationFrame(() => {
            if (blurred.isDestroyed || blurred.isFocused) return;
            const { anchor } = blurred.state.selection;
            blurred.commands.setTextSelection(anchor);
          });
        }
        latest.current.onBlur?.();
      },
    },
    [noteId, readOnly],
  );

  useEffect(() => {
    if (editor && !editor.isDestroyed) settleDocument(editor);
  }, [editor]);

  // Outside changes show only while the user is not typing here.
  useEffect(() => {
    if (!editor || editor.isDestroyed || content === lastKnown.current || editor.isFocused) return;
    editor.commands.setContent(content, { emitUpdate: false });
    settleDocument(editor);
    lastKnown.current = content;
  }, [editor, content]);

  useEffect(() => {
    if (editor && autoFocus) editor.commands.focus("end");
  }, [editor, autoFocus]);

  return (
    <div className="tiptap-editor-wrapper">
      <EditorContent editor={editor} />
      {editor && !readOnly && <BubbleToolbar editor={editor} />}
    </div>
  );
}

export default NoteEditor;

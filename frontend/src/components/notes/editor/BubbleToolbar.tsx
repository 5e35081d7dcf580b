import type { Editor } from "@tiptap/react";
import { BubbleMenu } from "@tiptap/react/menus";
import { useEffect, useRef, useState, type ReactNode } from "react";

// The floating toolbar over a selection. A press on it keeps the editor's
// focus, so the selection it acts on stays.

interface Button {
  title: string;
  label: ReactNode;
  active?: (editor: Editor) => boolean;
  run: (editor: Editor) => void;
}

const chain = (editor: Editor) => editor.chain().focus();

const GROUPS: Button[][] = [
  [
    { title: "Bold", label: <b>B</b>, active: (e) => e.isActive("bold"), run: (e) => chain(e).toggleBold().run() },
    { title: "Italic", label: <i>I</i>, active: (e) => e.isActive("italic"), run: (e) => chain(e).toggleItalic().run() },
    { title: "Strikethrough", label: <s>S</s>, active: (e) => e.isActive("strike"), run: (e) => chain(e).toggleStrike().run() },
    { title: "Inline Code", label: "</>", active: (e) => e.isActive("code"), run: (e) => chain(e).toggleCode().run() },
  ],
  [
    ...([1, 2, 3] as const).map((level) => ({
      title: `Heading ${level}`,
      label: `H${level}`,
      active: (e: Editor) => e.isActive("heading", { level }),
      run: (e: Editor) => chain(e).toggleHeading({ level }).run(),
    })),
    { title: "Blockquote", label: "❝", active: (e) => e.isActive("blockquote"), run: (e) => chain(e).toggleBlockquote().run() },
    { title: "Code Block", label: "{ }", active: (e) => e.isActive("codeBlock"), run: (e) => chain(e).toggleCodeBlock().run() },
  ],
  [
    { title: "Bullet List", label: "•", active: (e) => e.isActive("bulletList"), run: (e) => chain(e).toggleBulletList().run() },
    { title: "Ordered List", label: "1.", active: (e) => e.isActive("orderedList"), run: (e) => chain(e).toggleOrderedList().run() },
    { title: "Task List", label: "☑", active: (e) => e.isActive("taskList"), run: (e) => chain(e).toggleTaskList().run() },
  ],
];

// Stable props: the menu updates its plugin whenever they change.
const appendToBody = () => document.body;
const FIXED = { strategy: "fixed" } as const;
const showOverSelection = ({ editor, from, to }: { editor: Editor; from: number; to: number }) =>
  editor.isEditable && from !== to;
const keepEditorFocus = (event: React.MouseEvent) => {
  if (!(event.target instanceof HTMLInputElement)) event.preventDefault();
};

/** The address a typed link text stands for; null removes the link. */
export function linkAddress(text: string): string | null {
  const trimmed = text.trim();
  if (!trimmed) return null;
  return trimmed.startsWith("http") ? trimmed : `https://${trimmed}`;
}

export function BubbleToolbar({ editor }: { editor: Editor }) {
  const [linkOpen, setLinkOpen] = useState(false);
  const [linkText, setLinkText] = useState("");
  const [, redraw] = useState(0);
  const input = useRef<HTMLInputElement>(null);

  // Active marks follow the selection and the document; not every
  // transaction: the menu's own option updates are transactions too.
  useEffect(() => {
    const update = () => redraw((n) => n + 1);
    editor.on("selectionUpdate", update);
    editor.on("update", update);
    return () => {
      editor.off("selectionUpdate", update);
      editor.off("update", update);
    };
  }, [editor]);

  useEffect(() => {
    if (linkOpen) input.current?.focus();
  }, [linkOpen]);

  const closeLink = () => {
    setLinkOpen(false);
    setLinkText("");
  };
  const applyLink = () => {
    if (!linkOpen) return;
    const href = linkAddress(linkText);
    const range = editor.chain().focus().extendMarkRange("link");
    (href ? range.setLink({ href }) : range.unsetLink()).run();
    closeLink();
  };

  return (
    <BubbleMenu
      editor={editor}
      className="tiptap-bubble-toolbar"
      appendTo={appendToBody}
      options={FIXED}
      shouldShow={showOverSelection}
      onMouseDown={keepEditorFocus}
    >
      {GROUPS.map((group, index) => (
        <span key={index} className="tiptap-bubble-group-wrap">
          {index > 0 && <span className="tiptap-bubble-separator" />}
          <span className="tiptap-bubble-group">
            {group.map((button) => (
              <button
                key={button.title}
                type="button"
                title={button.title}
                className={`tiptap-bubble-btn${button.active?.(editor) ? " active" : ""}`}
                onClick={() => button.run(editor)}
              >
                {button.label}
              </button>
            ))}
          </span>
        </span>
      ))}
      <span className="tiptap-bubble-separator" />
      <span className="tiptap-bubble-group">
        {linkOpen ? (
          <span className="tiptap-link-input-wrapper">
            <input
              ref={input}
              className="tiptap-link-input"
              placeholder="https://..."
              value={linkText}
              onChange={(e) => setLinkText(e.target.value)}
              onBlur={applyLink}
              onKeyDown={(e) => {
                if (e.key === "Enter") {
                  e.preventDefault();
                  applyLink();
                } else if (e.key === "Escape") {
                  e.preventDefault();
                  closeLink();
                  editor.commands.focus();
                }
              }}
            />
          </span>
        ) : (
          <button
            type="button"
            title="Link"
            className={`tiptap-bubble-btn${editor.isActive("link") ? " active" : ""}`}
            onClick={() => {
              setLinkText((editor.getAttributes("link").href as string | undefined) ?? "");
              setLinkOpen(true);
            }}
          >
            🔗
          </button>
        )}
        <button
          type="button"
          title="Insert Table"
          className="tiptap-bubble-btn"
          onClick={() => chain(editor).insertTable({ rows: 3, cols: 3, withHeaderRow: true }).run()}
        >
          ▦
        </button>
      </span>
    </BubbleMenu>
  );
}

import { Check } from "lucide-react";
import { useRef } from "react";
import { createPortal } from "react-dom";
import { useClickOutside } from "../../hooks/useClickOutside";
import type { BoardNote, NoteCategory, NoteCategoryValue } from "../../types/notes";
import { useFloatingPosition } from "./useFloatingPosition";

interface Props {
  note: BoardNote;
  categories: NoteCategory[];
  open: boolean;
  setOpen(open: boolean): void;
  setNoteCategoryValue(id: string, categoryId: string, valueId: string | null): void;
  onOpenCategoryManager?(): void;
}

/** The note's values that still exist, in the order of the categories. */
export function noteValues(note: Pick<BoardNote, "categoryValues">, categories: NoteCategory[]): NoteCategoryValue[] {
  return categories.flatMap((category) => {
    const value = category.values.find((v) => v.id === note.categoryValues[category.id]);
    return value ? [value] : [];
  });
}

export function NoteCategoryPicker({ note, categories, open, setOpen, setNoteCategoryValue, onOpenCategoryManager }: Props) {
  const wrapper = useRef<HTMLDivElement>(null);
  const menu = useFloatingPosition<HTMLDivElement>(open, wrapper, { preferY: "top" });
  useClickOutside([wrapper, menu], () => setOpen(false), open);
  const values = noteValues(note, categories);
  const [first, second] = values;

  return (
    <div className="note-card-category-wrapper" ref={wrapper}>
      <button
        type="button"
        className="note-card-action-btn note-card-category-dot"
        title={values.length ? values.map((v) => v.label).join(", ") : "Set category"}
        onClick={() => setOpen(!open)}
      >
        <span className={`note-card-category-dot-circle${first ? "" : " empty"}`} style={first ? { background: first.color } : undefined} />
        {second?.shortText && (
          <span className="note-card-category-short" style={{ color: second.color }}>
            {second.shortText}
          </span>
        )}
        {values.length > 2 && <span className="note-card-category-extra">+{values.length - 2}</span>}
      </button>
      {open &&
        createPortal(
          <div className="note-card-category-dropdown" ref={menu}>
            {categories.map((category) => (
              <div key={category.id} className="note-card-category-section">
                <div className="note-card-category-section-name">{category.name}</div>
                {category.values.map((value) => {
                  const selected = note.categoryValues[category.id] === value.id;
                  return (
                    <button
                      key={value.id}
                      type="button"
                      className={`note-card-category-item${selected ? " selected" : ""}`}
                      onClick={() => setNoteCategoryValue(note.id, category.id, selected ? null : value.id)}
                    >
                      <span className="note-card-category-item-dot" style={{ background: value.color }} />
                      <span className="note-card-category-item-label">{value.label}</span>
                      {selected && <Check size={12} />}
                    </button>
                  );
                })}
              </div>
            ))}
            {onOpenCategoryManager && (
              <button
                type="button"
                className="note-card-category-manage"
                onClick={() => {
                  setOpen(false);
                  onOpenCategoryManager();
                }}
              >
                Manage categories
              </button>
            )}
          </div>,
          document.body,
        )}
    </div>
  );
}

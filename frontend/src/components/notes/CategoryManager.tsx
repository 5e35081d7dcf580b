import { DndContext, PointerSensor, closestCenter, useSensor, useSensors, type DragEndEvent } from "@dnd-kit/core";
import { SortableContext, useSortable, verticalListSortingStrategy } from "@dnd-kit/sortable";
import { CSS } from "@dnd-kit/utilities";
import { GripVertical, Plus, Trash2 } from "lucide-react";
import { useEffect, useRef, useState, type ReactNode } from "react";
import { v4 as uuidv4 } from "uuid";
import { useClickOutside } from "../../hooks/useClickOutside";
import { askWarning } from "../../lib/notes/question";
import { GROUP_COLORS } from "../../stores/projectStore";
import { useNotesStore } from "../../stores/notesStore";
import type { NoteCategory, NoteCategoryValue } from "../../types/notes";
import { noteCount, useCategoryUsage } from "./categoryUsage";
import { useFloatingPosition } from "./useFloatingPosition";

/** The first palette colour no other value uses; the first one when all are taken. */
export function nextValueColor(values: NoteCategoryValue[]): string {
  return GROUP_COLORS.find((color) => !values.some((v) => v.color === color)) ?? GROUP_COLORS[0];
}

const store = () => useNotesStore.getState();

function useDragSensors() {
  return useSensors(useSensor(PointerSensor, { activationConstraint: { distance: 5 } }));
}

function onDragEnd(reorder: (activeId: string, overId: string) => void) {
  return ({ active, over }: DragEndEvent) => {
    if (over && active.id !== over.id) reorder(String(active.id), String(over.id));
  };
}

function Sortable({ id, className, children }: { id: string; className: string; children: (handle: ReactNode) => ReactNode }) {
  const { attributes, listeners, setNodeRef, transform, transition } = useSortable({ id });
  const handle = (
    <span className={`${className}-drag-handle`} {...attributes} {...listeners}>
      <GripVertical size={12} />
    </span>
  );
  return (
    <div ref={setNodeRef} className={className} style={{ transform: CSS.Translate.toString(transform), transition }}>
      {children(handle)}
    </div>
  );
}

/** A text field committed on Enter or leaving it; `commit` gives false to show the old text again. */
function CommitField(props: {
  value: string;
  className: string;
  placeholder?: string;
  title?: string;
  maxLength?: number;
  commit(text: string): void;
}) {
  const [text, setText] = useState(props.value);
  useEffect(() => setText(props.value), [props.value]);
  return (
    <input
      className={props.className}
      value={text}
      placeholder={props.placeholder}
      title={props.title}
      onChange={(e) => setText(props.maxLength ? e.target.value.slice(0, props.maxLength) : e.target.value)}
      onBlur={() => {
        props.commit(text);
        setText(props.value);
      }}
      onKeyDown={(e) => {
        if (e.key === "Enter") (e.target as HTMLInputElement).blur();
      }}
    />
  );
}

function ColorPicker({ value, onChoose }: { value: string; onChoose(color: string): void }) {
  const [open, setOpen] = useState(false);
  const button = useRef<HTMLButtonElement>(null);
  const popup = useFloatingPosition<HTMLDivElement>(open, button, { preferY: "bottom", alignX: "left", gap: 4 });
  useClickOutside([button, popup], () => setOpen(false), open);
  const choose = (color: string) => {
    setOpen(false);
    onChoose(color);
  };
  return (
    <>
      <button
        ref={button}
        type="button"
        className="category-value-color-btn"
        title="Change color"
        style={{ background: value }}
        onClick={() => setOpen(!open)}
      />
      {open && (
        <div className="category-color-picker" ref={popup}>
          <div className="category-color-swatches">
            {GROUP_COLORS.map((color) => (
              <button
                key={color}
                type="button"
                className={`category-color-swatch${color === value ? " active" : ""}`}
                style={{ background: color }}
                onClick={() => choose(color)}
              />
            ))}
          </div>
          <label className="category-color-custom">
            <span className="category-color-custom-preview" style={{ background: value }} />
            Custom...
            <input type="color" className="category-color-native-input" value={value} onChange={(e) => choose(e.target.value)} />
          </label>
        </div>
      )}
    </>
  );
}

function ValueRow({ category, value, usage }: { category: NoteCategory; value: NoteCategoryValue; usage: number }) {
  const update = (changes: Partial<NoteCategoryValue>) => void store().updateCategoryValue(category.id, value.id, changes);
  const remove = async () => {
    if (
      usage > 0 &&
      !(await askWarning(`"${value.label}" is assigned to ${noteCount(usage)}. Delete it?`, { title: "Delete Value?" }))
    )
      return;
    await store().deleteCategoryValue(category.id, value.id);
  };
  return (
    <Sortable id={value.id} className="category-value-row">
      {(handle) => (
        <>
          {handle}
          <ColorPicker value={value.color} onChoose={(color) => update({ color })} />
          <CommitField
            className="category-value-label-input"
            value={value.label}
            commit={(text) => {
              const label = text.trim();
              if (label && label !== value.label) update({ label });
            }}
          />
          <CommitField
            className="category-value-short-input"
            value={value.shortText ?? ""}
            placeholder="..."
            title="Short text (1-3 chars)"
            maxLength={3}
            commit={(text) => {
              const short = text.trim().slice(0, 3);
              if (short === (value.shortText ?? "")) return;
              // Left undefined, the key is not sent: the short text is gone.
              update({ shortText: short || undefined });
            }}
          />
          <span className="category-value-usage">{usage > 0 ? usage : ""}</span>
          <button type="button" className="category-value-delete" title="Delete value" onClick={() => void remove()}>
            <Trash2 size={12} />
          </button>
        </>
      )}
    </Sortable>
  );
}

function CategoryBlock({ category, usage }: { category: NoteCategory; usage: ReturnType<typeof useCategoryUsage> }) {
  const sensors = useDragSensors();
  const used = usage.byCategory[category.id] ?? 0;
  const remove = async () => {
    if (
      used > 0 &&
      !(await askWarning(
        `"${category.name}" is used by ${noteCount(used)}. Deleting it will remove all its values from those notes.`,
        { title: "Delete Category?" },
      ))
    )
      return;
    await store().deleteCategory(category.id);
  };
  const addValue = () =>
    void store().addCategoryValue(category.id, { id: uuidv4(), label: "New Value", color: nextValueColor(category.values) });

  return (
    <Sortable id={category.id} className="category-block">
      {(handle) => (
        <>
          <div className="category-block-header">
            {handle}
            <CommitField
              className="category-block-name-input"
              value={category.name}
              commit={(text) => {
                const name = text.trim();
                if (name && name !== category.name) void store().updateCategory(category.id, { name });
              }}
            />
            {used > 0 && <span className="category-block-usage">{noteCount(used)}</span>}
            <button type="button" className="category-block-delete" title="Delete category" onClick={() => void remove()}>
              <Trash2 size={13} />
            </button>
          </div>
          <div className="category-value-list">
            <DndContext
              sensors={sensors}
              collisionDetection={closestCenter}
              onDragEnd={onDragEnd((a, o) => void store().reorderCategoryValues(category.id, a, o))}
            >
              <SortableContext items={category.values.map((v) => v.id)} strategy={verticalListSortingStrategy}>
                {category.values.map((value) => (
                  <ValueRow
                    key={value.id}
                    category={category}
                    value={value}
                    usage={usage.byValue[`${category.id}:${value.id}`] ?? 0}
                  />
                ))}
              </SortableContext>
            </DndContext>
            <button type="button" className="category-add-value-btn" onClick={addValue}>
              <Plus size={12} /> Add value
            </button>
          </div>
        </>
      )}
    </Sortable>
  );
}

export function CategoryManager({ onClose }: { onClose(): void }) {
  const categories = useNotesStore((s) => s.categories);
  const usage = useCategoryUsage();
  const sensors = useDragSensors();

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape") onClose();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [onClose]);

  const addCategory = () =>
    void store().addCategory({ id: uuidv4(), name: "New Category", values: [], createdAt: new Date().toISOString() });

  return (
    <div className="category-modal-overlay" onMouseDown={(e) => e.target === e.currentTarget && onClose()}>
      <div className="category-modal" role="dialog">
        <div className="category-modal-header">
          <h3>Manage Categories</h3>
          <button type="button" className="category-modal-close" aria-label="Close" onClick={onClose}>
            ×
          </button>
        </div>
        <div className="category-modal-body">
          <DndContext
            sensors={sensors}
            collisionDetection={closestCenter}
            onDragEnd={onDragEnd((a, o) => void store().reorderCategories(a, o))}
          >
            <SortableContext items={categories.map((c) => c.id)} strategy={verticalListSortingStrategy}>
              {categories.map((category) => (
                <CategoryBlock key={category.id} category={category} usage={usage} />
              ))}
            </SortableContext>
          </DndContext>
          <button type="button" className="category-add-btn" onClick={addCategory}>
            <Plus size={13} /> Add Category
          </button>
        </div>
      </div>
    </div>
  );
}

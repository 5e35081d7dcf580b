import { X } from "lucide-react";
import { useRef, useState } from "react";
import { useShallow } from "zustand/react/shallow";
import { useClickOutside } from "../../hooks/useClickOutside";
import { useNotesStore } from "../../stores/notesStore";
import { useNoteSelectionStore } from "../../stores/noteSelectionStore";

export function BulkActionBar() {
  const count = useNoteSelectionStore((s) => s.selectedNoteIds.size);
  const { bulkDelete, bulkSetCategory, clearSelection } = useNoteSelectionStore(
    useShallow((s) => ({ bulkDelete: s.bulkDelete, bulkSetCategory: s.bulkSetCategory, clearSelection: s.clearSelection })),
  );
  const categories = useNotesStore((s) => s.categories);
  const [open, setOpen] = useState(false);
  const wrapper = useRef<HTMLDivElement>(null);
  useClickOutside([wrapper], () => setOpen(false), open);

  const choose = (categoryId: string, valueId: string | null) => {
    setOpen(false);
    void bulkSetCategory(categoryId, valueId);
  };

  return (
    <div className="bulk-action-bar">
      <span className="bulk-action-count">{count} selected</span>
      {categories.length > 0 && (
        <div className="bulk-action-category-wrapper" ref={wrapper}>
          <button type="button" className="bulk-action-btn" disabled={count === 0} onClick={() => setOpen(!open)}>
            Category
          </button>
          {open && (
            <div className="bulk-action-category-dropdown">
              {categories.map((category) => (
                <div key={category.id} className="bulk-action-category-section">
                  <div className="bulk-action-category-section-name">{category.name}</div>
                  {category.values.map((value) => (
                    <button
                      key={value.id}
                      type="button"
                      className="bulk-action-category-item"
                      onClick={() => choose(category.id, value.id)}
                    >
                      <span className="bulk-action-category-dot" style={{ background: value.color }} />
                      {value.label}
                    </button>
                  ))}
                  <button type="button" className="bulk-action-category-clear" onClick={() => choose(category.id, null)}>
                    Clear {category.name}
                  </button>
                </div>
              ))}
            </div>
          )}
        </div>
      )}
      <button type="button" className="bulk-action-btn bulk-action-delete" disabled={count === 0} onClick={() => void bulkDelete()}>
        Delete
      </button>
      <button type="button" className="bulk-action-close" title="Clear selection" onClick={clearSelection}>
        <X size={14} />
      </button>
    </div>
  );
}

import { useSortable } from "@dnd-kit/sortable";
import { CSS } from "@dnd-kit/utilities";
import { NoteCard, type NoteCardProps } from "./NoteCard";

/** A note card as an item of a sortable list, dragged by its handle only. */
export function SortableNoteCard(props: NoteCardProps & { sortableId?: string }) {
  const { sortableId = props.note.id, ...cardProps } = props;
  const { attributes, listeners, setNodeRef, transform, transition, isDragging, isOver } = useSortable({ id: sortableId });
  return (
    <div
      ref={setNodeRef}
      className={`note-card-sortable-wrapper${isDragging ? " dragging" : ""}${isOver && !isDragging ? " drag-over" : ""}`}
      style={{ transform: CSS.Translate.toString(transform), transition }}
    >
      <NoteCard {...cardProps} dragHandleProps={{ ...attributes, ...listeners }} />
    </div>
  );
}

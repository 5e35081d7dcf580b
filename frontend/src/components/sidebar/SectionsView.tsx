import { DndContext, PointerSensor, useSensor, useSensors, type DragEndEvent, type Modifier } from "@dnd-kit/core";
import { SortableContext, useSortable, verticalListSortingStrategy } from "@dnd-kit/sortable";
import { CSS } from "@dnd-kit/utilities";
import { useLayoutEffect, useRef, type HTMLAttributes, type ReactNode } from "react";
import { useSettingsStore } from "../../stores/settingsStore";
import {
  SECTION_RESIZABLE_FROM,
  appliedSectionHeight,
  clampSectionHeight,
  moveSection,
  usableSectionSizes,
  withSectionHeight,
  type SectionId,
} from "./sizeRules";

/** Sections move up and down only. */
const verticalOnly: Modifier = ({ transform }) => ({ ...transform, x: 0 });

interface Props {
  order: SectionId[];
  collapsed: Record<string, boolean>;
  render(id: SectionId, dragListeners: HTMLAttributes<HTMLElement>): ReactNode;
}

/** The sections as a sortable column, each followed by a separator that resizes it. */
export function SectionsView({ order, collapsed, render }: Props) {
  const sensors = useSensors(useSensor(PointerSensor, { activationConstraint: { distance: 5 } }));
  const onDragEnd = ({ active, over }: DragEndEvent) => {
    if (!over) return;
    const settings = useSettingsStore.getState();
    const next = moveSection(settings.sidebarSectionOrder, String(active.id), String(over.id));
    if (next) settings.setSidebarSectionOrder(next);
  };
  return (
    <DndContext sensors={sensors} modifiers={[verticalOnly]} onDragEnd={onDragEnd}>
      <SortableContext items={order} strategy={verticalListSortingStrategy}>
        <div className="sidebar-sections">
          {order.map((id) => (
            <SortableSection key={id} id={id} collapsed={!!collapsed[id]} render={render} />
          ))}
        </div>
      </SortableContext>
    </DndContext>
  );
}

function SortableSection({ id, collapsed, render }: { id: SectionId; collapsed: boolean; render: Props["render"] }) {
  const sortable = useSortable({ id });
  const box = useRef<HTMLDivElement>(null);
  const saved = useSettingsStore((s) => s.sidebarSectionSizes);
  const height = appliedSectionHeight(usableSectionSizes(saved), id, collapsed);

  // The saved height is a limit on the section; collapsing removes it.
  useLayoutEffect(() => {
    const el = box.current;
    if (!el) return;
    el.style.maxHeight = height === null ? "" : `${height}px`;
    el.style.overflowY = height === null ? "" : "auto";
  }, [height]);

  const save = (next: number | null) => {
    const settings = useSettingsStore.getState();
    settings.setSidebarSectionSizes(withSectionHeight(usableSectionSizes(settings.sidebarSectionSizes), id, next));
  };

  const onSeparatorDown = (e: React.PointerEvent) => {
    const el = box.current;
    if (!el || el.scrollHeight < SECTION_RESIZABLE_FROM) return;
    e.preventDefault();
    const startY = e.clientY;
    const startHeight = el.getBoundingClientRect().height;
    const content = el.scrollHeight;
    document.body.style.cursor = "row-resize";
    let shown = startHeight;
    const move = (ev: PointerEvent) => {
      shown = clampSectionHeight(startHeight + ev.clientY - startY, content);
      el.style.maxHeight = `${shown}px`;
      el.style.overflowY = "auto";
    };
    const up = () => {
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", up);
      document.body.style.cursor = "";
      if (shown < 120) {
        el.style.maxHeight = "";
        el.style.overflowY = "";
        save(null);
      } else save(Math.round(shown));
    };
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", up);
  };

  const style = {
    transform: CSS.Translate.toString(sortable.transform),
    transition: sortable.transition,
    opacity: sortable.isDragging ? 0.5 : 1,
  };
  return (
    <div ref={sortable.setNodeRef} style={style} className="sidebar-section-slot" data-section-id={id}>
      <div ref={box} className="sidebar-section-box">
        {render(id, { ...sortable.attributes, ...sortable.listeners } as HTMLAttributes<HTMLElement>)}
      </div>
      <div className="section-separator" onPointerDown={onSeparatorDown} onDoubleClick={() => save(null)} />
    </div>
  );
}

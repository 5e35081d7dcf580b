import { useSortable } from "@dnd-kit/sortable";
import { CSS } from "@dnd-kit/utilities";
import type { ReactNode } from "react";
import { GroupHeader, type GroupHeaderProps } from "./GroupHeader";

export const GROUP_DRAG_PREFIX = "group:";

interface Props extends Omit<GroupHeaderProps, "dragHandleProps"> {
  groupId: string;
  isDropTarget: boolean;
  children?: ReactNode;
}

/** A sortable group block: its header, which is its drag handle, then its rows. */
export function SidebarGroup({ groupId, isDropTarget, children, ...header }: Props) {
  const sortable = useSortable({ id: GROUP_DRAG_PREFIX + groupId, data: { type: "group", groupId } });
  const style = { transform: CSS.Translate.toString(sortable.transform), transition: sortable.transition };
  const classes = ["sidebar-group", sortable.isDragging && "dragging", isDropTarget && "group-drop-target"];
  return (
    <div ref={sortable.setNodeRef} style={style} className={classes.filter(Boolean).join(" ")} data-group-id={groupId}>
      <GroupHeader {...header} dragHandleProps={{ ...sortable.attributes, ...sortable.listeners }} />
      {children}
    </div>
  );
}

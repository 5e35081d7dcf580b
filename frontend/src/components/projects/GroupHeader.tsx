import { ChevronRight, GripVertical, Play } from "lucide-react";
import { useLayoutEffect, useRef, useState, type HTMLAttributes } from "react";
import { useClickOutside } from "../../hooks/useClickOutside";
import { useContextMenu } from "../../hooks/useContextMenu";
import { ContextMenuFrame } from "../ContextMenuFrame";
import { ColorPopover } from "./ColorPopover";
import { placeUnder } from "./popoverPlacement";

export interface GroupHeaderProps {
  groupName: string;
  groupColor?: string;
  projectCount: number;
  isCollapsed: boolean;
  onToggle(): void;
  onLaunchAll(): void;
  onPopOut(): void;
  onOpenInEditor?(): void;
  editorPath?: string;
  onRename(name: string): void;
  onDelete(): void;
  onDeleteProjects?(): void;
  onColorChange?(color: string): void;
  dragHandleProps?: HTMLAttributes<HTMLElement>;
}

/** A group's header: handle, colour, name and count, actions and its menu. */
export function GroupHeader(props: GroupHeaderProps) {
  const { groupName, groupColor, projectCount, isCollapsed, onToggle, onColorChange } = props;
  const menu = useContextMenu();
  const [renaming, setRenaming] = useState(false);
  const [draft, setDraft] = useState(groupName);
  const [colorOpen, setColorOpen] = useState(false);
  const [place, setPlace] = useState<{ top: number; left: number } | null>(null);
  const colorButton = useRef<HTMLButtonElement>(null);
  const popover = useRef<HTMLDivElement>(null);
  const input = useRef<HTMLInputElement>(null);

  useClickOutside([popover, colorButton], () => setColorOpen(false), colorOpen);
  useLayoutEffect(() => {
    if (!colorOpen || !colorButton.current || !popover.current) return;
    const rect = popover.current.getBoundingClientRect();
    setPlace(
      placeUnder(colorButton.current.getBoundingClientRect(), rect, {
        width: window.innerWidth,
        height: window.innerHeight,
      }),
    );
  }, [colorOpen]);
  useLayoutEffect(() => {
    if (renaming) input.current?.select();
  }, [renaming]);

  const commit = () => {
    const name = draft.trim();
    if (name && name !== groupName) props.onRename(name);
    setRenaming(false);
    setDraft(groupName);
  };
  const cancel = () => {
    setRenaming(false);
    setDraft(groupName);
  };
  const chose = (color: string) => {
    onColorChange?.(color);
    setColorOpen(false);
  };
  const act = (action: () => void) => () => {
    menu.close();
    action();
  };

  return (
    <div className="group-header" onContextMenu={menu.open}>
      <span className="drag-handle" {...props.dragHandleProps} onClick={(e) => e.stopPropagation()}>
        <GripVertical size={12} />
      </span>
      {groupColor &&
        (onColorChange ? (
          <button
            ref={colorButton}
            type="button"
            className="group-color-btn"
            style={{ background: groupColor }}
            title="Change group color"
            onClick={(e) => {
              e.stopPropagation();
              setColorOpen((v) => !v);
            }}
          />
        ) : (
          <span className="group-color-dot" style={{ background: groupColor }} />
        ))}
      <button type="button" className="group-toggle" onClick={onToggle}>
        <ChevronRight size={12} className={`group-chevron${isCollapsed ? "" : " expanded"}`} />
        {renaming ? (
          <input
            ref={input}
            className="group-rename-input"
            value={draft}
            autoFocus
            onClick={(e) => e.stopPropagation()}
            onChange={(e) => setDraft(e.target.value)}
            onBlur={commit}
            onKeyDown={(e) => {
              e.stopPropagation();
              if (e.key === "Enter") commit();
              else if (e.key === "Escape") cancel();
            }}
          />
        ) : (
          <span className="group-name">{groupName}</span>
        )}
        <span className="group-count">{projectCount}</span>
      </button>
      <div className="group-actions" onClick={(e) => e.stopPropagation()}>
        {props.onOpenInEditor && (
          <button type="button" className="group-action-btn" title={`Open ${props.editorPath ?? "folder"} in editor`} onClick={props.onOpenInEditor}>
            {"</>"}
          </button>
        )}
        <button type="button" className="group-action-btn" title="Pop out group to new window" onClick={props.onPopOut}>
          ⧉
        </button>
        <button type="button" className="group-action-btn" title="Launch all projects in group" onClick={props.onLaunchAll}>
          <Play size={12} />
        </button>
      </div>
      {colorOpen && groupColor && (
        <ColorPopover
          ref={popover}
          color={groupColor}
          style={{ position: "fixed", top: place?.top ?? -9999, left: place?.left ?? -9999 }}
          onPick={chose}
          onCustom={chose}
        />
      )}
      {menu.position && (
        <ContextMenuFrame position={menu.position} menuRef={menu.menuRef} className="group-context-menu">
          <button
            className="context-menu-item"
            onClick={act(() => {
              setDraft(groupName);
              setRenaming(true);
            })}
          >
            Rename Group
          </button>
          {props.onDeleteProjects && projectCount > 0 && (
            <>
              <div className="context-menu-separator" />
              <button
                className="context-menu-item danger"
                title="Removes projects from QuillPane. Project folders are not affected."
                onClick={act(props.onDeleteProjects)}
              >
                Delete Group Projects ({projectCount})
              </button>
            </>
          )}
          <div className="context-menu-separator" />
          <button className="context-menu-item danger" onClick={act(props.onDelete)}>
            Delete Group
          </button>
        </ContextMenuFrame>
      )}
    </div>
  );
}

// Page-wide flags that keep a terminal from taking a file drop: a pane of this
// window is being dragged, or a note editor is the drop's target.

let paneDragActive = false;
let noteDropActive = false;

export function setPaneDragActive(active: boolean): void {
  paneDragActive = active;
}

export function isPaneDragActive(): boolean {
  return paneDragActive;
}

export function setNoteDropActive(active: boolean): void {
  noteDropActive = active;
}

export function isNoteDropActive(): boolean {
  return noteDropActive;
}

/** A key event as the shortcut and terminal key code reads it: no modifier unless given. */
export const keyEvent = (key: string, mods: Partial<KeyboardEvent> = {}, type = "keydown") => ({
  type,
  key,
  metaKey: false,
  ctrlKey: false,
  shiftKey: false,
  altKey: false,
  ...mods,
});

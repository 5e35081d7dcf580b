// How page pixels map to the screen, shared by every tab drag of this page:
// physical pixels per page pixel, and the distance from the window's inner
// top to the page's top. Windows tell each other with "tab-drag-calibration".

export interface TabDragCalibration {
  pixelScale: number;
  titleBarOffset: number;
}

const calibration: TabDragCalibration = {
  pixelScale: (typeof window !== "undefined" && window.devicePixelRatio) || 1,
  titleBarOffset: 0,
};

export function getCalibration(): TabDragCalibration {
  return { ...calibration };
}

export function setCalibration(next: Partial<TabDragCalibration>): void {
  if (typeof next.pixelScale === "number" && next.pixelScale > 0) calibration.pixelScale = next.pixelScale;
  if (typeof next.titleBarOffset === "number") calibration.titleBarOffset = next.titleBarOffset;
}

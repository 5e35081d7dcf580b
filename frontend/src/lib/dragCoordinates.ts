// Page ↔ screen for drags that leave the window. Screen points are physical
// pixels (the cursor, window positions); page points are CSS pixels. The web
// view's inner position is physical, and the page's top may sit `titleBarOffset`
// physical pixels below it; between them every distance scales by `pixelScale`
// (the display's scale times the page zoom, which is devicePixelRatio).
// One conversion for tab and pane drags, so that both stay exact at scale 2.

export interface Point {
  x: number;
  y: number;
}

export interface PageCalibration {
  pixelScale: number;
  titleBarOffset: number;
}

export function screenToPage(screen: Point, inner: Point, { pixelScale, titleBarOffset }: PageCalibration): Point {
  return { x: (screen.x - inner.x) / pixelScale, y: (screen.y - inner.y - titleBarOffset) / pixelScale };
}

export function pageToScreen(page: Point, inner: Point, { pixelScale, titleBarOffset }: PageCalibration): Point {
  return { x: inner.x + page.x * pixelScale, y: inner.y + titleBarOffset + page.y * pixelScale };
}

/**
 * The page's offset below the inner top, from one cursor reading taken while
 * the pointer is at a known page point. The scale is the page's own device
 * pixel ratio: a ratio of the cursor's offset to the page point would be off by
 * the cursor's whole-pixel rounding, most near the window's left edge.
 */
export function measureCalibration(cursor: Point, inner: Point, page: Point, pixelScale: number): PageCalibration {
  return { pixelScale, titleBarOffset: Math.round(cursor.y - inner.y - page.y * pixelScale) };
}

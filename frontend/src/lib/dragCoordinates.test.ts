import { describe, expect, it } from "vitest";
import { measureCalibration, pageToScreen, screenToPage } from "./dragCoordinates";

describe("drag coordinates", () => {
  // A window whose web view starts at (100, 50) physical; at scale 2 a CSS
  // pixel is two physical ones, and a 30 px strip above the page is unscaled.
  it.each([
    [1, 0, { x: 100, y: 50 }, { x: 0, y: 0 }],
    [1, 0, { x: 340, y: 170 }, { x: 240, y: 120 }],
    [2, 0, { x: 340, y: 170 }, { x: 120, y: 60 }],
    [2, 30, { x: 340, y: 200 }, { x: 120, y: 60 }],
    [2, 0, { x: 101, y: 51 }, { x: 0.5, y: 0.5 }],
  ])("scale %d, offset %d: screen %o is page %o and back", (pixelScale, titleBarOffset, screen, page) => {
    const inner = { x: 100, y: 50 };
    const calibration = { pixelScale, titleBarOffset };
    expect(screenToPage(screen, inner, calibration)).toEqual(page);
    expect(pageToScreen(page, inner, calibration)).toEqual(screen);
  });

  it.each([
    // cursor, inner, page point, scale → offset
    [{ x: 112, y: 64 }, { x: 100, y: 50 }, { x: 6, y: 7 }, 2, 0],
    [{ x: 112, y: 94 }, { x: 100, y: 50 }, { x: 6, y: 7 }, 2, 30],
    [{ x: 106, y: 87 }, { x: 100, y: 50 }, { x: 6, y: 7 }, 1, 30],
  ])("measures the page's offset below the inner top", (cursor, inner, page, scale, offset) => {
    expect(measureCalibration(cursor, inner, page, scale)).toEqual({ pixelScale: scale, titleBarOffset: offset });
  });
});

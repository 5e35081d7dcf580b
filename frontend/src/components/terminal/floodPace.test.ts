import type { Terminal } from "@xterm/xterm";
import { afterEach, describe, expect, it, vi } from "vitest";
import {
  defersRender,
  FLOOD_CHARS,
  FLOOD_FRAME_MS,
  FLOOD_QUIET_MS,
  FLOOD_SPAN_MS,
  FloodPaceAddon,
  ParseRate,
} from "./floodPace";

describe("flood pace", () => {
  it("holds a repaint only while output floods and goes on, and the last one is recent", () => {
    const cases: [sinceLast: number, recentChars: number, outputGoesOn: boolean, defers: boolean][] = [
      [1, 0, true, false],
      [1, 4096, true, false],
      [1, FLOOD_CHARS - 1, true, false],
      [1, FLOOD_CHARS, true, true],
      [FLOOD_FRAME_MS - 1, FLOOD_CHARS, true, true],
      [FLOOD_FRAME_MS, FLOOD_CHARS, true, false],
      [Infinity, 10 * FLOOD_CHARS, true, false],
      // The output ended: the picture may be the flood's last.
      [1, 10 * FLOOD_CHARS, false, false],
    ];
    for (const [sinceLast, recentChars, outputGoesOn, defers] of cases) {
      expect(
        defersRender(1000, 1000 - sinceLast, recentChars, outputGoesOn),
        `${sinceLast} ms, ${recentChars} chars, ${outputGoesOn ? "output goes on" : "output ended"}`,
      ).toBe(defers);
    }
  });

  it("counts what was parsed in the current and the previous span only", () => {
    let clock = 0;
    const rate = new ParseRate(() => clock);
    rate.parsed(100);
    clock = FLOOD_SPAN_MS / 2;
    rate.parsed(50);
    expect(rate.recent()).toBe(150);
    clock = FLOOD_SPAN_MS + 1;
    rate.parsed(7);
    expect(rate.recent()).toBe(157);
    clock = 2 * FLOOD_SPAN_MS + 1;
    expect(rate.recent()).toBe(7);
    // A pause longer than a span forgets everything.
    clock = 10 * FLOOD_SPAN_MS;
    expect(rate.recent()).toBe(0);
    rate.parsed(3);
    expect(rate.recent()).toBe(3);
  });

  afterEach(() => vi.unstubAllGlobals());

  it("paces the terminal's repaints while a flood goes on, pauses included, and paints once the output has ended", () => {
    const frames: (() => void)[] = [];
    vi.stubGlobal("requestAnimationFrame", (callback: () => void) => frames.push(callback));
    let clock = 0;
    const painted: number[] = [];
    const debouncer = {
      _animationFrame: undefined as number | undefined,
      _innerRefresh() {
        this._animationFrame = undefined;
        painted.push(clock);
      },
    };
    const terminal = {
      element: {},
      _core: { _renderService: { _renderDebouncer: debouncer } },
    } as unknown as Terminal;
    let waiting = false;
    const pace = new FloodPaceAddon(
      () => waiting,
      () => clock,
    );
    pace.activate(terminal);
    // As the terminal does: changed rows ask for a frame, unless one is asked for.
    const changed = () => {
      if (debouncer._animationFrame === undefined) debouncer._animationFrame = frames.push(() => debouncer._innerRefresh());
    };
    const frame = () => {
      clock += 16;
      frames.splice(0).forEach((callback) => callback());
    };

    // Typing: each echo paints at the next frame.
    for (let i = 0; i < 3; i++) {
      pace.parsed(1);
      changed();
      frame();
    }
    expect(painted).toEqual([16, 32, 48]);

    // A flood: a picture at most every interval, however many frames pass.
    waiting = true;
    for (let i = 0; i < 30; i++) {
      pace.parsed(FLOOD_CHARS);
      changed();
      frame();
    }
    const during = [48, ...painted.slice(3)];
    expect(during.length).toBeLessThanOrEqual(Math.ceil((30 * 16) / FLOOD_FRAME_MS) + 1);
    for (let i = 1; i < during.length; i++) expect(during[i] - during[i - 1]).toBeGreaterThanOrEqual(FLOOD_FRAME_MS);

    // Everything given is parsed, but output came a frame ago: a stream's
    // pause between chunks, held as before.
    pace.parsed(10);
    changed();
    waiting = false;
    frame();
    const held = painted.length;
    expect(painted[held - 1]).toBeLessThan(clock);
    // Nothing more came: the rows paint at the first frame after the quiet time.
    const ended = clock - 16;
    while (painted.length === held) frame();
    expect(painted[held]).toBeGreaterThanOrEqual(ended + FLOOD_QUIET_MS);
    expect(painted[held]).toBeLessThan(ended + FLOOD_QUIET_MS + 16);
    expect(painted[held] - painted[held - 1]).toBeLessThan(FLOOD_FRAME_MS);

    // Disposed, the terminal paints every frame again, flood or not.
    pace.dispose();
    for (let i = 0; i < 3; i++) {
      pace.parsed(FLOOD_CHARS);
      changed();
      frame();
      expect(painted[painted.length - 1]).toBe(clock);
    }
  });

  it("leaves a terminal without the hook alone", () => {
    const pace = new FloodPaceAddon(
      () => true,
      () => 0,
    );
    pace.activate({ element: {} } as unknown as Terminal);
    expect(() => pace.parsed(FLOOD_CHARS)).not.toThrow();
  });
});

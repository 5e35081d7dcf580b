import { useCallback, useEffect, useRef, useState, type RefObject } from "react";

// The navigation's active section follows the scrolling: a section counts
// while it crosses the top 30 % of the scrolling area, and the first such
// section in page order is the active one. A click on a navigation button
// wins over the observation for the smooth scroll that follows.

const CLICK_HOLD_MS = 500;
/** Room left between the navigation bar and a section scrolled to. */
const SCROLL_GAP_PX = 12;

/** The first of the ids, in order, that is intersecting; null when none is. */
export function firstIntersecting(order: readonly string[], intersecting: ReadonlySet<string>): string | null {
  return order.find((id) => intersecting.has(id)) ?? null;
}

export function useScrollSpy(
  scrollArea: RefObject<HTMLElement | null>,
  navigation: RefObject<HTMLElement | null>,
  order: readonly string[],
): [string, (id: string) => void] {
  const [active, setActive] = useState(order[0]);
  const heldUntil = useRef(0);

  useEffect(() => {
    const root = scrollArea.current;
    if (!root || typeof IntersectionObserver === "undefined") return;
    const intersecting = new Set<string>();
    const observer = new IntersectionObserver(
      (entries) => {
        for (const entry of entries) {
          if (entry.isIntersecting) intersecting.add(entry.target.id);
          else intersecting.delete(entry.target.id);
        }
        if (Date.now() < heldUntil.current) return;
        const first = firstIntersecting(order, intersecting);
        if (first) setActive(first);
      },
      { root, threshold: 0, rootMargin: "0px 0px -70% 0px" },
    );
    for (const id of order) {
      const section = root.querySelector(`#${CSS.escape(id)}`);
      if (section) observer.observe(section);
    }
    return () => observer.disconnect();
  }, [scrollArea, order]);

  const jumpTo = useCallback(
    (id: string) => {
      setActive(id);
      heldUntil.current = Date.now() + CLICK_HOLD_MS;
      const root = scrollArea.current;
      const section = root?.querySelector(`#${CSS.escape(id)}`);
      if (!root || !section) return;
      const navBottom = navigation.current?.getBoundingClientRect().bottom ?? root.getBoundingClientRect().top;
      const delta = section.getBoundingClientRect().top - navBottom - SCROLL_GAP_PX;
      root.scrollTo({ top: root.scrollTop + delta, behavior: "smooth" });
    },
    [scrollArea, navigation],
  );

  return [active, jumpTo];
}

import { Suspense } from "react";
import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { preloadedLazy } from "./preloadedLazy";

const View = ({ text }: { text: string }) => <p>{text}</p>;

function renderInSuspense(view: ReturnType<typeof preloadedLazy<{ text: string }>>) {
  return render(
    <Suspense fallback={<p>fallback</p>}>
      <view.Component text="view" />
    </Suspense>,
  );
}

describe("preloadedLazy", () => {
  afterEach(cleanup);

  it("renders a preloaded view in its first render, with no fallback", async () => {
    const load = vi.fn(() => Promise.resolve(View));
    const view = preloadedLazy(load);
    await view.preload();
    renderInSuspense(view);
    // Synchronously: no suspension, so no fallback was ever committed.
    expect(screen.getByText("view")).toBeInTheDocument();
    expect(screen.queryByText("fallback")).toBeNull();
    expect(load).toHaveBeenCalledTimes(1);
  });

  it("suspends like React.lazy when rendered before its chunk is in, loading it once", async () => {
    let finish!: (component: typeof View) => void;
    const load = vi.fn(() => new Promise<typeof View>((resolve) => (finish = resolve)));
    const view = preloadedLazy(load);
    const preloading = view.preload();
    renderInSuspense(view);
    expect(screen.getByText("fallback")).toBeInTheDocument();
    await act(async () => {
      finish(View);
      await preloading;
    });
    expect(await screen.findByText("view")).toBeInTheDocument();
    expect(load).toHaveBeenCalledTimes(1);
  });

  it("tries a failed fetch again on the next preload", async () => {
    const load = vi.fn().mockRejectedValueOnce(new Error("offline")).mockResolvedValueOnce(View);
    const view = preloadedLazy(load);
    await expect(view.preload()).rejects.toThrow("offline");
    expect(view.isLoaded()).toBe(false);
    await expect(view.preload()).resolves.toBe(View);
    expect(view.isLoaded()).toBe(true);
    expect(load).toHaveBeenCalledTimes(2);
  });
});

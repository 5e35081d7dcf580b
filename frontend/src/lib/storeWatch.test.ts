import { describe, expect, it, vi } from "vitest";
import { createStore } from "zustand/vanilla";
import { watch } from "./storeWatch";

describe("watch", () => {
  it("calls back only when the selected part changes, with the value before, until stopped", () => {
    const store = createStore(() => ({ a: 1, b: [1] }));
    const onChange = vi.fn();
    const stop = watch(store, (s) => s.a, onChange);
    store.setState({ b: [2] });
    store.setState({ a: 1 });
    expect(onChange).not.toHaveBeenCalled();
    store.setState({ a: 2 });
    store.setState({ a: 3 });
    expect(onChange.mock.calls).toEqual([
      [2, 1],
      [3, 2],
    ]);
    stop();
    store.setState({ a: 4 });
    expect(onChange).toHaveBeenCalledTimes(2);
  });

  it("compares a derived value by identity: a new array is a change", () => {
    const store = createStore(() => ({ list: [1, 2] }));
    const onChange = vi.fn();
    watch(store, (s) => s.list, onChange);
    store.setState({ list: [1, 2] });
    expect(onChange).toHaveBeenCalledTimes(1);
  });
});

import { describe, expect, it, vi } from "vitest";
import { settle, useFakeShell } from "../test/fakeShell";
import { runCommand, tryCommand } from "./commands";
import { holdListener } from "./listeners";
import { listenForOtherWindows, listenForTabOrder, sendChangeNotice } from "./notices";

const fake = useFakeShell();

describe("command calls", () => {
  it("give the answer, or log the step and the error text once and go on", async () => {
    fake.shell.handle("list_groups", () => [{ id: "g" }]);
    fake.shell.handle("delete_group", () => {
      throw "Failed to delete group: disk full";
    });
    expect(await tryCommand("Failed to load groups:", "list_groups")).toEqual({ ok: true, value: [{ id: "g" }] });
    expect(await tryCommand("Failed to delete group:", "delete_group", { id: "g" })).toEqual({ ok: false });
    expect(fake.errors.mock.calls).toEqual([["Failed to delete group:", "Failed to delete group: disk full"]]);
  });

  it("are skipped outside the shell", async () => {
    fake.shell.uninstall();
    expect(await tryCommand("x:", "list_groups")).toEqual({ ok: false });
    await runCommand("x:", "list_groups");
    expect(fake.shell.calls).toEqual([]);
    expect(fake.errors).not.toHaveBeenCalled();
  });
});

describe("change notices", () => {
  it("carry this window's label", async () => {
    await sendChangeNotice("groups-changed");
    expect(fake.shell.emitted("groups-changed")).toEqual([{ source: "main" }]);
  });

  it("are acted on once per notice from another window, never for this window's own", async () => {
    const reloads: unknown[] = [];
    const stop = await listenForOtherWindows("projects-changed", (p) => reloads.push(p));
    fake.shell.deliver("projects-changed", { source: "main" });
    fake.shell.deliver("projects-changed", { source: "group-17" });
    fake.shell.deliver("projects-changed", { source: "group-17" });
    expect(reloads).toEqual([{ source: "group-17" }, { source: "group-17" }]);
    stop();
    fake.shell.deliver("projects-changed", { source: "group-17" });
    expect(reloads).toHaveLength(2);
  });

  it("a failed emit is ignored", async () => {
    fake.shell.handle("plugin:event|emit", () => {
      throw "no";
    });
    await expect(sendChangeNotice("projects-changed")).resolves.toBeUndefined();
  });

  it("tab-order-changed makes every window re-read the global order, the sender included", async () => {
    fake.shell.handle("registry_get_global_tab_order", () => [["main", "p1"], ["group-1", "p2"]]);
    const orders: unknown[] = [];
    await listenForTabOrder((order) => orders.push(order));
    await sendChangeNotice("tab-order-changed");
    await settle();
    expect(fake.shell.sequence()).toEqual(["emit:tab-order-changed", "registry_get_global_tab_order"]);
    expect(orders).toEqual([[["main", "p1"], ["group-1", "p2"]]]);
  });

  it("install no listener outside the shell", async () => {
    fake.shell.uninstall();
    const stop = await listenForOtherWindows("projects-changed", () => {});
    expect(stop).toBeTypeOf("function");
    expect(fake.shell.listenerCount("projects-changed")).toBe(0);
  });
});

describe("holdListener", () => {
  it("removes a listener that arrives after the stop", async () => {
    let resolve!: (fn: () => void) => void;
    const unlisten = vi.fn();
    const stop = holdListener(new Promise((r) => (resolve = r)));
    stop();
    resolve(unlisten);
    await settle();
    expect(unlisten).toHaveBeenCalledOnce();
  });

  it("removes an installed listener at the stop", async () => {
    const unlisten = vi.fn();
    const stop = holdListener(Promise.resolve(unlisten));
    await settle();
    stop();
    stop();
    expect(unlisten).toHaveBeenCalledOnce();
  });
});

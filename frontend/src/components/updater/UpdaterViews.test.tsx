import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ChangelogRelease } from "../../lib/changelog";
import { useUpdaterStore, type UpdateStatus } from "../../stores/updateStore";
import { settle, useFakeShell } from "../../test/fakeShell";
import { UpdateNotice } from "./UpdateNotice";
import { WhatsNewOverlay } from "./WhatsNewOverlay";

const fx = useFakeShell("main");
const initial = useUpdaterStore.getState();
beforeEach(() => fx.shell.handle("get_service_url", () => "http://localhost:4321"));
afterEach(() => {
  cleanup();
  useUpdaterStore.setState(initial, true);
});

describe("the update toast", () => {
  it.each([
    [{ state: "idle" }, ""],
    [{ state: "checking" }, ""],
    [{ state: "up-to-date" }, ""],
    [{ state: "error", message: "offline", origin: "check" }, ""],
    [{ state: "available", version: "1.2.4" }, "Update v1.2.4 available×Update"],
    [{ state: "downloading", progress: 1, total: 3 }, "Downloading update...33%"],
    [{ state: "downloading", progress: 50, total: 0 }, "Downloading update...0%"],
    [{ state: "ready" }, "Restarting..."],
    [{ state: "error", message: "bad signature", origin: "download" }, "Update failed×bad signature"],
  ] as [UpdateStatus, string][])("%o shows %j", (status, text) => {
    useUpdaterStore.setState({ status });
    const { container } = render(<UpdateNotice />);
    expect(container.textContent).toBe(text);
  });

  it("fills the bar to the percentage and dismisses with ×", () => {
    useUpdaterStore.setState({ status: { state: "downloading", progress: 2, total: 3 } });
    const { container } = render(<UpdateNotice />);
    expect((container.querySelector(".update-toast-progress-fill") as HTMLElement).style.width).toBe("67%");
    act(() => useUpdaterStore.setState({ status: { state: "error", message: "disk full", origin: "download" } }));
    fireEvent.click(screen.getByText("×"));
    expect(useUpdaterStore.getState().status).toEqual({ state: "idle" });
  });
});

describe("the release notes", () => {
  const releases: ChangelogRelease[] = [
    {
      version: "1.2.4",
      features: [
        { title: "Tabs <b>", description: "<img src=x onerror=alert(1)>", image: "/one.png" },
        { title: "No picture", description: "" },
        { title: "Panes", description: "two", image: "https://cdn.example.org/two.png" },
      ],
    },
    { version: "1.2.3", features: [{ title: "Older", description: "", image: "/three.png" }] },
  ];

  const show = async (list = releases) => {
    const onDismiss = vi.fn();
    const view = render(<WhatsNewOverlay releases={list} onDismiss={onDismiss} />);
    await act(() => settle());
    return { onDismiss, view };
  };
  const title = () => document.querySelector(".whats-new-title")?.textContent;
  const key = (k: string) => act(() => void fireEvent.keyDown(window, { key: k }));

  it("shows the features with images as text, from every release, with their image addresses", async () => {
    const { view } = await show();
    expect(screen.getByText("What's New in v1.2.4")).toBeTruthy();
    expect(view.container.querySelectorAll(".whats-new-description img")).toHaveLength(0);
    expect(screen.getByText("<img src=x onerror=alert(1)>")).toBeTruthy();
    const seen: [string | null | undefined, string | null][] = [];
    for (let i = 0; i < 3; i++) {
      const img = screen.getByRole("img") as HTMLImageElement;
      seen.push([title(), img.getAttribute("src")]);
      expect(img.alt).toBe(title());
      expect(img.draggable).toBe(false);
      key("ArrowRight");
    }
    expect(seen).toEqual([
      ["Tabs <b>", "http://localhost:4321/one.png"],
      ["Panes", "https://cdn.example.org/two.png"],
      ["Older", "http://localhost:4321/three.png"],
    ]);
  });

  it("moves with Next, Back, the dots and the arrow keys; the last Next dismisses", async () => {
    const { onDismiss } = await show();
    expect(screen.queryByText("Back")).toBeNull();
    fireEvent.click(screen.getByText("Next"));
    expect(title()).toBe("Panes");
    fireEvent.click(screen.getByText("Back"));
    expect(title()).toBe("Tabs <b>");
    fireEvent.click(screen.getByLabelText("Slide 3"));
    expect(document.querySelector(".whats-new-dot.active")?.getAttribute("aria-label")).toBe("Slide 3");
    key("ArrowLeft");
    expect(title()).toBe("Panes");
    key("ArrowRight");
    expect(onDismiss).not.toHaveBeenCalled();
    fireEvent.click(screen.getByText("Get Started"));
    expect(onDismiss).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["Escape", () => key("Escape")],
    ["Skip", () => void fireEvent.click(screen.getByText("Skip"))],
  ])("%s dismisses", async (_, act) => {
    const { onDismiss } = await show();
    act();
    expect(onDismiss).toHaveBeenCalledTimes(1);
  });

  it("dismisses at once when no feature has an image", async () => {
    const { onDismiss, view } = await show([{ version: "1.2.4", features: [{ title: "Plain", description: "" }] }]);
    expect(onDismiss).toHaveBeenCalledTimes(1);
    expect(view.container.textContent).toBe("");
  });
});

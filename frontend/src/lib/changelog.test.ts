import { beforeEach, describe, expect, it } from "vitest";
import { SERVICE, useFakeChangelog } from "../test/fakeChangelog";
import { useFakeShell } from "../test/fakeShell";
import { ChangelogError, fetchChangelog, imageAddress } from "./changelog";

const fx = useFakeShell("main");
const service = useFakeChangelog();
beforeEach(() => fx.shell.handle("get_service_url", () => SERVICE + "/"));

describe("the changelog service", () => {
  it("keeps well-formed releases and features, as text", async () => {
    service.answer = () =>
      Response.json({
        releases: [
          { version: "1.2.4", features: [{ title: "<b>Tabs</b>", description: 7, image: "" }, { title: 3 }] },
          { version: 5, features: [] },
          null,
        ],
      });
    expect(await fetchChangelog()).toEqual([{ version: "1.2.4", features: [{ title: "<b>Tabs</b>", description: "" }] }]);
    expect(service.requests).toEqual([`${SERVICE}/api/changelog`]);
  });

  it("throws the status of an answer that is not a success", async () => {
    service.answer = () => new Response("", { status: 404 });
    const error = await fetchChangelog("1.2.3").catch((e) => e);
    expect(error).toBeInstanceOf(ChangelogError);
    expect(error).toMatchObject({ message: "Changelog fetch failed", status: 404 });
  });

  it.each([
    ["/images/a.png", `${SERVICE}/images/a.png`],
    ["images/a.png", `${SERVICE}/images/a.png`],
    ["https://cdn.example.org/a.png", "https://cdn.example.org/a.png"],
    ["HTTP://localhost:4321/a.png", "HTTP://localhost:4321/a.png"],
  ])("an image %s loads from %s", (image, address) => {
    expect(imageAddress(image, SERVICE)).toBe(address);
  });
});

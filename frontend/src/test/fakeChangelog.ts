import { afterEach, beforeEach, vi } from "vitest";
import { forgetServiceBaseUrl } from "../lib/changelog";

export const SERVICE = "http://localhost:4321";

/**
 * Stands in for the maker's changelog service around every test of the
 * calling suite: `answer` decides each response; `requests` lists the URLs.
 */
export function useFakeChangelog() {
  const fixture = {
    requests: [] as string[],
    answer: (_url: string): Response | Promise<Response> => Response.json({ releases: [] }),
  };
  beforeEach(() => {
    forgetServiceBaseUrl();
    fixture.requests = [];
    vi.stubGlobal("fetch", async (url: string) => {
      fixture.requests.push(url);
      return fixture.answer(url);
    });
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    forgetServiceBaseUrl();
  });
  return fixture;
}

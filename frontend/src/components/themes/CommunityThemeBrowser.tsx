import { useMemo, useState } from "react";
import { logFailure } from "../../lib/commands";
import { isInShell } from "../../lib/env";
import { openUrl } from "../../lib/shell/opener";
import { isSchemeInstalled, useThemeStore } from "../../stores/themeStore";
import type { CommunityScheme } from "../../themes/communitySchemes";

const COLLECTION_PAGE = "https://github.com/mbadolato/iTerm2-Color-Schemes";

/** The schemes whose name holds the query, compared in lower case; all for a blank query. */
export function filterSchemes(schemes: readonly CommunityScheme[], query: string): readonly CommunityScheme[] {
  const needle = query.trim().toLowerCase();
  return needle === "" ? schemes : schemes.filter((s) => s.name.toLowerCase().includes(needle));
}

export function CommunityThemeBrowser() {
  const communityThemes = useThemeStore((s) => s.communityThemes);
  const customThemes = useThemeStore((s) => s.customThemes);
  const [query, setQuery] = useState("");
  const [refreshing, setRefreshing] = useState(false);
  const shown = useMemo(() => filterSchemes(communityThemes, query), [communityThemes, query]);

  const refresh = async () => {
    setRefreshing(true);
    try {
      await useThemeStore.getState().refreshCommunityThemes();
    } finally {
      setRefreshing(false);
    }
  };

  const openCollection = () => {
    if (isInShell()) openUrl(COLLECTION_PAGE).catch((error) => logFailure("Failed to open link:", error));
  };

  return (
    <div className="community-browser">
      <div className="community-browser-toolbar">
        <input
          className="community-browser-search"
          placeholder="Search community themes..."
          value={query}
          onChange={(e) => setQuery(e.target.value)}
        />
        <span className="community-browser-count">
          {shown.length} of {communityThemes.length}
        </span>
        <button className="community-browser-refresh" disabled={refreshing} onClick={() => void refresh()}>
          {refreshing ? "Refreshing..." : "Refresh"}
        </button>
      </div>
      <p className="community-browser-attribution">
        Schemes from the{" "}
        <a
          href={COLLECTION_PAGE}
          onClick={(e) => {
            e.preventDefault();
            openCollection();
          }}
        >
          color-scheme collection
        </a>{" "}
        by Mark Badolato and contributors, MIT License.
      </p>
      {shown.length === 0 ? (
        <p className="community-browser-empty">
          {communityThemes.length === 0
            ? "No community themes loaded. Click Refresh to fetch from GitHub."
            : "No themes match your search."}
        </p>
      ) : (
        <div className="community-browser-grid">
          {shown.map((scheme) => {
            const t = scheme.terminal;
            return (
              <div className="community-theme-card" key={scheme.name} data-scheme={scheme.name}>
                <div className="community-theme-preview">
                  {[t.background, t.red, t.green, t.blue, t.yellow, t.foreground].map((color, i) => (
                    <span key={i} className="community-theme-dot" style={{ background: color }} />
                  ))}
                </div>
                <span className="community-theme-name" title={scheme.name}>
                  {scheme.name}
                </span>
                {isSchemeInstalled(customThemes, scheme.name) ? (
                  <span className="community-theme-installed">Installed</span>
                ) : (
                  <button
                    className="community-theme-install"
                    onClick={() => void useThemeStore.getState().installCommunityScheme(scheme)}
                  >
                    Install
                  </button>
                )}
              </div>
            );
          })}
        </div>
      )}
    </div>
  );
}

import { ChevronRight, Pin, Plus, X } from "lucide-react";
import { useState, type HTMLAttributes } from "react";
import { logFailure } from "../../lib/commands";
import { parseServerInput, type TypedServer } from "../../lib/devServerUrls";
import { isInShell } from "../../lib/env";
import { openUrl } from "../../lib/shell/opener";
import { useDevServerStore } from "../../stores/devServerStore";
import type { PinnedServer } from "../../types/projects";

export interface DevServersSectionProps {
  projectId: string;
  pinnedServers: PinnedServer[];
  onPinServer(server: TypedServer): void;
  onUnpinServer(pinnedId: string): void;
  isCollapsed?: boolean;
  onToggleCollapsed?(): void;
  dragListeners?: HTMLAttributes<HTMLElement>;
}

interface Row {
  key: string;
  url: string;
  hostname: string;
  port: number;
  label?: string;
  isActive: boolean;
  pinnedId?: string;
}

async function openServer(url: string): Promise<void> {
  try {
    if (isInShell()) await openUrl(url);
    else window.open(url, "_blank");
  } catch (error) {
    logFailure("Failed to open URL:", error);
  }
}

/** The project's pinned servers, then the servers its terminals printed. */
export function DevServersSection(props: DevServersSectionProps) {
  const { projectId, pinnedServers } = props;
  const detected = useDevServerStore((s) => s.urls);
  const [ownCollapsed, setOwnCollapsed] = useState(false);
  const [adding, setAdding] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const collapsed = props.onToggleCollapsed ? !!props.isCollapsed : ownCollapsed;
  const toggle = props.onToggleCollapsed ?? (() => setOwnCollapsed((v) => !v));

  const isActive = (hostname: string, port: number) =>
    detected.some((u) => u.projectId === projectId && u.hostname === hostname && u.port === port && u.isActive);
  const rows: Row[] = pinnedServers.map((s) => ({
    key: `${s.hostname}:${s.port}`,
    url: s.url,
    hostname: s.hostname,
    port: s.port,
    label: s.label,
    isActive: isActive(s.hostname, s.port),
    pinnedId: s.id,
  }));
  for (const u of detected) {
    const key = `${u.hostname}:${u.port}`;
    if (u.projectId !== projectId || rows.some((r) => r.key === key)) continue;
    rows.push({ key, url: u.url, hostname: u.hostname, port: u.port, isActive: u.isActive });
  }
  const active = rows.filter((r) => r.isActive).length;

  const closeForm = () => {
    setAdding(null);
    setError(null);
  };
  const add = () => {
    const server = parseServerInput(adding ?? "");
    if (!server) return setError("Invalid URL or hostname");
    if (rows.some((r) => r.key === `${server.hostname}:${server.port}`)) return setError("Server already exists");
    props.onPinServer(server);
    closeForm();
  };

  return (
    <div className="dev-servers-section sidebar-section">
      <div className="section-header" {...props.dragListeners}>
        <button
          type="button"
          className="section-toggle"
          title={collapsed ? "Expand dev servers" : "Collapse dev servers"}
          onClick={toggle}
        >
          <ChevronRight size={12} className={`section-chevron${collapsed ? "" : " expanded"}`} />
          <span className="section-title">Dev Servers{rows.length > 0 ? ` (${active} active)` : ""}</span>
        </button>
        <div className="section-actions" onPointerDown={(e) => e.stopPropagation()}>
          <button
            type="button"
            className="section-action-btn"
            title="Add dev server"
            onClick={() => {
              setAdding("");
              setError(null);
              if (collapsed) toggle();
            }}
          >
            <Plus size={13} />
          </button>
        </div>
      </div>
      {!collapsed && (
        <div className="section-body">
          {adding !== null && (
            <div className="dev-server-add">
              <input
                autoFocus
                className={`dev-server-add-input${error ? " error" : ""}`}
                placeholder="hostname or hostname:port"
                value={adding}
                onChange={(e) => {
                  setAdding(e.target.value);
                  setError(null);
                }}
                onKeyDown={(e) => {
                  if (e.key === "Enter") add();
                  else if (e.key === "Escape") closeForm();
                }}
              />
              {error && <div className="dev-server-add-error">{error}</div>}
            </div>
          )}
          {rows.map((row) => (
            <DevServerItem
              key={row.key}
              row={row}
              onPin={() =>
                row.pinnedId
                  ? props.onUnpinServer(row.pinnedId)
                  : props.onPinServer({ url: row.url, hostname: row.hostname, port: row.port })
              }
              onRemove={() => useDevServerStore.getState().deleteUrl(row.url, projectId)}
            />
          ))}
        </div>
      )}
    </div>
  );
}

function DevServerItem({ row, onPin, onRemove }: { row: Row; onPin(): void; onRemove(): void }) {
  const pinned = row.pinnedId !== undefined;
  const classes = ["dev-server-item", row.isActive ? "active" : "inactive", pinned && !row.isActive && "stale"];
  return (
    <div className={classes.filter(Boolean).join(" ")}>
      <button type="button" className="dev-server-open" title={`Open ${row.url} in browser`} onClick={() => void openServer(row.url)}>
        <span className={`dev-server-dot${row.isActive ? " active" : ""}`} />
        <span className="dev-server-label">{row.label ?? row.url.replace("http://", "")}</span>
      </button>
      <button
        type="button"
        className={`dev-server-pin-btn${pinned ? " pinned" : ""}`}
        title={pinned ? "Unpin server" : "Pin server"}
        onClick={(e) => {
          e.stopPropagation();
          onPin();
        }}
      >
        <Pin size={12} fill={pinned ? "currentColor" : "none"} />
      </button>
      {!pinned && !row.isActive && (
        <button
          type="button"
          className="dev-server-remove-btn"
          title="Remove from list"
          onClick={(e) => {
            e.stopPropagation();
            onRemove();
          }}
        >
          <X size={12} />
        </button>
      )}
    </div>
  );
}

import { ChevronDown, X } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { useClickOutside } from "../../hooks/useClickOutside";
import { isInShell } from "../../lib/env";
import { invoke } from "../../lib/shell/core";
import { checkBranchName, failureText } from "./branchName";

interface Props {
  rootPath: string;
  /** Resolves once the worktree exists; rejects with the failure. */
  onCreate(branchName: string, startPoint: string | undefined): Promise<void>;
  onClose(): void;
}

/** A new worktree's branch name and the branch or commit it starts from. */
export function WorktreeAddForm({ rootPath, onCreate, onClose }: Props) {
  const [name, setName] = useState("");
  const [error, setError] = useState<string | null>(null);
  const [creating, setCreating] = useState(false);
  const [branches, setBranches] = useState<string[]>([]);
  const [startPoint, setStartPoint] = useState<string | null>(null);
  const [loading, setLoading] = useState(true);
  const inputRef = useRef<HTMLInputElement>(null);

  useEffect(() => {
    inputRef.current?.focus();
    if (!isInShell()) {
      setLoading(false);
      return;
    }
    let live = true;
    Promise.all([
      invoke<string[]>("git_list_branches", { rootPath }).catch(() => [] as string[]),
      invoke<string>("git_current_branch", { path: rootPath }).catch(() => null),
    ]).then(([list, current]) => {
      if (!live) return;
      setBranches(list);
      setStartPoint(current);
      setLoading(false);
    });
    return () => {
      live = false;
    };
  }, [rootPath]);

  const create = async () => {
    const checked = checkBranchName(name);
    if ("error" in checked) {
      setError(checked.error);
      return;
    }
    setCreating(true);
    try {
      await onCreate(checked.name, startPoint ?? undefined);
      onClose();
    } catch (failure) {
      setError(failureText(failure, "Failed to create worktree"));
      setCreating(false);
    }
  };

  return (
    <div className="worktree-add-form">
      <div className="worktree-add-row">
        <input
          ref={inputRef}
          className={`worktree-add-input${error ? " error" : ""}`}
          placeholder="branch-name"
          value={name}
          disabled={creating}
          onChange={(e) => {
            setName(e.target.value);
            setError(null);
          }}
          onKeyDown={(e) => {
            if (e.key === "Enter") void create();
            else if (e.key === "Escape") onClose();
          }}
        />
        <button className="worktree-add-cancel" title="Cancel" tabIndex={-1} onClick={onClose}>
          <X size={12} />
        </button>
      </div>
      <div className="worktree-add-row worktree-add-base">
        <span className="worktree-add-from">from</span>
        <BaseChooser
          branches={branches}
          chosen={startPoint}
          loading={loading}
          disabled={loading || creating}
          onChoose={setStartPoint}
        />
      </div>
      {error && <div className="worktree-add-error">{error}</div>}
    </div>
  );
}

function BaseChooser({
  branches,
  chosen,
  loading,
  disabled,
  onChoose,
}: {
  branches: string[];
  chosen: string | null;
  loading: boolean;
  disabled: boolean;
  onChoose(branch: string): void;
}) {
  const [open, setOpen] = useState(false);
  const [filter, setFilter] = useState("");
  const triggerRef = useRef<HTMLButtonElement>(null);
  const dropRef = useRef<HTMLDivElement>(null);
  useClickOutside([triggerRef, dropRef], () => setOpen(false), open);

  const needle = filter.toLowerCase();
  const shown = branches.filter((b) => b.toLowerCase().includes(needle));

  return (
    <div className="worktree-base-chooser">
      <button
        ref={triggerRef}
        className="worktree-base-trigger"
        disabled={disabled}
        onClick={() => setOpen((v) => !v)}
      >
        <span>{loading ? "..." : (chosen ?? "HEAD")}</span>
        <ChevronDown size={12} />
      </button>
      {open && (
        <div ref={dropRef} className="worktree-base-dropdown">
          <input
            autoFocus
            className="worktree-base-filter"
            placeholder="Filter branches..."
            value={filter}
            onChange={(e) => setFilter(e.target.value)}
            onKeyDown={(e) => {
              if (e.key === "Escape") {
                e.stopPropagation();
                setOpen(false);
              }
            }}
          />
          <div className="worktree-base-options">
            {shown.length === 0 ? (
              <div className="worktree-base-empty">No matching branches</div>
            ) : (
              shown.map((branch) => (
                <button
                  key={branch}
                  className={`worktree-base-option${branch === chosen ? " selected" : ""}`}
                  onClick={() => {
                    onChoose(branch);
                    setFilter("");
                    setOpen(false);
                  }}
                >
                  {branch}
                </button>
              ))
            )}
          </div>
        </div>
      )}
    </div>
  );
}

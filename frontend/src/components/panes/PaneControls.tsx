import { useEffect, useRef, useState } from "react";
import { Play, Plus } from "lucide-react";
import { logFailure } from "../../lib/commands";
import { isInShell } from "../../lib/env";
import { message, open } from "../../lib/shell/dialog";
import { relativeWorkingDir } from "./paneActions";

// The editable fields of a pane's header: label, working folder, command.

function useSelectedInput(editing: boolean) {
  const ref = useRef<HTMLInputElement>(null);
  useEffect(() => {
    if (!editing) return;
    ref.current?.focus();
    ref.current?.select();
  }, [editing]);
  return ref;
}

interface FieldInputProps {
  inputRef: React.RefObject<HTMLInputElement | null>;
  className: string;
  placeholder?: string;
  text: string;
  onText(text: string): void;
  onFinish(commit: boolean): void;
}

/** The header's edit field: Enter or leaving keeps the text, Escape drops it; keys stay in the field. */
function FieldInput({ inputRef, className, placeholder, text, onText, onFinish }: FieldInputProps) {
  return (
    <input
      ref={inputRef}
      className={className}
      placeholder={placeholder}
      value={text}
      onChange={(e) => onText(e.target.value)}
      onBlur={() => onFinish(true)}
      onKeyDown={(e) => {
        e.stopPropagation();
        if (e.key === "Enter") onFinish(true);
        else if (e.key === "Escape") onFinish(false);
      }}
      onClick={(e) => e.stopPropagation()}
    />
  );
}

interface LabelProps {
  label: string | undefined;
  number: number;
  editing: boolean;
  onEditingChange(editing: boolean): void;
  onCommit(label: string): void;
}

export function PaneLabelControl({ label, number, editing, onEditingChange, onCommit }: LabelProps) {
  const shown = label ?? `Pane ${number}`;
  const [text, setText] = useState(shown);
  const inputRef = useSelectedInput(editing);
  const done = useRef(false);

  useEffect(() => {
    if (editing) {
      done.current = false;
      setText(shown);
    }
    // Only on entering edit mode.
  }, [editing]);

  const finish = (commit: boolean) => {
    if (done.current) return;
    done.current = true;
    const trimmed = text.trim();
    if (commit && trimmed && trimmed !== label) onCommit(trimmed);
    onEditingChange(false);
  };

  if (editing) {
    return (
      <FieldInput inputRef={inputRef} className="pane-label-input" text={text} onText={setText} onFinish={finish} />
    );
  }
  return (
    <span
      className="pane-label"
      title="Click to edit"
      onClick={(e) => {
        e.stopPropagation();
        onEditingChange(true);
      }}
    >
      {shown}
    </span>
  );
}

interface CommandProps {
  command: string | undefined;
  onCommit(command: string | undefined): void;
  onRun(): void;
}

export function PaneCommandControl({ command, onCommit, onRun }: CommandProps) {
  const [editing, setEditing] = useState(false);
  const [text, setText] = useState(command ?? "");
  const inputRef = useSelectedInput(editing);
  const done = useRef(false);

  const start = () => {
    done.current = false;
    setText(command ?? "");
    setEditing(true);
  };
  const finish = (commit: boolean) => {
    if (done.current) return;
    done.current = true;
    const trimmed = text.trim();
    if (commit && trimmed !== (command ?? "")) onCommit(trimmed || undefined);
    setEditing(false);
  };

  if (editing) {
    return (
      <FieldInput
        inputRef={inputRef}
        className="pane-command-input"
        placeholder="Enter command..."
        text={text}
        onText={setText}
        onFinish={finish}
      />
    );
  }
  if (!command) {
    return (
      <button
        className="pane-command-add"
        title="Add default run command. This command will automatically run when opening the project."
        onClick={(e) => {
          e.stopPropagation();
          start();
        }}
      >
        <Plus size={11} /> Add command
      </button>
    );
  }
  return (
    <span className="pane-command">
      <span
        className="pane-command-text"
        title="Click to edit"
        onClick={(e) => {
          e.stopPropagation();
          start();
        }}
      >
        {command}
      </span>
      <button
        className="pane-command-run"
        title="Run command"
        aria-label="Run command"
        onClick={(e) => {
          e.stopPropagation();
          onRun();
        }}
      >
        <Play size={11} />
      </button>
    </span>
  );
}

interface WorkingDirProps {
  workingDir: string | undefined;
  rootPath: string;
  onChange(workingDir: string | undefined): void;
}

export function PaneWorkingDirControl({ workingDir, rootPath, onChange }: WorkingDirProps) {
  const choose = async () => {
    if (!isInShell()) return;
    try {
      const chosen = await open({
        directory: true,
        multiple: false,
        title: "Select Working Directory",
        defaultPath: rootPath,
      });
      if (typeof chosen !== "string") return;
      const relative = relativeWorkingDir(rootPath, chosen);
      if (relative === null) {
        await message("Selected folder must be within the project root directory.", {
          title: "Invalid Selection",
          kind: "error",
        });
        return;
      }
      onChange(relative || undefined);
    } catch (error) {
      logFailure("Failed to open folder dialog:", error);
    }
  };
  return (
    <span
      className="pane-working-dir"
      title="Click to select working directory"
      onClick={(e) => {
        e.stopPropagation();
        void choose();
      }}
    >
      ./{workingDir ?? ""}
    </span>
  );
}

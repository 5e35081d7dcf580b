import { useEffect, useMemo, useState } from "react";
import { keyNameParts, modifierNames } from "../../lib/keyNames";
import { defaultKeybindings, defaultModifierGroups, type ActionInfo } from "../../stores/keybindings";
import { useSettingsStore } from "../../stores/settingsStore";
import {
  isDefaultKeybinding,
  isDefaultModifierGroup,
  recordKeybinding,
  recordModifierGroup,
  shortcutRows,
  type Recorded,
} from "./shortcuts";

type Recording = { kind: "binding" | "modifiers"; actionId: string } | null;

/** Takes the next key presses on the whole window, ahead of every other handler, until one decides. */
function useRecording(recording: Recording, stop: () => void): void {
  useEffect(() => {
    if (!recording) return;
    const onKey = (event: KeyboardEvent) => {
      const store = useSettingsStore.getState();
      const apply = <T,>(outcome: Recorded<T>, save: (value: T | null) => void) => {
        if (outcome.kind === "ignore") return;
        event.preventDefault();
        event.stopImmediatePropagation();
        if (outcome.kind === "set") save(outcome.value);
        stop();
      };
      if (recording.kind === "binding") {
        apply(recordKeybinding(event), (value) => store.setKeybinding(recording.actionId, value));
      } else {
        apply(recordModifierGroup(event), (value) => store.setModifierGroup(recording.actionId, value));
      }
    };
    window.addEventListener("keydown", onKey, { capture: true });
    return () => window.removeEventListener("keydown", onKey, { capture: true });
  }, [recording, stop]);
}

function Keys({ names, suffix }: { names: string[]; suffix?: string }) {
  if (names.length === 0) return <span className="keybinding-unbound">Unbound</span>;
  return (
    <span className="keybinding-keys">
      {[...names, ...(suffix ? [suffix] : [])].map((name, i) => (
        <kbd key={i}>{name}</kbd>
      ))}
    </span>
  );
}

function ResetButton({ onClick }: { onClick: () => void }) {
  return (
    <button className="keybinding-reset" title="Reset to default" onClick={onClick}>
      ×
    </button>
  );
}

export function ShortcutsSection() {
  const keybindings = useSettingsStore((s) => s.keybindings);
  const modifierGroups = useSettingsStore((s) => s.modifierGroups);
  const [recording, setRecording] = useState<Recording>(null);
  const rows = useMemo(shortcutRows, []);
  const stop = useMemo(() => () => setRecording(null), []);
  useRecording(recording, stop);

  const bindingRow = (action: ActionInfo) => {
    const value = keybindings[action.id] ?? null;
    const isRecording = recording?.kind === "binding" && recording.actionId === action.id;
    const showReset = recording?.kind !== "binding" && !isDefaultKeybinding(action.id, value);
    return (
      <div className="keybinding-row" key={action.id} data-action={action.id}>
        <span className="keybinding-label">{action.label}</span>
        {isRecording ? (
          <span className="keybinding-recording-label">Press keys or Del to unbind…</span>
        ) : (
          <button className="keybinding-value" onClick={() => setRecording({ kind: "binding", actionId: action.id })}>
            <Keys names={keyNameParts(value)} />
          </button>
        )}
        {showReset && (
          <ResetButton
            onClick={() => useSettingsStore.getState().setKeybinding(action.id, defaultKeybindings[action.id] ?? null)}
          />
        )}
      </div>
    );
  };

  const modifiersRow = (action: ActionInfo) => {
    const value = modifierGroups[action.id] ?? null;
    const isRecording = recording?.kind === "modifiers" && recording.actionId === action.id;
    const showReset = recording?.kind !== "modifiers" && !isDefaultModifierGroup(action.id, value);
    return (
      <div className="keybinding-row" key={action.id} data-action={action.id}>
        <span className="keybinding-label">{action.label}</span>
        {isRecording ? (
          <span className="keybinding-recording-label">Press modifier+key or Del to unbind…</span>
        ) : (
          <button className="keybinding-value" onClick={() => setRecording({ kind: "modifiers", actionId: action.id })}>
            <Keys names={modifierNames(value)} suffix={value ? "1-9" : undefined} />
          </button>
        )}
        {showReset && (
          <ResetButton
            onClick={() => useSettingsStore.getState().setModifierGroup(action.id, defaultModifierGroups[action.id] ?? null)}
          />
        )}
      </div>
    );
  };

  return (
    <>
      <div className="keybindings-list">
        {rows.map((row) =>
          row.kind === "spacer" ? (
            <div className="keybinding-spacer" key={row.key} />
          ) : row.kind === "binding" ? (
            bindingRow(row.action)
          ) : (
            modifiersRow(row.action)
          ),
        )}
      </div>
      <button
        className="keybinding-reset-all"
        onClick={() => {
          useSettingsStore.getState().resetKeybindings();
          useSettingsStore.getState().resetModifierGroups();
        }}
      >
        Reset All to Defaults
      </button>
    </>
  );
}

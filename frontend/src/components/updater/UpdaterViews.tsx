import { useCallback } from "react";
import { useUpdaterStore } from "../../stores/updateStore";
import { UpdateNotice } from "./UpdateNotice";
import { WhatsNewOverlay } from "./WhatsNewOverlay";

/** What the updater shows over a window: its toast and the release notes. */
export function UpdaterViews() {
  const whatsNew = useUpdaterStore((s) => s.whatsNew);
  const close = useCallback(() => useUpdaterStore.getState().closeWhatsNew(), []);
  return (
    <>
      <UpdateNotice />
      {whatsNew && <WhatsNewOverlay releases={whatsNew.releases} onDismiss={close} />}
    </>
  );
}

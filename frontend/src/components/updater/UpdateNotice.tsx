import { useUpdaterStore, type UpdateStatus } from "../../stores/updateStore";
import "./updater.css";

/** Whole percent of a download; 0 while the length is unknown. */
export function downloadPercent(status: Extract<UpdateStatus, { state: "downloading" }>): number {
  return status.total > 0 ? Math.round((status.progress / status.total) * 100) : 0;
}

/** The toast that offers an update, shows its download, and says why it failed. */
export function UpdateNotice() {
  const status = useUpdaterStore((s) => s.status);
  const { dismiss, downloadAndInstall } = useUpdaterStore.getState();

  switch (status.state) {
    case "available":
      return (
        <div className="update-toast" role="status">
          <div className="update-toast-header">
            <span className="update-toast-title">Update v{status.version} available</span>
            <button className="update-toast-dismiss" aria-label="Dismiss" onClick={dismiss}>
              ×
            </button>
          </div>
          <div className="update-toast-actions">
            <button className="update-toast-btn primary" onClick={() => void downloadAndInstall()}>
              Update
            </button>
          </div>
        </div>
      );
    case "downloading": {
      const percent = downloadPercent(status);
      return (
        <div className="update-toast" role="status">
          <div className="update-toast-header">
            <span className="update-toast-title">Downloading update...</span>
          </div>
          <div className="update-toast-progress">
            <div className="update-toast-progress-bar">
              <div className="update-toast-progress-fill" style={{ width: `${percent}%` }} />
            </div>
            <span className="update-toast-progress-text">{percent}%</span>
          </div>
        </div>
      );
    }
    case "ready":
      return (
        <div className="update-toast" role="status">
          <div className="update-toast-status">Restarting...</div>
        </div>
      );
    case "error":
      if (status.origin !== "download") return null;
      return (
        <div className="update-toast" role="alert">
          <div className="update-toast-header">
            <span className="update-toast-title">Update failed</span>
            <button className="update-toast-dismiss" aria-label="Dismiss" onClick={dismiss}>
              ×
            </button>
          </div>
          <div className="update-toast-error">{status.message}</div>
        </div>
      );
    default:
      return null;
  }
}

import { useState } from "react";
import { APP_NAME } from "../../lib/appInfo";
import { useSettingsStore } from "../../stores/settingsStore";
import { PRIVACY_POLICY_HTML, TERMS_OF_USE_HTML } from "./legalDocuments";

type LegalDocument = "terms" | "privacy" | null;

/** Covers the main view until the user has accepted the terms of use. */
export function TermsGate() {
  const [agreed, setAgreed] = useState(false);
  const [open, setOpen] = useState<LegalDocument>(null);

  return (
    <div className="terms-gate">
      <div className="terms-gate-card">
        <img className="terms-gate-icon" src="/icon.png" width={72} height={72} alt={APP_NAME} />
        <h1 className="terms-gate-title">Welcome to {APP_NAME}</h1>
        <p className="terms-gate-text">
          Before you get started, please review and accept our terms. Your data stays on your device — QuillPane has
          zero telemetry.
        </p>
        <div className="terms-gate-links">
          <button className="terms-gate-link" onClick={() => setOpen("terms")}>
            Terms of Use
          </button>
          <button className="terms-gate-link" onClick={() => setOpen("privacy")}>
            Privacy Policy
          </button>
        </div>
        <label className="terms-gate-checkbox">
          <input type="checkbox" checked={agreed} onChange={(e) => setAgreed(e.target.checked)} />
          <span>I agree to the Terms of Use and Privacy Policy</span>
        </label>
        <button className="terms-gate-btn" disabled={!agreed} onClick={() => useSettingsStore.getState().acceptTerms()}>
          Continue
        </button>
      </div>
      {open && (
        <div className="legal-modal-overlay" onClick={() => setOpen(null)}>
          <div className="legal-modal" onClick={(e) => e.stopPropagation()}>
            <button className="legal-modal-close" aria-label="Close" onClick={() => setOpen(null)}>
              <svg width="20" height="20" viewBox="0 0 20 20" aria-hidden="true">
                <line x1="5" y1="5" x2="15" y2="15" stroke="currentColor" strokeWidth="2" strokeLinecap="round" />
                <line x1="15" y1="5" x2="5" y2="15" stroke="currentColor" strokeWidth="2" strokeLinecap="round" />
              </svg>
            </button>
            <div
              className="legal-modal-body"
              dangerouslySetInnerHTML={{ __html: open === "terms" ? TERMS_OF_USE_HTML : PRIVACY_POLICY_HTML }}
            />
          </div>
        </div>
      )}
    </div>
  );
}

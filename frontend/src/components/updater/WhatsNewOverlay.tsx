import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { imageAddress, serviceBaseUrl, type ChangelogRelease } from "../../lib/changelog";
import "./updater.css";

export interface WhatsNewOverlayProps {
  releases: ChangelogRelease[];
  onDismiss: () => void;
}

interface Slide {
  version: string;
  title: string;
  description: string;
  image: string;
}

/** The features that have an image, across the releases in order. */
export function slidesOf(releases: ChangelogRelease[]): Slide[] {
  return releases.flatMap((r) =>
    r.features.flatMap((f) => (f.image ? [{ version: r.version, title: f.title, description: f.description, image: f.image }] : [])),
  );
}

/** The release notes as slides of the features with images. */
export function WhatsNewOverlay({ releases, onDismiss }: WhatsNewOverlayProps) {
  const slides = useMemo(() => slidesOf(releases), [releases]);
  const [current, setCurrent] = useState(0);
  const [base, setBase] = useState<string | null>(null);
  const dismissRef = useRef(onDismiss);
  useLayoutEffect(() => {
    dismissRef.current = onDismiss;
  });

  useEffect(() => {
    let live = true;
    void serviceBaseUrl().then((url) => live && setBase(url));
    return () => {
      live = false;
    };
  }, []);

  useEffect(() => {
    if (slides.length === 0) dismissRef.current();
  }, [slides.length]);

  const last = current >= slides.length - 1;
  useEffect(() => {
    if (slides.length === 0) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape") dismissRef.current();
      else if (e.key === "ArrowRight") {
        if (last) dismissRef.current();
        else setCurrent((c) => c + 1);
      } else if (e.key === "ArrowLeft") setCurrent((c) => Math.max(0, c - 1));
      else return;
      e.preventDefault();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [slides.length, last]);

  if (slides.length === 0) return null;
  const slide = slides[Math.min(current, slides.length - 1)];
  return (
    <div className="whats-new-overlay" role="dialog" aria-modal="true" aria-label="What's New">
      <div className="whats-new-card">
        <div className="whats-new-header">
          <span className="whats-new-badge">What's New in v{releases[0].version}</span>
          <button className="whats-new-skip" onClick={() => dismissRef.current()}>
            Skip
          </button>
        </div>
        <div className="whats-new-image-container">
          {base !== null && (
            <img className="whats-new-image" src={imageAddress(slide.image, base)} alt={slide.title} draggable={false} />
          )}
        </div>
        <div className="whats-new-content">
          <h2 className="whats-new-title">{slide.title}</h2>
          <p className="whats-new-description">{slide.description}</p>
        </div>
        <div className="whats-new-footer">
          <div className="whats-new-dots">
            {slides.map((_, i) => (
              <button
                key={i}
                className={i === current ? "whats-new-dot active" : "whats-new-dot"}
                aria-label={`Slide ${i + 1}`}
                onClick={() => setCurrent(i)}
              />
            ))}
          </div>
          <div className="whats-new-nav">
            {current > 0 && (
              <button className="whats-new-nav-btn" onClick={() => setCurrent(current - 1)}>
                Back
              </button>
            )}
            <button
              className="whats-new-continue-btn"
              onClick={() => (last ? dismissRef.current() : setCurrent(current + 1))}
            >
              {last ? "Get Started" : "Next"}
            </button>
          </div>
        </div>
      </div>
    </div>
  );
}

// Stores that follow what the terminal sessions print register here, so the
// terminals do not have to know them: per chunk (change statistics), per
// batch of quiet-ended output (server addresses), on exit and on disposal.

export interface SessionObserver {
  onOutput?(sessionId: string, chunk: string): void;
  onOutputBatch?(sessionId: string, text: string): void;
  onExit?(sessionId: string): void;
  onDisposed?(sessionId: string): void;
}

const observers = new Set<SessionObserver>();

/** Gives back the function that removes the observer. */
export function addSessionObserver(observer: SessionObserver): () => void {
  observers.add(observer);
  return () => void observers.delete(observer);
}

export function wantsOutputBatches(): boolean {
  for (const o of observers) if (o.onOutputBatch) return true;
  return false;
}

export function notifyOutput(sessionId: string, chunk: string): void {
  for (const o of observers) o.onOutput?.(sessionId, chunk);
}

export function notifyOutputBatch(sessionId: string, text: string): void {
  for (const o of observers) o.onOutputBatch?.(sessionId, text);
}

export function notifyExit(sessionId: string): void {
  for (const o of observers) o.onExit?.(sessionId);
}

export function notifyDisposed(sessionId: string): void {
  for (const o of observers) o.onDisposed?.(sessionId);
}

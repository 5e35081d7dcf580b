// One line of work per project: reconciliations, creations and deletions of
// a project's worktrees run one after another, so two of them never both
// make a record for the same new worktree. Reconciliations are shared:
// "join" takes the one running or waiting; "fresh" takes only one that has
// not started yet (it will read git after the caller's news), else queues one.

export type ReconcileMode = "join" | "fresh";

interface Line {
  tail: Promise<void>;
  running: Promise<void> | null;
  waiting: Promise<void> | null;
}

export class ProjectQueue {
  private lines = new Map<string, Line>();

  private line(projectId: string): Line {
    let line = this.lines.get(projectId);
    if (!line) {
      line = { tail: Promise.resolve(), running: null, waiting: null };
      this.lines.set(projectId, line);
    }
    return line;
  }

  reconcile(projectId: string, mode: ReconcileMode, run: () => Promise<void>): Promise<void> {
    const line = this.line(projectId);
    if (line.waiting) return line.waiting;
    if (mode === "join" && line.running) return line.running;
    const next: Promise<void> = line.tail
      .then(() => {
        line.waiting = null;
        line.running = next;
        return run();
      })
      .finally(() => {
        if (line.running === next) line.running = null;
      });
    line.waiting = next;
    line.tail = next.catch(() => {});
    return next;
  }

  exclusive<T>(projectId: string, work: () => Promise<T>): Promise<T> {
    const line = this.line(projectId);
    const result = line.tail.then(work);
    line.tail = result.then(
      () => {},
      () => {},
    );
    return result;
  }
}

import { Component, type ErrorInfo, type ReactNode } from "react";

type Fallback = ReactNode | ((error: Error, reset: () => void) => ReactNode);

interface Props {
  children?: ReactNode;
  fallback?: Fallback;
  onError?: (error: Error, info: ErrorInfo) => void;
  /** While in error, a change of any of these resets the boundary. */
  resetKeys?: unknown[];
}

interface State {
  error: Error | null;
}

function keysChanged(a: unknown[] = [], b: unknown[] = []): boolean {
  return a.length !== b.length || a.some((value, i) => !Object.is(value, b[i]));
}

/** Contains a render error of its children, so the rest of the window keeps working. */
export class ErrorBoundary extends Component<Props, State> {
  state: State = { error: null };

  static getDerivedStateFromError(error: Error): State {
    return { error };
  }

  componentDidCatch(error: Error, info: ErrorInfo): void {
    this.props.onError?.(error, info);
  }

  componentDidUpdate(previous: Props): void {
    if (this.state.error && keysChanged(previous.resetKeys, this.props.resetKeys)) this.reset();
  }

  reset = (): void => {
    this.setState({ error: null });
  };

  render(): ReactNode {
    const { error } = this.state;
    if (!error) return this.props.children;
    const { fallback } = this.props;
    if (typeof fallback === "function") return fallback(error, this.reset);
    if (fallback !== undefined) return fallback;
    return (
      <div className="error-boundary">
        <p className="error-boundary-title">Something went wrong</p>
        <p className="error-boundary-message">{error.message}</p>
        <button className="error-boundary-retry" onClick={this.reset}>
          Retry
        </button>
      </div>
    );
  }
}

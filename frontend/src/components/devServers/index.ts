import { defineArea } from "../../app/area";
import { useDevServerStore } from "../../stores/devServerStore";
import { addSessionObserver } from "../terminal/sessionObservers";

/** Reads the terminals' quiet-ended output for development servers, for as long as the page lives. */
export const devServersArea = defineArea((_host, stops) => {
  const store = useDevServerStore.getState;
  stops.add(
    addSessionObserver({
      onOutputBatch: (sessionId, text) => store().parseOutput(sessionId, text),
      onExit: (sessionId) => store().markSessionInactive(sessionId),
      onDisposed: (sessionId) => store().clearSessionUrls(sessionId),
    }),
  );
});

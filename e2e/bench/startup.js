// Start-up time of the real application, from starting the process to (1) its
// main page's first command and (2) the welcome view's quick terminal running
// its shell, over several cold starts with a data folder in use (terms
// accepted). Not part of the test suite:
//
//   cd e2e && QUILLPANE_BIN=../build/quillpane \
//     xvfb-run -a -s '-screen 0 1920x1080x24' node bench/startup.js [starts]
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const binary = process.env.QUILLPANE_BIN ?? path.resolve(import.meta.dirname, '../../build/quillpane');
const starts = Number(process.argv[2] ?? 5);
const home = mkdtempSync(path.join(os.tmpdir(), 'quillpane-startup-'));

/** Starts the application; resolves with the milliseconds to each marker seen in its log. */
function start(markers) {
  return new Promise((resolve, reject) => {
    const began = performance.now();
    const app = spawn(binary, [], {
      env: {
        ...process.env,
        HOME: home,
        SHELL: '/bin/bash',
        XDG_DATA_HOME: path.join(home, 'data'),
        QUILLPANE_LOG: 'error,quillpane_lib::commands=debug',
      },
      stdio: ['ignore', 'ignore', 'pipe'],
    });
    const seen = {};
    let log = '';
    const timer = setTimeout(() => {
      app.kill('SIGTERM');
      reject(new Error(`not all markers seen within 30 s: ${JSON.stringify(seen)}`));
    }, 30000);
    app.stderr.on('data', (chunk) => {
      log += chunk;
      for (const [name, pattern] of Object.entries(markers))
        if (!(name in seen) && pattern.test(log)) seen[name] = performance.now() - began;
      if (Object.keys(seen).length === Object.keys(markers).length) {
        clearTimeout(timer);
        app.kill('SIGTERM');
      }
    });
    app.on('exit', () => (Object.keys(seen).length === Object.keys(markers).length ? resolve(seen) : null));
    app.on('error', reject);
  });
}

const markers = { firstCommand: / from main\n/, terminalRunning: /initPty: spawned quick-term-preview/ };
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
try {
  // A first start makes the data folder; the terms are then accepted so that
  // the welcome view, with its quick terminal, shows at once.
  await start({ firstCommand: markers.firstCommand });
  const sqlite = spawn('sqlite3', [
    path.join(home, 'data', 'com.ferroglen.quillpane', 'quillpane.db'),
    "INSERT INTO settings (id, data) VALUES (1, json_set('{}', '$.termsAcceptedAt', '2026-01-01T00:00:00.000Z')) " +
      "ON CONFLICT(id) DO UPDATE SET data = json_set(data, '$.termsAcceptedAt', '2026-01-01T00:00:00.000Z');",
  ]);
  await new Promise((resolve) => sqlite.on('exit', resolve));
  const runs = [];
  for (let i = 0; i < starts; i++) runs.push(await start(markers));
  for (const name of Object.keys(markers)) {
    const values = runs.map((run) => run[name]);
    console.log(
      `${name}: median ${median(values).toFixed(0)} ms, range ${Math.min(...values).toFixed(0)}–${Math.max(...values).toFixed(0)} ms over ${starts} starts`,
    );
  }
} finally {
  rmSync(home, { recursive: true, force: true });
}

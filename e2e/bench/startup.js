// Start-up time of the real application, from starting the process to (1) its
// main page's first command and (2) the welcome view's quick terminal running
// its shell, over several cold starts with a data folder in use (terms
// accepted); alternating with a minimal GTK + WebKit page (a window, a web
// view, a page whose first script posts a message) as the yardstick. Not part
// of the test suite:
//
//   cd e2e && QUILLPANE_BIN=../build/quillpane \
//     xvfb-run -a -s '-screen 0 1920x1080x24' node bench/startup.js [starts]
//
// QUILLPANE_MINIMAL_PAGE names the minimal page program (default: minimal_page
// beside the application); without it only the application is timed.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const binary = path.resolve(process.env.QUILLPANE_BIN ?? path.resolve(import.meta.dirname, '../../build/quillpane'));
const minimalPage = process.env.QUILLPANE_MINIMAL_PAGE ?? path.join(path.dirname(binary), 'minimal_page');
const starts = Number(process.argv[2] ?? 5);
const home = mkdtempSync(path.join(os.tmpdir(), 'quillpane-startup-'));

/**
 * Starts a program; resolves with the milliseconds to each marker seen in the
 * named output stream.
 */
function start(command, markers, stream = 'stderr') {
  return new Promise((resolve, reject) => {
    const began = performance.now();
    const app = spawn(command, [], {
      env: {
        ...process.env,
        HOME: home,
        SHELL: '/bin/bash',
        XDG_DATA_HOME: path.join(home, 'data'),
        QUILLPANE_LOG: 'error,quillpane_lib::commands=debug',
      },
      stdio: ['ignore', stream === 'stdout' ? 'pipe' : 'ignore', stream === 'stderr' ? 'pipe' : 'ignore'],
    });
    const seen = {};
    let log = '';
    const timer = setTimeout(() => {
      app.kill('SIGTERM');
      reject(new Error(`not all markers seen within 30 s: ${JSON.stringify(seen)}`));
    }, 30000);
    app[stream].on('data', (chunk) => {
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
const summary = (values) =>
  `median ${median(values).toFixed(0)} ms, range ${Math.min(...values).toFixed(0)}–${Math.max(...values).toFixed(0)} ms`;
try {
  console.log(`load ${os.loadavg().map((l) => l.toFixed(2)).join(' ')} (${os.cpus().length} cores)`);
  // A first start makes the data folder; the terms are then accepted so that
  // the welcome view, with its quick terminal, shows at once.
  await start(binary, { firstCommand: markers.firstCommand });
  const sqlite = spawn('sqlite3', [
    path.join(home, 'data', 'com.ferroglen.quillpane', 'quillpane.db'),
    "INSERT INTO settings (id, data) VALUES (1, json_set('{}', '$.termsAcceptedAt', '2026-01-01T00:00:00.000Z')) " +
      "ON CONFLICT(id) DO UPDATE SET data = json_set(data, '$.termsAcceptedAt', '2026-01-01T00:00:00.000Z');",
  ]);
  await new Promise((resolve) => sqlite.on('exit', resolve));
  const withPage = existsSync(minimalPage);
  if (!withPage) console.log(`${minimalPage} is missing: timing the application alone`);
  const runs = [];
  const pages = [];
  for (let i = 0; i < starts; i++) {
    runs.push(await start(binary, markers));
    if (withPage) pages.push((await start(minimalPage, { firstMessage: /first-message/ }, 'stdout')).firstMessage);
  }
  const first = runs.map((run) => run.firstCommand);
  const running = runs.map((run) => run.terminalRunning);
  const gaps = runs.map((run) => run.terminalRunning - run.firstCommand);
  console.log(`first command: ${summary(first)} over ${starts} starts`);
  if (withPage) {
    console.log(`minimal page, first message: ${summary(pages)}`);
    console.log(`ratio of the medians: ${(median(first) / median(pages)).toFixed(2)}×`);
  }
  console.log(`terminal running: ${summary(running)}`);
  console.log(`terminal running after the first command: ${summary(gaps)}`);
  console.log(`load ${os.loadavg().map((l) => l.toFixed(2)).join(' ')}`);
} finally {
  rmSync(home, { recursive: true, force: true });
}

// Start-up time of the real application, from starting the process to (1) its
// main page's first command and (2) the welcome view's quick terminal showing
// its shell's prompt on the screen, over several cold starts with a data
// folder in use (terms accepted); alternating with a minimal GTK + WebKit page
// (a window, a web view, a page whose first script posts a message) as the
// yardstick, and with a second build of the application when one is named (a
// before/after comparison in the same runs). Not part of the test suite:
//
//   cd e2e && QUILLPANE_BIN=../build/quillpane [QUILLPANE_BASELINE_BIN=/path/to/older/quillpane] \
//     xvfb-run -a -s '-screen 0 1280x800x24' node bench/startup.js [starts]
//
// QUILLPANE_MINIMAL_PAGE names the minimal page program (default: minimal_page
// beside the application); without it only the application is timed. The
// prompt paints a block of one exact colour, which colour_shown (beside the
// application; built with the benchmarks) watches the screen for.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const binary = path.resolve(process.env.QUILLPANE_BIN ?? path.resolve(import.meta.dirname, '../../build/quillpane'));
const minimalPage = process.env.QUILLPANE_MINIMAL_PAGE ?? path.join(path.dirname(binary), 'minimal_page');
const baseline = process.env.QUILLPANE_BASELINE_BIN ? path.resolve(process.env.QUILLPANE_BASELINE_BIN) : null;
const colourShown = path.join(path.dirname(binary), 'colour_shown');
const starts = Number(process.argv[2] ?? 5);
const home = mkdtempSync(path.join(os.tmpdir(), 'quillpane-startup-'));
// The prompt's mark: two cells of this background colour.
const PROMPT_RGB = 'ff00ff';
const profile = `PS1='\\[\\e[48;2;255;0;255m\\]  \\[\\e[0m\\]$ '\nunset HISTFILE\n`;
writeFileSync(path.join(home, '.bash_profile'), profile);
writeFileSync(path.join(home, '.bashrc'), profile);

/** Resolves with the wall-clock time (ms) the prompt's colour first showed, or null. */
function promptShown() {
  if (!existsSync(colourShown)) return { done: Promise.resolve(null), stop() {} };
  const watcher = spawn(colourShown, ['--rgb', PROMPT_RGB, '--timeout-ms', '30000'], { stdio: ['ignore', 'pipe', 'inherit'] });
  let out = '';
  watcher.stdout.on('data', (chunk) => (out += chunk));
  const done = new Promise((resolve) => watcher.on('exit', (code) => resolve(code === 0 ? Number(out.trim()) : null)));
  return { done, stop: () => watcher.kill('SIGTERM') };
}

/**
 * Starts a program; resolves with the milliseconds to each marker seen in the
 * named output stream.
 */
function start(command, markers, stream = 'stderr', { watchPrompt = false } = {}) {
  return new Promise((resolve, reject) => {
    const prompt = watchPrompt ? promptShown() : null;
    let promptDone = prompt === null;
    const beganWall = Date.now();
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
      prompt?.stop();
      reject(new Error(`not all markers seen within 30 s: ${JSON.stringify(seen)}`));
    }, 30000);
    const allSeen = () => promptDone && Object.keys(markers).every((name) => name in seen);
    const endWhenAllSeen = () => {
      if (!allSeen()) return;
      clearTimeout(timer);
      app.kill('SIGTERM');
    };
    prompt?.done.then((wall) => {
      if (wall !== null) seen.promptShown = wall - beganWall;
      promptDone = true;
      endWhenAllSeen();
    });
    app[stream].on('data', (chunk) => {
      log += chunk;
      for (const [name, pattern] of Object.entries(markers))
        if (!(name in seen) && pattern.test(log)) seen[name] = performance.now() - began;
      endWhenAllSeen();
    });
    app.on('exit', () => (allSeen() ? resolve(seen) : null));
    app.on('error', reject);
  });
}

const markers = {
  firstCommand: / from main\n/,
  // The page's own log line once the quick terminal has a session.
  terminalRunning: /initPty: (spawned|re-attached) quick-term-preview/,
};
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const summary = (values) =>
  `median ${median(values).toFixed(0)} ms, range ${Math.min(...values).toFixed(0)}–${Math.max(...values).toFixed(0)} ms`;
const loadNow = () => os.loadavg().map((l) => l.toFixed(2)).join(' ');
try {
  console.log(`load ${loadNow()} (${os.cpus().length} cores)`);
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
  if (!existsSync(colourShown)) console.log(`${colourShown} is missing: the prompt on the screen is not timed`);
  const builds = [{ name: 'this build', binary }];
  if (baseline) builds.push({ name: 'baseline', binary: baseline });
  const runs = new Map(builds.map((b) => [b.name, []]));
  const pages = [];
  for (let i = 0; i < starts; i++) {
    // Alternate which build goes first, so neither always follows the page.
    const order = i % 2 === 0 ? builds : [...builds].reverse();
    for (const build of order) runs.get(build.name).push(await start(build.binary, markers, 'stderr', { watchPrompt: true }));
    if (withPage) pages.push((await start(minimalPage, { firstMessage: /first-message/ }, 'stdout')).firstMessage);
  }
  console.log(`${starts} rounds; load at the end ${loadNow()}`);
  if (withPage) console.log(`minimal page, first message: ${summary(pages)}`);
  for (const { name } of builds) {
    const rs = runs.get(name);
    const first = rs.map((r) => r.firstCommand);
    console.log(`\n${name}:`);
    console.log(`  first command: ${summary(first)}`);
    if (withPage) {
      const pairs = rs.map((r, i) => r.firstCommand / pages[i]);
      console.log(`  first command / minimal page: ${(median(first) / median(pages)).toFixed(2)}× (medians), pair by pair median ${median(pairs).toFixed(2)}×`);
    }
    console.log(`  terminal has a session: ${summary(rs.map((r) => r.terminalRunning))}`);
    if (rs.every((r) => r.promptShown !== undefined)) {
      console.log(`  prompt on the screen: ${summary(rs.map((r) => r.promptShown))}`);
      console.log(`  prompt on the screen after the first command: ${summary(rs.map((r) => r.promptShown - r.firstCommand))}`);
    }
  }
} finally {
  rmSync(home, { recursive: true, force: true });
}

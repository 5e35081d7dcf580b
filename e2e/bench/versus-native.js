// The terminal pane beside native terminals on one X display, in one run: a
// VTE terminal (bench/versus/vte_terminal.cpp) and xterm. Measures, per
// program: key press → pixels (real XTest keys, the screen read back),
// idle CPU with a blinking cursor, `cat` of a large file to the screen, Ctrl+C
// on `yes` back to a prompt, private memory; and start-up against a minimal
// GTK + WebKit page (bench/versus/minimal_page.cpp). Not part of the test suite:
//
//   ./scripts/build.sh && cd e2e && \
//     xvfb-run -a -s '-screen 0 1920x1080x24' node bench/versus-native.js \
//       [--keys 50] [--megabytes 100] [--starts 5] [--idle-seconds 10] \
//       [--only keys,idle,cat,ctrlc,memory,start] [--programs quillpane,vte,xterm] [--poll-ms 0.25]
//
// QUILLPANE_BIN names the application (default ../build/quillpane) and
// QUILLPANE_BUILD_DIR the folder of the tools (default: the application's).
// Openbox is started for focus when no window manager runs. The application
// runs as users get it: no rendering flags, its data folder seeded (terms
// accepted, projects and tabs, window sessions) so that its terminals show
// without WebDriver. Every program gets a HOME of its own with the same plain
// bash prompt; PROMPT_COMMAND logs when each prompt is printed.
import { execFileSync, spawn } from 'node:child_process';
import { cpSync, existsSync, mkdirSync, mkdtempSync, openSync, readFileSync, readdirSync, rmSync, writeSync, closeSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';

// ---------------------------------------------------------------- options

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(`--${name}`);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const keyCount = Number(option('keys', 50));
const megabytes = Number(option('megabytes', 100));
const starts = Number(option('starts', 5));
const idleSeconds = Number(option('idle-seconds', 10));
const pollMs = Number(option('poll-ms', 0.25)); // how often the typed cell is read back
const only = new Set(option('only', 'keys,idle,cat,ctrlc,memory,start').split(','));
const programs = new Set(option('programs', 'quillpane,vte,xterm').split(','));

const binary = path.resolve(process.env.QUILLPANE_BIN ?? path.resolve(import.meta.dirname, '../../build/quillpane'));
const buildDir = path.resolve(process.env.QUILLPANE_BUILD_DIR ?? path.dirname(binary));
const tool = (name) => {
  const file = path.join(buildDir, name);
  if (!existsSync(file)) throw new Error(`${file} is missing: build the benchmarks (its libraries may be missing)`);
  return file;
};
const keyToPixels = tool('key_to_pixels');
let vteTerminal = null;
if (programs.has('vte')) {
  if (existsSync(path.join(buildDir, 'vte_terminal'))) vteTerminal = tool('vte_terminal');
  else {
    console.log('vte_terminal was not built (libvte-2.91-dev missing): the VTE terminal is left out');
    programs.delete('vte');
  }
}
const minimalPage = only.has('start') ? tool('minimal_page') : null;
if (!process.env.DISPLAY) throw new Error('no DISPLAY: run under xvfb-run');

const root = mkdtempSync(path.join(os.tmpdir(), 'versus-native-'));
const FONT_PX = 13; // the pane's default terminal font size
const COLS = 100;
const ROWS = 30;

// ---------------------------------------------------------------- processes

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const children = new Set();

/** Starts a process in a process group of its own, so that ending it ends what it started. */
function start(command, argv, { env = {}, stdout = 'ignore', stderr = 'ignore' } = {}) {
  const child = spawn(command, argv, {
    env: { ...cleanEnv(), ...env },
    stdio: ['ignore', stdout, stderr],
    detached: true,
  });
  children.add(child);
  child.exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  child.exited.then(() => children.delete(child));
  child.on('error', () => children.delete(child));
  return child;
}

/** Ends a process group started here: TERM, then KILL after a grace period. */
async function stop(child, graceMs = 2000) {
  if (!children.has(child)) return;
  try {
    process.kill(-child.pid, 'SIGTERM');
  } catch {
    return;
  }
  const ended = await Promise.race([child.exited.then(() => true), sleep(graceMs).then(() => false)]);
  try {
    process.kill(-child.pid, 'SIGKILL');
  } catch {
    // already gone
  }
  if (!ended) await Promise.race([child.exited, sleep(1000)]);
}

function killAllNow() {
  for (const child of children) {
    try {
      process.kill(-child.pid, 'SIGKILL');
    } catch {
      // already gone
    }
  }
  children.clear();
}
process.on('exit', () => {
  killAllNow();
  rmSync(root, { recursive: true, force: true });
});
for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP'])
  process.on(signal, () => {
    console.error(`\n${signal}: stopping`);
    process.exit(130);
  });

// Rendering switches from the caller's environment would make the application
// run in a mode users do not get.
function cleanEnv() {
  const env = { ...process.env };
  for (const key of Object.keys(env))
    if (/^WEBKIT_(DISABLE|FORCE)_|^WEBKIT_INSPECTOR|^LIBGL_|^GALLIUM_/.test(key)) delete env[key];
  return env;
}

function run(command, argv, { timeout = 30000, env } = {}) {
  return execFileSync(command, argv, { encoding: 'utf8', timeout, env: env ?? cleanEnv(), stdio: ['ignore', 'pipe', 'pipe'] });
}

async function waitFor(what, check, { within = 30000, every = 100 } = {}) {
  const deadline = Date.now() + within;
  for (;;) {
    let value;
    try {
      value = await check();
    } catch {
      value = null;
    }
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out after ${within} ms waiting for ${what}`);
    await sleep(every);
  }
}

// ---------------------------------------------------------------- /proc

function processTable() {
  const table = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const close = stat.lastIndexOf(')');
      const comm = stat.slice(stat.indexOf('(') + 1, close);
      const fields = stat.slice(close + 2).split(' ');
      table.set(Number(name), { pid: Number(name), comm, ppid: Number(fields[1]), ticks: Number(fields[11]) + Number(fields[12]) });
    } catch {
      // gone meanwhile
    }
  }
  return table;
}

/** The program's own processes: the root and its descendants, without the shells and what runs in them. */
function programProcesses(rootPid) {
  const table = processTable();
  const ours = [];
  const visit = (pid) => {
    const p = table.get(pid);
    if (!p || /^(ba)?sh$/.test(p.comm)) return;
    ours.push(p);
    for (const q of table.values()) if (q.ppid === pid) visit(q.pid);
  };
  visit(rootPid);
  return ours;
}

const CLK_TCK = Number(run('getconf', ['CLK_TCK']).trim()) || 100;

/** Percent of one core used by the program's processes over `seconds`. */
async function idleCpu(rootPid, seconds) {
  const before = new Map(programProcesses(rootPid).map((p) => [p.pid, p.ticks]));
  const t0 = performance.now();
  await sleep(seconds * 1000);
  const after = programProcesses(rootPid);
  const elapsed = (performance.now() - t0) / 1000;
  let ticks = 0;
  for (const p of after) ticks += p.ticks - (before.get(p.pid) ?? 0);
  return { percent: (100 * ticks) / CLK_TCK / elapsed, processes: after.map((p) => p.comm) };
}

/**
 * Waits until the program has used at most `maxPercent` of a core in each of
 * `quietSeconds` seconds in a row (or `capSeconds` passed); resolves with the
 * seconds waited and whether it got quiet.
 */
async function cpuQuiet(rootPid, { quietSeconds = 3, maxPercent = 2, capSeconds = 40 } = {}) {
  const began = performance.now();
  let quiet = 0;
  while (quiet < quietSeconds && performance.now() - began < capSeconds * 1000) {
    const second = await idleCpu(rootPid, 1);
    quiet = second.percent <= maxPercent ? quiet + 1 : 0;
  }
  return { seconds: (performance.now() - began) / 1000, quiet: quiet >= quietSeconds };
}

/** Private (clean + dirty) MB summed over the program's processes. */
function privateMemory(rootPid) {
  let kb = 0;
  const parts = [];
  for (const p of programProcesses(rootPid)) {
    try {
      const rollup = readFileSync(`/proc/${p.pid}/smaps_rollup`, 'utf8');
      const own = [...rollup.matchAll(/^Private_(?:Clean|Dirty):\s+(\d+) kB/gm)].reduce((sum, m) => sum + Number(m[1]), 0);
      kb += own;
      parts.push(`${p.comm} ${(own / 1024).toFixed(0)}`);
    } catch {
      // gone meanwhile
    }
  }
  return { mb: kb / 1024, parts };
}

// ---------------------------------------------------------------- X display

function windowsOf(pid) {
  try {
    return run('xdotool', ['search', '--onlyvisible', '--pid', String(pid)]).trim().split('\n').filter(Boolean).map(Number);
  } catch {
    return [];
  }
}

function geometry(wid) {
  const out = run('xdotool', ['getwindowgeometry', '--shell', String(wid)]);
  const get = (k) => Number(new RegExp(`^${k}=(\\d+)`, 'm').exec(out)[1]);
  return { x: get('X'), y: get('Y'), w: get('WIDTH'), h: get('HEIGHT') };
}

async function focus(wid) {
  run('xdotool', ['windowactivate', '--sync', String(wid)], { timeout: 10000 });
  await sleep(300);
}

/** A click in the middle of the window's area, so that the terminal in it has the keyboard. */
async function clickInto(wid, at = { fx: 0.6, fy: 0.5 }) {
  const g = geometry(wid);
  run('xdotool', ['mousemove', '--sync', String(Math.round(g.x + g.w * at.fx)), String(Math.round(g.y + g.h * at.fy)), 'click', '1']);
  await sleep(300);
  run('xdotool', ['mousemove', '--sync', String(g.x + g.w - 5), String(g.y + g.h - 5)]); // no hover effects on the text
  await sleep(200);
}

function typeText(text) {
  run('xdotool', ['type', '--delay', '8', text], { timeout: 60000 });
}

/** Runs the key-to-pixels tool; resolves with its JSON answer. */
function pixels(mode, wid, extra, timeoutMs) {
  const out = run(keyToPixels, [mode, '--window', String(wid), ...extra], { timeout: timeoutMs });
  return mode === 'press' ? null : JSON.parse(out.trim().split('\n').pop());
}

function hasWindowManager() {
  try {
    return /_NET_SUPPORTING_WM_CHECK\(WINDOW\)/.test(run('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK']));
  } catch {
    return false;
  }
}

// ---------------------------------------------------------------- homes

/** A HOME whose login and interactive bash show "$ " and log each prompt's time. */
function makeHome(name) {
  const home = path.join(root, name);
  mkdirSync(path.join(home, 'work'), { recursive: true });
  writeFileSync(path.join(home, '.bashrc'), `PS1='$ '\nPROMPT_COMMAND='date +%s%N >> "$HOME/prompts"'\nunset HISTFILE\n`);
  writeFileSync(path.join(home, '.bash_profile'), '. "$HOME/.bashrc"\n');
  return home;
}

function prompts(home) {
  try {
    return readFileSync(path.join(home, 'prompts'), 'utf8').trim().split('\n').filter(Boolean).map((ns) => Number(BigInt(ns) / 1000n) / 1000);
  } catch {
    return [];
  }
}

function homeEnv(home) {
  return { HOME: home, SHELL: '/bin/bash', XDG_DATA_HOME: path.join(home, 'data'), XDG_CONFIG_HOME: path.join(home, 'config'), XDG_CACHE_HOME: path.join(home, 'cache') };
}

// ---------------------------------------------------------------- programs

const DATA_FOLDER = 'com.ferroglen.quillpane';

/** Starts QuillPane once so that it makes its data folder, and keeps that folder as a template. */
async function quillpaneTemplate() {
  const home = makeHome('quillpane-template');
  const app = start(binary, [], { env: { ...homeEnv(home), QUILLPANE_LOG: 'error,quillpane_lib::commands=debug' }, stderr: 'pipe' });
  let log = '';
  app.stderr.on('data', (c) => (log += c));
  await waitFor('the first start to answer its first command', () => / from main\n/.test(log), { within: 60000 });
  await sleep(500);
  await stop(app);
  return path.join(home, 'data');
}

const sql = (s) => `'${String(s).replaceAll("'", "''")}'`;

/**
 * A data folder for `windows` windows of `tabs` tabs (one terminal pane each)
 * or, with tabs = 0, no project at all (the welcome view's quick terminal).
 */
function seedQuillpane(home, template, { tabs, windows = 1 }) {
  // The instance lock and socket belong to the template's own (ended) run.
  cpSync(template, path.join(home, 'data'), {
    recursive: true,
    filter: (source) => !/instance\.(sock|lock)$/.test(source),
  });
  const now = new Date().toISOString();
  const statements = [
    "INSERT INTO settings (id, data) VALUES (1, json_set('{}', '$.termsAcceptedAt', '2026-01-01T00:00:00.000Z')) " +
      "ON CONFLICT(id) DO UPDATE SET data = json_set(data, '$.termsAcceptedAt', '2026-01-01T00:00:00.000Z');",
  ];
  const layout = JSON.stringify({ root: { type: 'pane', id: 'pane' } });
  const project = (n) => `bench${String(n).padStart(3, '0')}`;
  let n = 0;
  const mainTabs = [];
  for (let w = 0; w < windows && tabs > 0; w++) {
    const keys = [];
    for (let t = 0; t < tabs; t++) {
      const id = project(n++);
      keys.push(id);
      statements.push(
        `INSERT INTO projects (id, name, root_path, terminal_mode, layout, sort_order, created_at, updated_at) VALUES ` +
          `(${sql(id)}, ${sql(`Bench ${n}`)}, ${sql(path.join(home, 'work'))}, 'embedded', ${sql(layout)}, ${n}, ${sql(now)}, ${sql(now)});`,
      );
    }
    if (w === 0) mainTabs.push(...keys);
    else
      statements.push(
        `INSERT INTO window_sessions (window_label, window_type, project_ids, active_project_id, x, y, width, height, is_maximized) VALUES ` +
          `(${sql(`project-${keys[0].slice(0, 8)}-${1700000000000 + w}`)}, ${sql(tabs > 1 ? 'group' : 'dedicated')}, ${sql(JSON.stringify(keys))}, ${sql(keys[0])}, ${60 * w}, ${40 * w}, 1200, 800, 0);`,
      );
  }
  if (mainTabs.length) {
    const workspaces = mainTabs.map((projectId, i) => ({ id: `tab${i}`, projectId, isActive: i === 0 }));
    statements.push(`INSERT OR REPLACE INTO workspaces (id, data) VALUES (1, ${sql(JSON.stringify({ workspaces, activeWorkspaceId: 'tab0' }))});`);
  }
  run('sqlite3', [path.join(home, 'data', DATA_FOLDER, 'quillpane.db'), statements.join('\n')]);
}

/**
 * Each program: `launch(scenario)` resolves with {process, home, windows,
 * shells} once its windows show and its shells printed their prompts.
 * Scenarios: {tabs, windows}.
 */
const Programs = {
  quillpane: {
    label: 'QuillPane',
    async launch({ tabs = 1, windows = 1 }, template) {
      const home = makeHome(`quillpane-${tabs}x${windows}-${Date.now()}`);
      seedQuillpane(home, template, { tabs, windows });
      const app = start(binary, [], { env: homeEnv(home) });
      return settle(app, home, tabs * windows, windows);
    },
  },
  vte: {
    label: 'VTE',
    async launch({ tabs = 1, windows = 1 }) {
      const home = makeHome(`vte-${tabs}x${windows}-${Date.now()}`);
      const term = start(vteTerminal, ['--tabs', String(tabs), '--windows', String(windows), '--cols', String(COLS), '--rows', String(ROWS), '--font', `DejaVu Sans Mono ${FONT_PX}px`], { env: homeEnv(home) });
      return settle(term, home, tabs * windows, windows);
    },
  },
  xterm: {
    label: 'xterm',
    async launch() {
      const home = makeHome(`xterm-${Date.now()}`);
      const term = start('xterm', ['-ls', '-bc', '-fa', 'DejaVu Sans Mono', '-fs', String((FONT_PX * 72) / 96), '-geometry', `${COLS}x${ROWS}`, '-bg', '#1f1f1f', '-fg', '#d9d9d9', '-title', 'xterm-bench'], { env: homeEnv(home) });
      return settle(term, home, 1, 1);
    },
  },
};

async function settle(proc, home, shells, windows) {
  const started = performance.now();
  const wids = await waitFor(`${windows} window(s)`, () => {
    if (proc.exitCode !== null) throw new Error('exited');
    const found = windowsOf(proc.pid);
    if (found.length < windows) return null;
    // Largest first: the program's own windows, not helper windows.
    const area = (wid) => {
      const g = geometry(wid);
      return g.w * g.h;
    };
    return found.map((wid) => [wid, area(wid)]).sort((a, b) => b[1] - a[1]).map(([wid]) => wid);
  }, { within: 60000 });
  // Tabs that are not shown may start their shells only when shown: wait for
  // the first, then as long as more keep coming.
  await waitFor('a prompt', () => prompts(home).length >= 1, { within: 60000 });
  let count = 0;
  let quietSince = performance.now();
  while (prompts(home).length < shells && performance.now() - quietSince < 8000) {
    const now = prompts(home).length;
    if (now !== count) (count = now), (quietSince = performance.now());
    await sleep(200);
  }
  await sleep(1500); // pages settle after the prompt
  return { process: proc, home, windows: wids, shells: prompts(home).length, wantedShells: shells, readyMs: performance.now() - started };
}

// ---------------------------------------------------------------- statistics

const sorted = (v) => [...v].sort((a, b) => a - b);
const quantile = (v, q) => {
  const s = sorted(v);
  return s.length ? s[Math.min(s.length - 1, Math.floor(q * s.length))] : NaN;
};
const median = (v) => quantile(v, 0.5);
const fmt = (v, digits = 1) => (Number.isFinite(v) ? v.toFixed(digits) : 'n/a');
const ratio = (a, b) => (Number.isFinite(a) && Number.isFinite(b) && b > 0 ? `${(a / b).toFixed(2)}×` : 'n/a');
const load = () => os.loadavg().map((l) => l.toFixed(1)).join(' ');

const results = {}; // results[measure][program] = { value, text }
function record(measure, program, value, text) {
  (results[measure] ??= {})[program] = { value, text };
  console.log(`  ${measure.padEnd(26)} ${Programs[program]?.label ?? program}: ${text}   [load ${load()}]`);
}

// ---------------------------------------------------------------- measures

/** The left part of the window's rows from the typed cell downwards: where a shell's output shows. */
function outputRegion(wid, cell) {
  const g = geometry(wid);
  const x = Math.max(0, cell.x - 40);
  return `${x},${Math.max(0, cell.y - 4)},${Math.min(360, g.w - x)},${g.h - Math.max(0, cell.y - 4)}`;
}

/**
 * Sends the key, then waits until the terminal's output area shows a picture
 * it did not show before the key and nothing new for `quietMs`. Adds when
 * the shell printed its next prompt (ms after the key; NaN if it did not).
 */
function keyUntilSettled(t, wid, cell, key, timeoutMs, quietMs = 3000) {
  const before = prompts(t.home).length;
  const w = pixels('watch', wid, ['--key', key, '--region', outputRegion(wid, cell), '--quiet-ms', String(quietMs), '--timeout-ms', String(timeoutMs), '--interval-ms', '10'], timeoutMs + 30000);
  const p = prompts(t.home).slice(before);
  return { ...w, promptMs: p.length ? p[0] - w.keyAtWallMs : NaN };
}

async function measureOneTerminal(name, template, file) {
  const program = Programs[name];
  console.log(`\n${program.label}: one terminal`);
  const t = await program.launch({ tabs: 1, windows: 1 }, template);
  try {
    if (t.shells < 1) throw new Error('no shell came up');
    const wid = t.windows[0];
    await focus(wid);
    await clickInto(wid);
    let cell = null;
    if (only.has('keys') || only.has('cat') || only.has('ctrlc')) {
      const keys = pixels('keys', wid, ['--count', String(keyCount), '--poll-ms', String(pollMs)], 60000 + keyCount * 8000);
      cell = keys.region;
      const s = keys.samples;
      record('key → pixels', name, { median: median(s), p90: quantile(s, 0.9) },
        `median ${fmt(median(s))} ms, p90 ${fmt(quantile(s, 0.9))} ms, min ${fmt(Math.min(...s))}, max ${fmt(Math.max(...s))} ` +
          `(${s.length} keys, ${keys.timeouts} timeouts; cell ${cell.w}×${cell.h} at ${cell.x},${cell.y}; ${keys.idleStates} idle pictures learned)`);
    }
    if (only.has('idle')) {
      await focus(wid);
      await sleep(1000);
      const idle = await idleCpu(t.process.pid, idleSeconds);
      record('idle CPU, 1 tab', name, idle.percent, `${fmt(idle.percent)} % of a core over ${idleSeconds} s (${idle.processes.join(', ')})`);
    }
    if (only.has('memory')) {
      const m = privateMemory(t.process.pid);
      record('private memory, 1 term', name, m.mb, `${fmt(m.mb, 0)} MB (${m.parts.join(', ')})`);
    }
    if (only.has('ctrlc') && cell) {
      await focus(wid);
      typeText('yes');
      pixels('press', wid, ['--key', 'Return'], 5000);
      await sleep(3000);
      const w = keyUntilSettled(t, wid, cell, 'ctrl+c', 60000);
      record('Ctrl+C on yes → prompt', name, w.settled ? w.shownMs : NaN,
        `final screen shown ${fmt(w.shownMs, 0)} ms after the key${w.settled ? '' : ` (NOT settled within 60 s)`}; the shell printed its prompt at ${fmt(w.promptMs, 0)} ms`);
      typeText('clear');
      keyUntilSettled(t, wid, cell, 'Return', 120000);
    }
    if (only.has('cat') && cell) {
      await focus(wid);
      typeText(`cat ${file}`);
      await sleep(300);
      const w = keyUntilSettled(t, wid, cell, 'Return', 400000, 5000);
      // A screen that paused for the quiet time while cat still ran has not shown it all.
      const shownMs = w.settled ? Math.max(w.shownMs, w.promptMs) : NaN;
      record(`cat ${megabytes} MB → screen`, name, shownMs,
        `${fmt(shownMs / 1000, 2)} s (${fmt(megabytes / (shownMs / 1000))} MB/s); cat itself ended at ${fmt(w.promptMs / 1000, 2)} s; ` +
          `${w.pictures} pictures${w.settled ? '' : '; NOT settled within the limit'}`);
      typeText('clear');
      keyUntilSettled(t, wid, cell, 'Return', 120000);
    }
  } finally {
    await stop(t.process);
  }
}

async function measureMany(name, template, scenario, title) {
  const program = Programs[name];
  const launched = performance.now();
  const t = await program.launch(scenario, template);
  try {
    const shellsNote = t.shells < t.wantedShells ? ` (only ${t.shells} of ${t.wantedShells} shells started)` : ` (${t.shells} shells)`;
    if (scenario.windows === 1 && only.has('idle')) {
      await focus(t.windows[0]);
      await clickInto(t.windows[0]);
      await sleep(1000);
      const idle = await idleCpu(t.process.pid, idleSeconds);
      record(`idle CPU, ${title}`, name, idle.percent, `${fmt(idle.percent)} % of a core over ${idleSeconds} s${shellsNote}`);
      // The figure above starts a few seconds after the start: measured again
      // once the program has been quiet for a while.
      const quiet = await cpuQuiet(t.process.pid);
      const from = (performance.now() - launched) / 1000;
      const settled = await idleCpu(t.process.pid, idleSeconds);
      record(`idle CPU, ${title}, settled`, name, settled.percent,
        `${fmt(settled.percent)} % of a core over ${idleSeconds} s from ${fmt(from)} s after the start ` +
          `(${quiet.quiet ? `quiet after ${fmt(quiet.seconds)} s more` : `NOT quiet within ${fmt(quiet.seconds)} s`})`);
    }
    if (only.has('memory')) {
      if (!(scenario.windows === 1 && only.has('idle'))) await sleep(3000);
      const m = privateMemory(t.process.pid);
      record(`private memory, ${title}`, name, m.mb, `${fmt(m.mb, 0)} MB${shellsNote} (${m.parts.join(', ')})`);
    }
  } finally {
    await stop(t.process);
  }
}

/** Milliseconds from exec to each marker: a regular expression on the output, or a function of the HOME. */
async function timeStart(command, argv, env, home, markers, stream) {
  const began = performance.now();
  const proc = start(command, argv, { env, [stream]: 'pipe' });
  let out = '';
  const seen = {};
  proc[stream].on('data', (c) => {
    out += c;
    for (const [k, m] of Object.entries(markers)) if (!(k in seen) && m instanceof RegExp && m.test(out)) seen[k] = performance.now() - began;
  });
  try {
    await waitFor('start-up markers', () => {
      for (const [k, m] of Object.entries(markers)) if (!(k in seen) && typeof m === 'function' && m(home)) seen[k] = performance.now() - began;
      return Object.keys(seen).length === Object.keys(markers).length;
    }, { within: 30000, every: 5 });
  } finally {
    await stop(proc);
  }
  return seen;
}

async function measureStart(template) {
  console.log(`\nstart-up, ${starts} alternating starts each`);
  const runs = { quillpane: [], page: [], vte: [] };
  for (let i = 0; i < starts; i++) {
    const qHome = makeHome(`start-q-${i}`);
    seedQuillpane(qHome, template, { tabs: 0 });
    // The quick terminal's shell starts natively while the page loads: the page re-attaches to it.
    runs.quillpane.push(await timeStart(binary, [], { ...homeEnv(qHome), QUILLPANE_LOG: 'error,quillpane_lib::commands=debug' }, qHome,
      { firstCommand: / from main\n/, shellSpawned: /initPty: (spawned|re-attached) quick-term-preview/, prompt: (h) => prompts(h).length > 0 }, 'stderr'));
    const pHome = makeHome(`start-p-${i}`);
    runs.page.push(await timeStart(minimalPage, [], homeEnv(pHome), pHome, { firstMessage: /first-message/ }, 'stdout'));
    if (programs.has('vte')) {
      const vHome = makeHome(`start-v-${i}`);
      runs.vte.push(await timeStart(vteTerminal, ['--font', `DejaVu Sans Mono ${FONT_PX}px`], homeEnv(vHome), vHome, { prompt: (h) => prompts(h).length > 0 }, 'stdout'));
    }
  }
  const col = (list, k) => list.map((r) => r[k]);
  const q1 = median(col(runs.quillpane, 'firstCommand'));
  const page = median(col(runs.page, 'firstMessage'));
  const spread = (v) => `${fmt(Math.min(...v), 0)}–${fmt(Math.max(...v), 0)}`;
  record('start → first command', 'quillpane', q1, `median ${fmt(q1, 0)} ms (${spread(col(runs.quillpane, 'firstCommand'))})`);
  record('start → first message', 'minimal page', page, `median ${fmt(page, 0)} ms (${spread(col(runs.page, 'firstMessage'))})`);
  const sp = median(col(runs.quillpane, 'shellSpawned'));
  const pr = median(col(runs.quillpane, 'prompt'));
  record('start → shell spawned', 'quillpane', sp, `median ${fmt(sp, 0)} ms (${spread(col(runs.quillpane, 'shellSpawned'))}) (as logged by the page)`);
  const after = median(runs.quillpane.map((r) => r.prompt - r.firstCommand));
  record('start → shell prompt', 'quillpane', pr, `median ${fmt(pr, 0)} ms (${spread(col(runs.quillpane, 'prompt'))}), ${fmt(after, 0)} ms after the first command`);
  if (runs.vte.length) {
    const v = median(col(runs.vte, 'prompt'));
    record('start → shell prompt', 'vte', v, `median ${fmt(v, 0)} ms (${spread(col(runs.vte, 'prompt'))})`);
  }
}

// ---------------------------------------------------------------- main

const began = new Date();
console.log(`versus-native: ${binary}\n${began.toISOString()}  load ${load()}  (${os.cpus().length} cores)`);
console.log(`${keyCount} keys, ${megabytes} MB cat, ${idleSeconds} s idle, ${starts} starts; font ${FONT_PX}px; VTE/xterm ${COLS}×${ROWS}`);
console.log('key → pixels: the typed cell is found by typing once; its idle pictures (cursor on/off) are learned first and only a picture');
console.log('outside them counts, so blinking stays on in every terminal (xterm started with -bc). Screens "settle" after 3 s without a new picture.');
console.log('idle CPU: from 1 s after the last input, window focused (GTK, and so VTE, stops blinking 10 s after the last key);');
console.log('"settled": again once the program has used at most 2 % of a core in each of 3 seconds in a row (at most 40 s).');
console.log('memory: Private_Clean + Private_Dirty of the program\'s processes, shells left out; native terminals keep their window pixels');
console.log('in the X server, which is not counted.');

if (!hasWindowManager()) {
  start('openbox', []);
  await waitFor('openbox', hasWindowManager, { within: 10000 });
}
const file = path.join(root, 'data.txt');
if (only.has('cat')) {
  // Numbered lines: every screenful differs from the one before.
  const fd = openSync(file, 'w');
  let n = 0;
  for (let written = 0; written < megabytes * 1e6; ) {
    let block = '';
    while (block.length < 1e6) block += `${String(++n).padStart(9)} the quick brown fox jumps over the lazy dog 0123456789 abcdefghijklmnopqrstuvwxyz\n`;
    block = block.slice(0, Math.min(block.length, megabytes * 1e6 - written));
    writeSync(fd, block);
    written += block.length;
  }
  closeSync(fd);
}

try {
  const template = programs.has('quillpane') || only.has('start') ? await quillpaneTemplate() : null;
  for (const name of ['quillpane', 'vte', 'xterm']) {
    if (!programs.has(name)) continue;
    await measureOneTerminal(name, template, file);
    if (name !== 'xterm' && (only.has('idle') || only.has('memory'))) {
      console.log(`\n${Programs[name].label}: 10 tabs, 3 windows`);
      await measureMany(name, template, { tabs: 10, windows: 1 }, '10 tabs');
      if (only.has('memory')) await measureMany(name, template, { tabs: 1, windows: 3 }, '3 windows');
    }
  }
  if (only.has('start')) await measureStart(template);
} catch (e) {
  console.error(`\nfailed: ${e.stack ?? e}`);
  process.exitCode = 1;
}

// ---------------------------------------------------------------- summary

console.log(`\nsummary (QuillPane against VTE; ratios > 1: QuillPane slower or bigger)   load at end ${load()}, ${fmt((Date.now() - began) / 1000, 0)} s`);
const row = (measure, pick = (v) => v) => {
  const r = results[measure];
  if (!r) return;
  const q = r.quillpane ? pick(r.quillpane.value) : NaN;
  const v = r.vte ? pick(r.vte.value) : NaN;
  const x = r.xterm ? pick(r.xterm.value) : NaN;
  console.log(`  ${measure.padEnd(30)} QuillPane ${fmt(q).padStart(8)}  VTE ${fmt(v).padStart(8)}  xterm ${fmt(x).padStart(8)}  ratio to VTE ${ratio(q, v)}`);
};
row('key → pixels', (v) => v.median);
if (results['key → pixels']) {
  console.log('  (p90)');
  row('key → pixels', (v) => v.p90);
}
for (const m of ['idle CPU, 1 tab', 'idle CPU, 10 tabs', 'idle CPU, 10 tabs, settled', 'Ctrl+C on yes → prompt', `cat ${megabytes} MB → screen`, 'private memory, 1 term', 'private memory, 10 tabs', 'private memory, 3 windows', 'start → shell prompt'])
  row(m);
if (results['start → first command'])
  console.log(`  start → first command vs minimal page: ${ratio(results['start → first command'].quillpane.value, results['start → first message']['minimal page'].value)}`);
for (const child of [...children]) await stop(child);
process.exit();

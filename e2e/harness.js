// Starts the real application under WebKitWebDriver (inside the Xvfb display of
// the test run) and hands tests a WebDriver session on its main window.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { Builder } from 'selenium-webdriver';

const binary = process.env.QUILLPANE_BIN ?? path.resolve(import.meta.dirname, '../build/quillpane');

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.unref();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function waitForDriver(url, deadlineMs) {
  const deadline = performance.now() + deadlineMs;
  for (;;) {
    try {
      const res = await fetch(`${url}/status`);
      if (res.ok) return;
    } catch {
      // not listening yet
    }
    if (performance.now() > deadline) throw new Error(`WebKitWebDriver did not start at ${url}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

function withTimeout(promise, ms, what) {
  let timer;
  return Promise.race([
    promise,
    new Promise((_, reject) => {
      timer = setTimeout(() => reject(new Error(`${what} timed out after ${ms} ms`)), ms);
    }),
  ]).finally(() => clearTimeout(timer));
}

// The web view takes a picture at its next paint after the request, and a page
// at rest (no animation, a text caret that does not blink) does not paint
// again: while a picture is taken a spot of the page turns dirty a few times.
function paintBeforeScreenshots(driver) {
  const take = driver.takeScreenshot.bind(driver);
  driver.takeScreenshot = async () => {
    await driver.executeScript(function () {
      const spot = document.createElement('div');
      spot.style.cssText = 'position:fixed;left:0;top:0;width:1px;height:1px;pointer-events:none';
      document.body.appendChild(spot);
      [20, 60, 150, 400, 1000].forEach((ms, i) => setTimeout(() => {
        spot.style.background = i % 2 ? 'rgba(0,0,0,0.004)' : 'rgba(0,0,0,0.003)';
      }, ms));
      setTimeout(() => spot.remove(), 1100);
    });
    return take();
  };
}

// Starts a driver and an application with a fresh data folder of its own. The
// application chooses its rendering mode itself, as for users (under Xvfb's
// software GL: no compositing).
// With `log` (a QUILLPANE_LOG value), the application's log is kept for the
// test, as text through `log()`, instead of going to the terminal. `program`
// starts another copy of the application (one a test may replace).
export async function launch({ dataHome, log, program = binary } = {}) {
  const home = dataHome ?? mkdtempSync(path.join(os.tmpdir(), 'quillpane-e2e-'));
  const port = await freePort();
  const driverProcess = spawn('WebKitWebDriver', [`--port=${port}`], {
    env: {
      ...process.env,
      XDG_DATA_HOME: home,
      ...(log ? { QUILLPANE_LOG: log } : {}),
    },
    // The application writes its log to the standard error it inherits from the driver.
    stdio: ['ignore', 'inherit', log ? 'pipe' : 'inherit'],
  });
  let logText = '';
  driverProcess.stderr?.setEncoding('utf8').on('data', (chunk) => {
    logText += chunk;
  });
  const url = `http://127.0.0.1:${port}`;
  try {
    await waitForDriver(url, 10000);
    const driver = await withTimeout(
      new Builder()
        .usingServer(url)
        .withCapabilities({
          browserName: 'QuillPane',
          'webkitgtk:browserOptions': { binary: program, args: ['--automation'] },
        })
        .build(),
      20000,
      'creating the WebDriver session',
    );
    await waitForPage(driver);
    paintBeforeScreenshots(driver);
    return {
      driver,
      dataHome: home,
      driverPid: driverProcess.pid,
      log: () => logText,
      async close() {
        try {
          await driver.quit();
        } finally {
          driverProcess.kill();
          // The ending application and its shells may still write their last files.
          if (!dataHome) rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
        }
      },
    };
  } catch (e) {
    driverProcess.kill();
    throw e;
  }
}

// Waits until the page's bridge and entry module are there.
export async function waitForPage(driver, ms = 10000) {
  await driver.wait(
    async () =>
      driver.executeScript(
        'return !!window.__SHELL__ && document.readyState === "complete" && !!document.getElementById("root")',
      ),
    ms,
  );
}

// Runs an async page function with the given args; resolves with
// {ok, value} or {ok: false, error}, so rejections can be checked as values.
export async function inPage(driver, fn, ...args) {
  return driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     const args = Array.prototype.slice.call(arguments, 0, -1);
     Promise.resolve()
       .then(() => (${fn.toString()})(...args))
       .then((value) => done({ ok: true, value: value === undefined ? null : value }),
             (error) => done({ ok: false, error: typeof error === 'string' ? error : String(error && error.message || error) }));`,
    ...args,
  );
}

// The updater as a user meets it, against a stand-in for the maker's service
// on this machine: release notes after an update, the update toast, a
// download that fails verification, and one that installs and restarts into
// the new program with the same tabs.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import crypto from 'node:crypto';
import { chmodSync, copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { Builder, By, Key } from 'selenium-webdriver';
import { launch, waitForPage } from '../harness.js';
import { count, invoke, invokeOk, openProjectInMain, project, screenshot, sleep, switchToWindow, text, waitUntil } from '../pages.js';
import { SERVICE_URL, makeSigningKey, sign, startUpdateService } from '../tools/updateService.js';

const built = process.env.QUILLPANE_BIN ?? path.resolve(import.meta.dirname, '../build/quillpane');
const sha = (file) => crypto.createHash('sha256').update(readFileSync(file)).digest('hex');

describe('updater', () => {
  const dir = mkdtempSync(path.join(os.tmpdir(), 'quillpane-updater-'));
  const dataHome = path.join(dir, 'data');
  const home = path.join(dir, 'home');
  const installed = path.join(dir, 'bin', 'quillpane');
  const marker = path.join(dir, 'relaunched');
  const key = makeSigningKey();
  const saved = { ...process.env };
  let service;
  let app;
  let relaunched = null; // {pid, driver, driverProcess} of the program that replaced the old one

  // The new program: a script that notes how it was started, then runs the
  // application (the same build) once the old one is gone. Padded so that its
  // download takes a moment.
  function updateArchive() {
    const work = mkdtempSync(path.join(dir, 'archive-'));
    const padding = crypto.randomBytes(3 << 20).toString('base64');
    writeFileSync(
      path.join(work, 'quillpane'),
      `#!/bin/sh\n# ${padding}\necho "$$ $WEBKIT_INSPECTOR_SERVER $*" > '${marker}'\nsleep 2\nexec '${path.join(dir, 'real-quillpane')}' "$@"\n`,
    );
    chmodSync(path.join(work, 'quillpane'), 0o755);
    const archive = path.join(work, 'quillpane.tar.gz');
    execFileSync('tar', ['-czf', archive, '-C', work, 'quillpane']);
    return readFileSync(archive);
  }

  const offer = (archive) => ({
    version: '1.2.4',
    notes: 'Faster tabs',
    pub_date: '2026-12-17T00:00:00Z',
    platforms: { 'linux-x86_64': { url: `${SERVICE_URL}/download/quillpane.tar.gz`, signature: sign(key, archive) } },
  });

  async function restartPage(settings) {
    const current = await invokeOk(app.driver, 'get_settings');
    await invokeOk(app.driver, 'save_settings', { settings: { ...current, ...settings } });
    await app.driver.executeScript('location.reload()');
    await waitForPage(app.driver);
  }

  before(async () => {
    mkdirSync(path.dirname(installed), { recursive: true });
    mkdirSync(home);
    copyFileSync(built, installed);
    copyFileSync(built, path.join(dir, 'real-quillpane'));
    chmodSync(installed, 0o755);
    chmodSync(path.join(dir, 'real-quillpane'), 0o755);
    service = await startUpdateService();
    service.image = readFileSync(path.resolve(import.meta.dirname, '../../resources/icons/128x128@2x.png'));
    Object.assign(process.env, {
      HOME: home,
      SHELL: '/bin/bash',
      QUILLPANE_SERVICE_URL: SERVICE_URL,
      QUILLPANE_UPDATER_PUBKEY: key.pubkey,
    });
    app = await launch({ dataHome, program: installed });
  });

  after(async () => {
    await app?.close().catch(() => {});
    if (relaunched) {
      await relaunched.driver?.quit().catch(() => {});
      relaunched.driverProcess?.kill();
      try {
        process.kill(relaunched.pid, 'SIGTERM');
      } catch {}
    }
    await service?.close();
    for (const k of Object.keys(process.env)) if (!(k in saved)) delete process.env[k];
    Object.assign(process.env, saved);
    rmSync(dir, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  });

  test('release notes of the new version, with the image from the service; Escape records the version', { timeout: 60_000 }, async () => {
    const { driver } = app;
    service.changelog = {
      status: 200,
      body: {
        releases: [
          {
            version: '1.2.3',
            features: [
              { title: 'Split panes <b>anywhere</b>', description: 'Drag a pane to any edge.', image: '/images/panes.png' },
              { title: 'No picture', description: 'not a slide' },
            ],
          },
        ],
      },
    };
    await restartPage({ termsAcceptedAt: new Date().toISOString(), lastSeenVersion: '1.2.2', autoUpdateMode: 'off' });
    const started = performance.now();
    const checksBefore = service.requests.filter((r) => r.startsWith('/api/update-check')).length;
    await waitUntil('the release notes', async () => (await count(driver, '.whats-new-overlay')) === 1);
    assert.ok(service.requests.includes('/api/changelog?since=1.2.2'), JSON.stringify(service.requests));
    assert.equal(await text(driver, '.whats-new-badge'), "What's New in v1.2.3");
    assert.equal(await text(driver, '.whats-new-title'), 'Split panes <b>anywhere</b>');
    await waitUntil('the image loaded', () =>
      driver.executeScript(() => {
        const img = document.querySelector('.whats-new-image');
        return img && img.complete && img.naturalWidth > 0 && img.src;
      }),
    );
    assert.equal(await count(driver, '.whats-new-dot'), 1);
    assert.equal(await text(driver, '.whats-new-continue-btn'), 'Get Started');
    await screenshot(driver, 'updater-release-notes.png');

    await driver.findElement(By.css('body')).sendKeys(Key.ESCAPE);
    await waitUntil('the overlay gone', async () => (await count(driver, '.whats-new-overlay')) === 0);
    await waitUntil('the version recorded', async () => (await invokeOk(driver, 'get_settings')).lastSeenVersion === '1.2.3');

    // Checks are off: nothing asks the service within 10 s of the start.
    await sleep(Math.max(0, started + 10_000 - performance.now()));
    assert.equal(service.requests.filter((r) => r.startsWith('/api/update-check')).length, checksBefore);
  });

  test('a newest release without images records the version at once', { timeout: 30_000 }, async () => {
    const { driver } = app;
    service.changelog = { status: 200, body: { releases: [{ version: '1.2.3', features: [{ title: 'Plain', description: '' }] }] } };
    await restartPage({ lastSeenVersion: '1.2.2' });
    await waitUntil('the version recorded', async () => (await invokeOk(driver, 'get_settings')).lastSeenVersion === '1.2.3');
    assert.equal(await count(driver, '.whats-new-overlay'), 0);
  });

  test('no update, or the service down: the check says so and no toast shows', { timeout: 30_000 }, async () => {
    const { driver } = app;
    service.check = null;
    assert.deepEqual(await invoke(driver, 'plugin:updater|check'), { ok: true, value: null });
    service.down = true;
    const down = await invoke(driver, 'plugin:updater|check');
    service.down = false;
    assert.deepEqual(down, { ok: false, error: 'Could not fetch a valid release JSON from the remote' });
    assert.equal(await count(driver, '.update-toast'), 0);
  });

  test('the settings: Check for Updates and What\'s New say what came back', { timeout: 60_000 }, async () => {
    const { driver } = app;
    const button = (label) => driver.findElement(By.xpath(`//div[contains(@class,'settings-update-row')]/button[text()="${label}"]`));
    const status = () => text(driver, '.settings-update-status');
    await driver.executeScript("window.dispatchEvent(new Event('open-settings'))");
    await waitUntil('the settings', async () => (await count(driver, '.settings-update-row')) === 1);

    service.check = null;
    await button('Check for Updates').click();
    await waitUntil('up to date', async () => (await status()) === "You're on the latest version.");
    service.down = true;
    await button('Check for Updates').click();
    await waitUntil('the service down', async () => (await status()) === 'Update server is currently not available. Please try again later.');
    service.down = false;
    assert.equal(await count(driver, '.update-toast'), 0);

    for (const [changelog, shown] of [
      [{ status: 503, body: {} }, 'Something went wrong on our end. Please try again later.'],
      [{ status: 404, body: {} }, "Couldn't load changelog. Check your connection and try again."],
      [{ status: 200, body: { releases: [] } }, 'No changelog entries found.'],
    ]) {
      service.changelog = changelog;
      await button("What's New").click();
      await waitUntil(shown, async () => (await status()).endsWith(shown));
    }
    await screenshot(driver, 'updater-settings.png');
    await driver.executeScript("window.dispatchEvent(new Event('open-settings'))");
  });

  test('a tampered download fails verification and leaves the program as it was', { timeout: 60_000 }, async () => {
    const { driver } = app;
    const archive = updateArchive();
    service.check = offer(archive);
    const tampered = Buffer.from(archive);
    tampered[tampered.length >> 1] ^= 0xff;
    service.archive = tampered;
    const before = sha(installed);

    await openProjectInMain(driver, project('p-update', 'Update', home, 'pane-u'));
    await restartPage({ autoUpdateMode: 'startup' });
    await waitUntil('the toast', async () => (await text(driver, '.update-toast-title')) === 'Update v1.2.4 available', { within: 15_000 });
    await screenshot(driver, 'updater-toast.png');
    await driver.findElement(By.css('.update-toast-btn.primary')).click();
    await waitUntil('the failure', async () => (await text(driver, '.update-toast-title')) === 'Update failed', { within: 30_000 });
    assert.equal(await text(driver, '.update-toast-error'), "The update's signature does not match the downloaded file");
    await screenshot(driver, 'updater-failed.png');
    assert.equal(sha(installed), before);
    assert.deepEqual(readdirSync(path.dirname(installed)), ['quillpane']);
    await driver.findElement(By.css('.update-toast-dismiss')).click();
    assert.equal(await count(driver, '.update-toast'), 0);
  });

  test('Update downloads with progress, installs, and restarts into the new program with the same tab', { timeout: 120_000 }, async () => {
    const { driver } = app;
    const archive = updateArchive();
    service.check = offer(archive);
    service.archive = archive;
    await restartPage({});
    await waitUntil('the toast', async () => (await text(driver, '.update-toast-title')) === 'Update v1.2.4 available', { within: 15_000 });
    await driver.findElement(By.css('.update-toast-btn.primary')).click();
    const shown = await waitUntil('the download progress', async () => {
      const percent = await text(driver, '.update-toast-progress-text');
      return /^([1-9]\d?)%$/.test(percent) && percent;
    }, { within: 20_000, every: 50 });
    await screenshot(driver, 'updater-downloading.png');
    assert.match(shown, /^\d+%$/);

    await waitUntil('the new program started', () => existsSync(marker), { within: 60_000, every: 200 });
    const [pid, inspector, ...args] = readFileSync(marker, 'utf8').trim().split(' ');
    assert.deepEqual(args, ['--automation']);
    assert.ok(readFileSync(installed, 'utf8').startsWith('#!/bin/sh\n'), 'the new program is in place');
    relaunched = { pid: Number(pid) };

    // The new program serves the automation session at the same address: attach to it.
    const [host, port] = inspector.split(':');
    await waitUntil('the new program listening', () =>
      new Promise((resolve) => {
        const socket = net.connect(Number(port), host, () => (socket.destroy(), resolve(true)));
        socket.on('error', () => resolve(false));
      }),
    { within: 30_000, every: 200 });
    const driverPort = 4000 + Math.floor(Math.random() * 2000);
    relaunched.driverProcess = spawn('WebKitWebDriver', [`--port=${driverPort}`], { stdio: 'ignore' });
    await sleep(500);
    relaunched.driver = await new Builder()
      .usingServer(`http://127.0.0.1:${driverPort}`)
      .withCapabilities({ browserName: 'QuillPane', 'webkitgtk:browserOptions': { targetAddress: inspector } })
      .build();
    await switchToWindow(relaunched.driver, 'main');
    await waitUntil('the tab back', async () => (await count(relaunched.driver, '.pane-leaf[data-pane-id="pane-u"]')) === 1, { within: 20_000 });
    await screenshot(relaunched.driver, 'updater-relaunched.png');
  });
});

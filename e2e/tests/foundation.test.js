import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { inPage, launch } from '../harness.js';
import { invoke } from '../pages.js';

// A 2×3 PNG, so a loaded image can be told apart by its size.
const PNG_2X3 = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAIAAAADCAYAAAC56t6BAAAAEUlEQVR4nGP4z8DwH4QZMBgAoXkL9U3EmgcAAAAASUVORK5CYII=',
  'base64',
);

function sql(db, query) {
  return execFileSync('sqlite3', [db, query], { encoding: 'utf8' }).trim();
}

describe('foundation', () => {
  let app;
  before(async () => {
    app = await launch();
  });
  after(async () => {
    await app?.close();
  });

  test('the main window is found by its label', async () => {
    const handles = await app.driver.getAllWindowHandles();
    const labels = [];
    for (const handle of handles) {
      await app.driver.switchTo().window(handle);
      labels.push(await app.driver.executeScript('return window.__SHELL__.label'));
    }
    assert.ok(labels.includes('main'), `labels: ${labels}`);
    assert.equal(await app.driver.getTitle(), 'QuillPane');
  });

  test('commands answer the page', async () => {
    const { driver } = app;
    assert.deepEqual(await invoke(driver, 'js_log', { message: 'hello' }), {
      ok: true,
      value: null,
    });
    const cursor = await invoke(driver, 'get_cursor_position');
    assert.equal(cursor.ok, true);
    assert.ok(cursor.value === null || (cursor.value.length === 2 && cursor.value.every(Number.isFinite)));
    assert.deepEqual(await invoke(driver, 'js_log', {}), {
      ok: false,
      error: 'invalid args `message` for command `js_log`: command js_log missing required key message',
    });
  });

  test('an unknown command rejects with its name', async () => {
    for (const name of ['no_such_command', 'JS_LOG', 'js_log ']) {
      const answer = await invoke(app.driver, name, {});
      assert.deepEqual(answer, { ok: false, error: `Command ${name} not found` });
    }
  });

  test('events reach listeners in order, to all and to one window', async () => {
    const got = await inPage(app.driver, async () => {
      const seen = [];
      const unlisten = await window.__SHELL__.listen('e2e-ping', (e) => seen.push(e.payload));
      await window.__SHELL__.emit('e2e-ping', { n: 1 });
      await window.__SHELL__.emitTo('main', 'e2e-ping', { n: 2 });
      await window.__SHELL__.emitTo('no-such-window', 'e2e-ping', { n: 3 });
      await window.__SHELL__.emit('e2e-ping', 'four');
      await new Promise((r) => setTimeout(r, 300));
      unlisten();
      await window.__SHELL__.emit('e2e-ping', { n: 5 });
      await new Promise((r) => setTimeout(r, 200));
      return seen;
    });
    assert.deepEqual(got, { ok: true, value: [{ n: 1 }, { n: 2 }, 'four'] });
  });

  test('the policy refuses inline scripts while the page modules run', async () => {
    const got = await inPage(app.driver, async () => {
      const violations = [];
      document.addEventListener('securitypolicyviolation', (e) => violations.push(e.violatedDirective));
      const s = document.createElement('script');
      s.textContent = 'window.__inlineRan = true;';
      document.body.appendChild(s);
      await new Promise((r) => setTimeout(r, 200));
      return {
        inlineRan: window.__inlineRan === true,
        violations,
        appMounted: document.getElementById('root').children.length > 0,
      };
    });
    assert.equal(got.ok, true);
    assert.equal(got.value.inlineRan, false);
    assert.ok(got.value.violations.some((d) => d.startsWith('script-src')), JSON.stringify(got.value));
    assert.equal(got.value.appMounted, true);
  });

  test('every page path answers the page, with the policy', async () => {
    const got = await inPage(app.driver, async () => {
      const out = {};
      for (const p of ['/', '/?notes=true', '/no/such/page', '/index.html']) {
        const res = await fetch(`app://localhost${p}`);
        out[p] = {
          type: res.headers.get('content-type'),
          csp: res.headers.get('content-security-policy'),
          root: (await res.text()).includes('<div id="root"></div>'),
        };
      }
      return out;
    });
    assert.equal(got.ok, true, got.error);
    for (const [p, r] of Object.entries(got.value)) {
      assert.match(r.type, /^text\/html/, p);
      assert.equal(r.root, true, p);
      assert.match(r.csp, /^default-src 'self'; script-src 'self'( 'sha256-[A-Za-z0-9+/=]+')+; style-src/, p);
    }
  });

  test('a script asset is served with a JavaScript type', async () => {
    const got = await inPage(app.driver, async () => {
      const src = document.querySelector('script[type="module"]').src;
      const res = await fetch(src);
      return { src, status: res.status, type: res.headers.get('content-type'), size: (await res.text()).length };
    });
    assert.equal(got.ok, true, got.error);
    assert.match(got.value.src, /^app:\/\/localhost\/assets\/index-[A-Za-z0-9_-]{8}\.js$/);
    assert.equal(got.value.status, 200);
    assert.match(got.value.type, /^text\/javascript/);
    assert.ok(got.value.size > 0);
  });

  test('a local-file URL loads the file', async () => {
    const dir = mkdtempSync(path.join(os.tmpdir(), 'quillpane asset é '));
    const file = path.join(dir, 'two by three.png');
    writeFileSync(file, PNG_2X3);
    const got = await inPage(
      app.driver,
      (p) =>
        new Promise((resolve, reject) => {
          const img = new Image();
          img.onload = () => resolve({ src: img.src, w: img.naturalWidth, h: img.naturalHeight });
          img.onerror = () => reject(`failed to load ${img.src}`);
          img.src = window.__SHELL__.convertFileSrc(p);
        }),
      file,
    );
    assert.equal(got.ok, true, got.error);
    assert.equal(got.value.src, `asset://localhost/${encodeURIComponent(file)}`);
    assert.deepEqual([got.value.w, got.value.h], [2, 3]);
  });

  test('the store is created in the data folder, migrated, in WAL mode', () => {
    const db = path.join(app.dataHome, 'com.ferroglen.quillpane', 'quillpane.db');
    assert.ok(existsSync(db), db);
    assert.equal(sql(db, 'PRAGMA journal_mode;'), 'wal');
    assert.equal(sql(db, 'SELECT group_concat(version) FROM _schema_version ORDER BY version;'), '1,2,3,6,7,8');
    const tables = sql(db, "SELECT group_concat(name) FROM (SELECT name FROM sqlite_master WHERE type='table' ORDER BY name);");
    assert.equal(
      tables,
      '_schema_version,active_category_filters,custom_themes,groups,note_categories,note_category_values,' +
        'note_config,note_pinned_projects,notes,pinned_servers,projects,settings,window_sessions,workspaces,worktrees',
    );
    assert.equal(sql(db, 'SELECT count(*) FROM note_categories;'), '2');
    assert.equal(sql(db, 'SELECT count(*) FROM note_category_values;'), '7');
  });
});

// What the sidebar, project form and scan tests do with the page: find and
// click by text, open the add chooser, and wait with a picture on failure.
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { By } from 'selenium-webdriver';
import { count, screenShot, sleep, text, waitForXWindow, waitUntil as waitFor, xdotool } from './pages.js';

const artifacts = path.resolve(import.meta.dirname, 'artifacts');

/**
 * Waits as pages.js does, and saves a picture of the driver's page named after
 * `prefix` and the wait when it fails.
 */
export function waiterWithScreenshots(prefix, driverOf) {
  return async (what, check, options) => {
    try {
      return await waitFor(what, check, options);
    } catch (e) {
      const name = `failed-${prefix}-${what.replace(/\W+/g, '_')}.png`;
      const driver = driverOf();
      if (driver) {
        mkdirSync(artifacts, { recursive: true });
        writeFileSync(path.join(artifacts, name), await driver.takeScreenshot(), 'base64');
      }
      throw new Error(`${e.message} (screenshot ${name})`);
    }
  };
}

export const click = async (driver, css) => (await driver.findElement(By.css(css))).click();
export const byText = (tag, label) => By.xpath(`//${tag}[normalize-space(.)=${JSON.stringify(label)}]`);
export const clickText = async (driver, tag, label) => (await driver.findElement(byText(tag, label))).click();
export const rowNames = (driver) => text(driver, '.sidebar .project-item .project-name');

/** Makes the files (name → content) under root, with their folders. */
export function writeFiles(root, files) {
  for (const [name, body] of Object.entries(files)) {
    mkdirSync(path.dirname(path.join(root, name)), { recursive: true });
    writeFileSync(path.join(root, name), body);
  }
}

/**
 * The chooser: the welcome view shows it while no tab is open, else the
 * sidebar's add button brings it. A chooser on its way out (the welcome view
 * of a tab just opened) does not count.
 */
export async function openChooser(driver, waitUntil = waitFor) {
  await waitUntil('the chooser', async () =>
    driver.executeScript(() => {
      const shown = [...document.querySelectorAll('.add-chooser .add-chooser-title')].some((e) => e.offsetParent !== null);
      if (shown) return true;
      const add = document.querySelector('.sidebar-add-btn');
      if (add && !add.disabled) add.click();
      return false;
    }),
  { every: 500 });
}

/** Clicks a choice of the add chooser once it is shown. */
export async function clickChoice(driver, label, waitUntil = waitFor) {
  const choice = await waitUntil(`the choice ${label}`, async () => (await driver.findElements(byText('span', label)))[0]);
  await choice.click();
}

export async function openProjectForm(driver, waitUntil = waitFor) {
  await openChooser(driver, waitUntil);
  await clickChoice(driver, 'Add Manually', waitUntil);
  await waitUntil('the project form', async () => (await count(driver, '.project-form')) === 1);
}

export async function typeFolder(driver, folder) {
  const field = await driver.findElement(By.css('.project-folder-input'));
  await field.clear();
  await field.sendKeys(folder);
}

/**
 * In GTK's colour chooser (opened by the page's colour input), saves a picture
 * of the screen under `picture` and clicks the palette swatch of this colour
 * ("rrggbb") with the pointer.
 */
export async function clickSwatchInColourChooser(colour, picture) {
  await waitForXWindow('Select Color');
  await sleep(500); // drawn
  const id = xdotool('search', '--onlyvisible', '--name', '^Select Color$').split('\n')[0];
  const box = Object.fromEntries(xdotool('getwindowgeometry', '--shell', id).split('\n').map((line) => line.split('=')));
  const finder = path.resolve(import.meta.dirname, 'tools/find_colour.py');
  const [x, y] = execFileSync('/usr/bin/python3', [finder, box.X, box.Y, box.WIDTH, box.HEIGHT, colour], { encoding: 'utf8' }).trim().split(' ');
  screenShot(picture);
  xdotool('mousemove', x, y, 'click', '1');
}

export function chooserShown() {
  try {
    return xdotool('search', '--onlyvisible', '--name', '^Select Color$') !== '';
  } catch {
    return false; // xdotool search fails while nothing matches
  }
}

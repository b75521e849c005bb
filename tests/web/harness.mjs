// What the browser tests share: the page served on localhost, Chromium
// (browser.mjs), and the native headless calbrix that the page is compared
// with. The CMake test sets the environment:
//   CALBRIX_SITE          build/web/site
//   CALBRIX_SINGLE_PAGE   build/web/calbrix.html
//   CALBRIX_NATIVE        a native calbrix (the headless front end)
// and those of browser.mjs.
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {after, before} from 'node:test';

import {serve} from '../../web/serve.mjs';
import {launchBrowser} from './browser.mjs';

function setting(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set (the browser tests run from ctest in build/web)`);
  return value;
}

export const site = setting('CALBRIX_SITE');
export const singlePage = setting('CALBRIX_SINGLE_PAGE');
const native = setting('CALBRIX_NATIVE');
if (!fs.existsSync(native)) {
  throw new Error(`no native calbrix at ${native}: build the debug preset first (scripts/test does)`);
}

// One browser and one server for the tests of a file: the object's browser
// and url are there once the file's tests run.
export function useBrowser() {
  const shared = {browser: null, url: null};
  let server = null;
  before(async () => {
    shared.browser = await launchBrowser();
    ({server, url: shared.url} = await serve(site));
  });
  after(async () => {
    await shared.browser?.close();
    server?.close();
  });
  return shared;
}

// --- the page --------------------------------------------------------------

export function state(page) {
  return page.evaluate(() => document.documentElement.dataset.state);
}

// Until the program waits for a key with nothing pending.
export async function settle(page) {
  await page.waitForFunction(() => document.documentElement.dataset.state === 'waiting', null,
                             {timeout: 10000});
}

// A new page at `url` with calbrix waiting for its first key. Errors on the
// page fail the test that reads page.errors.
export async function openPage(browser, url) {
  const page = await browser.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  await page.goto(url);
  await settle(page);
  return page;
}

export function snapshot(page) {
  return page.evaluate(() => window.calbrix.snapshot());
}

// Keys pressed one at a time, each once the program waits again.
export async function press(page, keys) {
  for (const key of keys) {
    await page.keyboard.press(key);
    await settle(page);
  }
}

// Keydown events sent in one task of the page: they arrive together, while
// the program cannot run, as keys typed faster than it reads them.
export async function pressTogether(page, keys) {
  await page.evaluate((events) => {
    for (const init of events) {
      window.dispatchEvent(new KeyboardEvent('keydown', {...init, bubbles: true, cancelable: true}));
    }
  }, keys.map(keyEvent));
  await settle(page);
}

// Playwright's name of a key ("Shift+F3", "KeyA") as a keydown's fields.
function keyEvent(name) {
  const parts = name.split('+');
  const code = parts.pop();
  return {code, shiftKey: parts.includes('Shift'), ctrlKey: parts.includes('Control'),
          altKey: parts.includes('Alt')};
}

// The canvas's pixels and those of a PNG, as RGBA, decoded by the page.
export function canvasPixels(page) {
  return page.evaluate(() => decodePixels(window.calbrix.png()));
}

export function pngPixels(page, file) {
  const url = `data:image/png;base64,${fs.readFileSync(file).toString('base64')}`;
  return page.evaluate((source) => decodePixels(source), url);
}

// Installs decodePixels(url) in the page: { width, height, rgba: base64 }.
export async function installDecoder(page) {
  await page.evaluate(() => {
    window.decodePixels = async (source) => {
      const image = new Image();
      image.src = source;
      await image.decode();
      const canvas = document.createElement('canvas');
      canvas.width = image.naturalWidth;
      canvas.height = image.naturalHeight;
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      const data = context.getImageData(0, 0, canvas.width, canvas.height).data;
      let binary = '';
      for (let i = 0; i < data.length; i += 0x8000) {
        binary += String.fromCharCode(...data.subarray(i, i + 0x8000));
      }
      return {width: canvas.width, height: canvas.height, rgba: btoa(binary)};
    };
  });
}

// --- the headless front end -------------------------------------------------

// The JSON snapshots of `calbrix --headless --keys SCRIPT`, the final one last.
export function headless(script, args = []) {
  const out = execFileSync(native, ['--headless', '--format', 'json', ...args, '--keys', script],
                           {encoding: 'utf8'});
  return out.trim().split('\n').map((line) => JSON.parse(line));
}

// The PNG that `calbrix --headless ... --png` writes of the script's one snap.
export function headlessPng(script, args = []) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'calbrix-web-'));
  const file = path.join(dir, 'snap.png');
  execFileSync(native, ['--headless', ...args, '--keys', script, '--png', file]);
  return file;
}

// --- key streams --------------------------------------------------------------

// A key of the script notation as the keyboard of a US PC types it, in
// Playwright's names; text in quotes is typed character by character.
export function browserKeys(script) {
  const keys = [];
  for (const token of script.match(/"[^"]*"|\S+/g) || []) {
    if (token.startsWith('"')) {
      for (const ch of token.slice(1, -1)) keys.push(browserKey(ch));
    } else {
      keys.push(browserKey(token));
    }
  }
  return keys;
}

function browserKey(name) {
  const prefixed = /^([SCA])-(F\d+)$/.exec(name);
  if (prefixed) return `${{S: 'Shift', C: 'Control', A: 'Alt'}[prefixed[1]]}+${prefixed[2]}`;
  if (/^F\d+$/.test(name) || name === 'Enter' || name === 'Backspace') return name;
  if (name === 'Esc') return 'Escape';
  if (/^[a-z]$/.test(name)) return `Key${name.toUpperCase()}`;
  if (/^[A-Z]$/.test(name)) return `Shift+Key${name}`;
  if (/^[0-9]$/.test(name)) return `Digit${name}`;
  if (name === '-') return 'Minus';
  if (name === '%') return 'Shift+Digit5';
  throw new Error(`no browser key for "${name}" in the tests' table`);
}

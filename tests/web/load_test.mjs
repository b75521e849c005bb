// The page's state while it loads and when it cannot, and the page without
// a network after the first visit.
import assert from 'node:assert/strict';
import path from 'node:path';
import {test} from 'node:test';
import {pathToFileURL} from 'node:url';

import {headless, openPage, press, settle, site, snapshot, state, useBrowser} from './harness.mjs';

const shared = useBrowser();

test('the page is loading until the program runs; meanwhile there is no snapshot', async () => {
  const page = await shared.browser.newPage();
  let release;
  const held = new Promise((resolve) => { release = resolve; });
  await page.route('**/calbrix.wasm', async (route) => {
    await held;
    await route.continue();
  });
  await page.goto(`${shared.url}?turbo`, {waitUntil: 'domcontentloaded'});
  assert.equal(await state(page), 'loading');
  assert.equal(await page.evaluate(() => window.calbrix.snapshot()), null);
  assert.ok(await page.locator('#loading').isVisible(), 'the page says that it loads');
  release();
  await settle(page);
  assert.deepEqual(await snapshot(page), headless('snap')[0]);
  assert.ok(await page.locator('#loading').isHidden());
  // The server gave the program's size: the progress was known, and full.
  assert.equal(await page.evaluate(() => document.getElementById('progress').value), 1);
  await page.close();
});

test('a program that cannot load is "failed", with a message on the page', async () => {
  const cases = [
    {name: 'the wasm is missing', route: '**/calbrix.wasm',
     says: /^calbrix could not start: its program \(calbrix.wasm\) did not load \(the server answered 404\)\. Reloading the page may help\.$/},
    {name: 'the wasm is not one', route: '**/calbrix.wasm', body: '<html>',
     says: /^calbrix could not start: its program \(calbrix.wasm\) came damaged, or is no program\./},
    {name: 'the script is missing', route: '**/calbrix.js', says: /\(calbrix.js\) did not load/},
    {name: 'the page\'s script is missing', route: '**/page.js', says: /\(page.js\) did not load/},
    {name: 'the page\'s script is no script', route: '**/page.js', body: '<html>',
     says: /\(page.js\) did not load/},
    {name: 'no WebAssembly', script: () => { delete window.WebAssembly; }},
  ];
  for (const c of cases) {
    const page = await shared.browser.newPage();
    if (c.route) {
      await page.route(c.route, (route) => route.fulfill(
          c.body ? {status: 200, contentType: 'text/html', body: c.body}
                 : {status: 404, body: 'not found'}));
    }
    if (c.script) await page.addInitScript(c.script);
    await page.goto(`${shared.url}?turbo`);
    // Within a few seconds.
    await page.waitForFunction(() => document.documentElement.dataset.state !== 'loading', null,
                               {timeout: 5000});
    assert.equal(await state(page), 'failed', c.name);
    assert.ok(await page.locator('#failed').isVisible(), c.name);
    assert.match(await page.textContent('#failed'), c.says || /calbrix could not start/, c.name);
    assert.doesNotMatch(await page.textContent('#failed'), /Aborted|ASSERTIONS|Error|scripts\//,
                        c.name);
    assert.ok(await page.locator('#loading').isHidden(), c.name);
    assert.equal(await page.evaluate(() => window.calbrix?.snapshot() ?? null), null, c.name);
    await page.close();
  }
});

test('the site\'s page opened from a file says which page to open', async () => {
  const page = await shared.browser.newPage();
  await page.goto(`${pathToFileURL(path.join(site, 'index.html')).href}?turbo`);
  await page.waitForFunction(() => document.documentElement.dataset.state === 'failed', null,
                             {timeout: 5000});
  assert.match(await page.textContent('#failed'), /open calbrix\.html, the page in one file/);
  await page.close();
});

test('after the first visit the page opens without a network', async () => {
  const context = await shared.browser.newContext();
  const page = await openPage(context, `${shared.url}?turbo`);
  await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    if (!navigator.serviceWorker.controller) {
      await new Promise((resolve) => navigator.serviceWorker.addEventListener('controllerchange', resolve));
    }
  });
  await context.setOffline(true);
  await page.reload();
  await settle(page);
  await press(page, ['F5']);
  assert.deepEqual(await snapshot(page), headless('F5 snap')[0]);
  // The manifest says what the page is, for installing it.
  const manifest = await page.evaluate(async () => (await fetch('manifest.webmanifest')).json());
  assert.equal(manifest.short_name, 'calbrix');
  await context.close();
});

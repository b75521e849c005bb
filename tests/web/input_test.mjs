// Keys of other layouts, paste, the phone's keypad, and links that replay
// a session, against the headless screen of the same US keys.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {browserKeys, headless, openPage, press, pressTogether, settle, snapshot,
        useBrowser} from './harness.mjs';

const shared = useBrowser();

async function fresh(hash = '') {
  return openPage(shared.browser, `${shared.url}?turbo${hash}`);
}

// Trusted keys as another layout's keyboard sends them, through the
// DevTools protocol: the key's place (code), what the layout types (key),
// Shift (S), AltGr (G, which Windows reports as Ctrl and Alt).
async function typeLayout(page, keys) {
  const cdp = await page.context().newCDPSession(page);
  for (const {code, key, mods = ''} of keys) {
    const modifiers = (mods.includes('S') ? 8 : 0) | (mods.includes('G') ? 2 | 1 : 0);
    const text = key.length === 1 ? key : undefined;
    await cdp.send('Input.dispatchKeyEvent', {type: text ? 'keyDown' : 'rawKeyDown', code, key,
                                              text, modifiers});
    await cdp.send('Input.dispatchKeyEvent', {type: 'keyUp', code, key, modifiers});
    await settle(page);
  }
  await cdp.detach();
}

test('AZERTY types what it shows: Shift+& is 1, the key that shows "a" is a', async () => {
  const page = await fresh();
  await typeLayout(page, [
    {code: 'Digit1', key: '1', mods: 'S'}, {code: 'Digit2', key: '2', mods: 'S'},
    {code: 'KeyQ', key: 'a'}, {code: 'Enter', key: 'Enter'},
  ]);
  // Key capture: the code the PC is given for the "a" key.
  await press(page, ['Control+F1']);
  await typeLayout(page, [{code: 'KeyQ', key: 'a'}]);
  assert.deepEqual(await snapshot(page), headless('"12a" Enter C-F1 a snap')[0]);
  await page.close();
});

test('QWERTZ: z and y where they lie, minus on its own key, AltGr characters', async () => {
  const page = await fresh();
  await press(page, ['F2']);  // base 10: a minus sign starts a number
  await typeLayout(page, [{code: 'Slash', key: '-'}, {code: 'Digit7', key: '7'},
                          {code: 'Enter', key: 'Enter'}]);
  await press(page, ['Control+F1']);
  await typeLayout(page, [{code: 'KeyY', key: 'z'}]);
  await press(page, ['Control+F1']);
  await typeLayout(page, [{code: 'KeyQ', key: '@', mods: 'G'}]);
  assert.deepEqual(await snapshot(page), headless('F2 - 7 Enter C-F1 z C-F1 @ snap')[0]);
  await page.close();
});

test('the keypad\'s digits are digits, whatever the browser says of Num Lock', async () => {
  // Chromium's keys from the DevTools protocol come with Num Lock off.
  const page = await fresh();
  await typeLayout(page, [{code: 'Numpad4', key: '4'}, {code: 'Numpad2', key: '2'},
                          {code: 'NumpadEnter', key: 'Enter'}]);
  assert.deepEqual(await snapshot(page), headless('"42" Enter snap')[0]);
  await page.close();
});

function paste(page, target, text) {
  return page.evaluate(([selector, data]) => {
    const transfer = new DataTransfer();
    transfer.setData('text/plain', data);
    const event = new ClipboardEvent('paste', {clipboardData: transfer, bubbles: true,
                                               cancelable: true});
    document.querySelector(selector).dispatchEvent(event);
    return event.defaultPrevented;
  }, [target, text]);
}

test('a paste is typed as the program takes keys, line ends as Enter', async () => {
  const page = await fresh();
  assert.ok(await paste(page, '#screen', '5\n7\n'));
  await settle(page);
  assert.deepEqual(await snapshot(page), headless('5 Enter 7 Enter snap')[0]);
  // Into the type field, with CR LF, characters no PC key types skipped.
  await paste(page, '#type', '1\u00e9F\r\n\u20ac2\r\n');
  await settle(page);
  assert.equal(await page.inputValue('#type'), '');
  assert.deepEqual(await snapshot(page),
                   headless('5 Enter 7 Enter 1 F Enter 2 Enter snap')[0]);
  // A NUL is a character without a key, not the end of the paste.
  await paste(page, '#screen', '3\u00004\n');
  await settle(page);
  assert.deepEqual(await snapshot(page),
                   headless('5 Enter 7 Enter 1 F Enter 2 Enter 3 4 Enter snap')[0]);
  await page.close();
});

test('a pasted number is typed as it is meant, and the page says how', async () => {
  const page = await fresh();
  await paste(page, '#screen', '0xDEADBEEF\n');
  await settle(page);
  assert.deepEqual(await snapshot(page), headless('"DEADBEEF" Enter snap')[0]);
  assert.match(await page.textContent('#notice'), /"0xDEADBEEF" pasted as DEADBEEF/);
  await paste(page, '#screen', '4294967296\n');
  await settle(page);
  assert.match(await page.textContent('#notice'), /more than 32 bits: not pasted\.$/);
  assert.deepEqual(await snapshot(page), headless('"DEADBEEF" Enter Enter snap')[0]);
  await page.close();
});

test('the keypad types the keys calbrix reads', async () => {
  const context = await shared.browser.newContext({hasTouch: true, isMobile: true,
                                                   viewport: {width: 390, height: 844}});
  const page = await openPage(context, `${shared.url}?turbo`);
  for (const key of ['1', 'A', 'Backspace', 'F', 'Enter', '%', '1', '0', 'Enter']) {
    await page.tap(`#keypad [data-char="${key}"]`);
    await settle(page);
  }
  await page.tap('[data-latch="S"]');
  await page.tap('[data-key="F3"]');
  await settle(page);
  assert.deepEqual(await snapshot(page), headless('1 A Backspace F Enter % 1 0 Enter S-F3 snap')[0]);
  await context.close();
});

test('a #keys= link replays its keys; the link control gives the session', async () => {
  const script = '"1234" Enter [F5 F5] S-F3';
  const page = await fresh(`#keys=${encodeURIComponent(script)}`);
  assert.deepEqual(await snapshot(page), headless(`${script} snap`)[0]);
  assert.ok(await page.locator('#notice').isHidden());

  await press(page, browserKeys('"7" Enter F9'));
  const link = await page.evaluate(() => window.calbrix.link());
  assert.match(link, /#keys=/);
  const again = await openPage(shared.browser, link);
  assert.deepEqual(await snapshot(again), await snapshot(page));
  await again.close();
  await page.close();
});

test('a link replays keys typed together together, as type-ahead', async () => {
  // One Inc, the rest flushed or dropped. The PC beeps for each key that
  // finds the buffer full, a replayed group once (as headless): the
  // screens are compared, not the beeps.
  const screen = async (page) => ({...await snapshot(page), beeps: null});
  const page = await fresh();
  await pressTogether(page, Array(20).fill('F5'));
  const again = await openPage(shared.browser, await page.evaluate(() => window.calbrix.link()));
  assert.deepEqual(await screen(again), await screen(page));
  assert.deepEqual(await screen(page), {...headless(`[${'F5 '.repeat(20)}] snap`)[0], beeps: null});
  await again.close();
  await page.close();
});

test('a new link in the open tab starts calbrix again with its keys', async () => {
  const page = await fresh();
  await press(page, browserKeys('"99" Enter F5'));
  const script = '"1234" Enter "5678" Enter F3';
  await Promise.all([
    page.waitForEvent('load'),
    page.evaluate((hash) => { location.hash = hash; }, `#keys=${encodeURIComponent(script)}`),
  ]);
  await settle(page);
  assert.deepEqual(await snapshot(page), headless(`${script} snap`)[0]);
  assert.ok(await page.locator('#notice').isHidden());

  // One that cannot be read: a message, and the session goes on.
  await press(page, ['F5']);
  await page.evaluate(() => { location.hash = `#keys=${encodeURIComponent('F5 F99')}`; });
  await page.waitForSelector('#notice:not([hidden])');
  assert.equal(await page.textContent('#notice'),
               'The link\'s keys cannot be read (unknown token "F99"). calbrix goes on without them.');
  await press(page, ['F5']);
  assert.deepEqual(await snapshot(page), headless(`${script} F5 F5 snap`)[0]);
  await page.close();
});

test('a link with a bad script is a message, and calbrix starts without it', async () => {
  // A NUL is no end of the script: what follows it is read, and is wrong.
  for (const hash of [`#keys=${encodeURIComponent('"12" F99')}`, '#keys=%E0%A4%A',
                      '#keys=F5%00F99',
                      `#keys=${encodeURIComponent('<img src=x onerror="window.injected=1">')}`]) {
    const page = await fresh(hash);
    assert.deepEqual(await snapshot(page), headless('snap')[0], hash);
    assert.ok(await page.locator('#notice').isVisible(), hash);
    // In the page's words, as sentences.
    assert.match(await page.textContent('#notice'),
                 /^The link's keys cannot be read \(.*\)\. calbrix starts without them\.$/);
    assert.doesNotMatch(await page.textContent('#notice'), /--help/);
    // The link's text is text on the page, never markup.
    assert.equal(await page.locator('#notice *').count(), 0, hash);
    assert.equal(await page.evaluate(() => window.injected), undefined, hash);
    assert.deepEqual(page.errors, []);
    await page.close();
  }
});

test('the help line says what the entry waits for, and why a key did nothing', async () => {
  const page = await fresh();
  await press(page, ['7']);
  await settle(page);
  assert.equal(await page.textContent('#help'), 'Enter ends the number \u00b7 Backspace');
  await press(page, ['F3']);
  await settle(page);
  assert.equal(await page.textContent('#help'), 'F3 waits: Enter ends the number first');
  assert.equal(await page.textContent('#spoken'), 'F3 waits: Enter ends the number first.');
  await page.close();
});

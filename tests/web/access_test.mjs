// The browser keeps its own keys and the keyboard's focus moves through the
// page; the screen as text for screen readers and copying; controls named
// by what they do.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {browserKeys, headless, openPage, press, settle, snapshot, useBrowser} from './harness.mjs';

const shared = useBrowser();

async function fresh() {
  return openPage(shared.browser, `${shared.url}?turbo`);
}

// Whether the page prevented each keydown's default, for keydowns of the
// given fields sent to the screen.
function prevented(page, events) {
  return page.evaluate((list) => list.map((init) => {
    const event = new KeyboardEvent('keydown', {...init, bubbles: true, cancelable: true});
    document.getElementById('screen').dispatchEvent(event);
    return event.defaultPrevented;
  }), events);
}

test('the browser\'s shortcuts reach the browser, the PC\'s keys the PC', async () => {
  let page = await fresh();
  const browsers = [
    {code: 'KeyR', key: 'r', ctrlKey: true}, {code: 'KeyL', key: 'l', ctrlKey: true},
    {code: 'KeyT', key: 't', ctrlKey: true}, {code: 'KeyW', key: 'w', ctrlKey: true},
    {code: 'KeyN', key: 'n', ctrlKey: true}, {code: 'KeyP', key: 'p', ctrlKey: true},
    {code: 'KeyF', key: 'f', ctrlKey: true}, {code: 'Minus', key: '-', ctrlKey: true},
    {code: 'Equal', key: '+', ctrlKey: true, shiftKey: true},
    {code: 'Digit0', key: '0', ctrlKey: true},
    {code: 'PageDown', key: 'PageDown', ctrlKey: true},
    {code: 'Tab', key: 'Tab', ctrlKey: true}, {code: 'Tab', key: 'Tab'},
    {code: 'ArrowLeft', key: 'ArrowLeft', altKey: true}, {code: 'KeyD', key: 'd', altKey: true},
    {code: 'KeyV', key: 'v', ctrlKey: true}, {code: 'Insert', key: 'Insert', shiftKey: true},
    // The reloads past the cache.
    {code: 'F5', key: 'F5', ctrlKey: true}, {code: 'KeyR', key: 'R', ctrlKey: true, shiftKey: true},
  ];
  assert.deepEqual(await prevented(page, browsers), browsers.map(() => false),
                   JSON.stringify(browsers.map((e) => e.code)));
  const pcs = [
    {code: 'F5', key: 'F5'}, {code: 'F1', key: 'F1', ctrlKey: true},
    {code: 'F4', key: 'F4', altKey: true}, {code: 'F3', key: 'F3', shiftKey: true},
    {code: 'Digit1', key: '1'}, {code: 'KeyA', key: 'a'}, {code: 'Escape', key: 'Escape'},
  ];
  assert.deepEqual(await prevented(page, pcs), pcs.map(() => true));
  await page.close();

  // A latch gives Ctrl with a letter to the PC: key capture shows its code.
  page = await fresh();
  await press(page, ['Control+F1']);
  await page.click('[data-latch="C"]');
  await press(page, ['KeyW']);
  assert.deepEqual(await snapshot(page), headless('C-F1 key:1117 snap')[0]);
  await page.close();
});

test('Tab leaves the screen and comes back; Space and Enter press a focused button', async () => {
  const page = await fresh();
  const focused = () => page.evaluate(() => document.activeElement.id ||
                                            document.activeElement.dataset.latch ||
                                            document.activeElement.dataset.key);
  assert.equal(await focused(), 'screen');
  await page.keyboard.press('Tab');
  assert.equal(await focused(), 'S', 'the first control after the screen: the Shift latch');
  await page.keyboard.press('Shift+Tab');
  assert.equal(await focused(), 'screen');

  await press(page, browserKeys('"1234" Enter "5678" Enter'));
  await page.focus('[data-key="F3"]');
  await page.keyboard.press('Space');
  await settle(page);
  await page.focus('[data-key="F5"]');
  await page.keyboard.press('Enter');
  await settle(page);
  assert.deepEqual(await snapshot(page), headless('"1234" Enter "5678" Enter F3 F5 snap')[0]);
  await page.close();
});

test('a control clicked with the mouse leaves the keyboard where it was', async () => {
  // Else the Enter that ends the next number would press the control again.
  for (const control of ['#mute', '#copy', '#link', '#as-text', '#fit', '#zoom']) {
    const page = await fresh();
    await page.click(control);
    await press(page, browserKeys('"12" Enter'));
    assert.equal(await page.evaluate(() => document.activeElement.id), 'screen', control);
    assert.deepEqual(await snapshot(page), headless('"12" Enter snap')[0], control);
    assert.equal(await page.textContent('#mute'), control === '#mute' ? 'Sound off' : 'Sound on');
    await page.close();
  }
});

// Every text the live region takes from now on, in order.
async function listen(page) {
  await page.evaluate(() => {
    window.told = [];
    new MutationObserver(() => window.told.push(document.getElementById('spoken').textContent))
        .observe(document.getElementById('spoken'), {childList: true, characterData: true,
                                                      subtree: true});
  });
  return async () => page.evaluate(() => window.told.splice(0).map((text) => text.trim()));
}

test('a screen reader is told the result with its base, and the page\'s text holds it', async () => {
  const page = await fresh();
  assert.equal(await page.textContent('#spoken'),
               'R1, hex 0. R2, hex 0. R3, hex 0. Base hex, word 1.', 'calbrix is ready');
  const heard = await listen(page);
  await press(page, browserKeys('"1234" Enter "5678" Enter F3'));
  assert.equal(await page.textContent('#spoken'), 'Function ADD. R3, hex 68AC.');
  assert.equal(await page.getAttribute('#spoken', 'aria-live'), 'polite');
  // Each number when it was ended, with the word that Enter switched to.
  assert.deepEqual(await heard(),
                   ['R1, hex 1234. Word 2.', 'R2, hex 5678. Word 1.', 'Function ADD. R3, hex 68AC.']);
  const [expected] = headless('"1234" Enter "5678" Enter F3 snap');
  assert.equal(await page.textContent('#screen-text'), expected.screen.join('\n'));
  assert.match(await page.textContent('#screen-text'), /000068AC/);
  // In the accessibility tree: the live region, the screen, the registers
  // read out, named keys.
  const tree = await page.locator('main').ariaSnapshot();
  assert.match(tree, /R3, hex 68AC/);
  assert.match(tree, /img "The PC'*s screen/);
  assert.match(tree, /- list:/);
  assert.match(tree, /listitem: R1, hex 1234, the current word/);
  assert.match(tree, /listitem: Base hex, word 1, function ADD/);
  assert.match(tree, /button "F3 Add"/);
  // The screen, focused, is described by what it shows.
  const cdp = await page.context().newCDPSession(page);
  const {nodes} = await cdp.send('Accessibility.getFullAXTree');
  const screen = nodes.find((node) => /^The PC's screen/.test(node.name?.value ?? ''));
  assert.match(screen.description.value, /R3, hex 68AC\./);
  await cdp.detach();

  // In base 10, signed.
  await press(page, browserKeys('F2 - "42" Enter'));
  assert.deepEqual((await heard()).filter((text) => !text.startsWith('Entry')),
                   ['Base decimal.', 'R1, decimal -42. Word 2.']);
  await page.close();
});

test('a number being typed is told once typing pauses, not at every digit', async () => {
  const page = await fresh();
  const heard = await listen(page);
  await press(page, browserKeys('"12"'));
  await page.waitForFunction(() => window.told.length > 0, null, {timeout: 3000});
  await page.waitForTimeout(1200);
  assert.deepEqual(await heard(), ['Entry, hex 12.']);
  assert.match(await page.locator('main').ariaSnapshot(), /listitem: Entry, hex 12/);
  // Ended before the pause: only the value.
  await press(page, browserKeys('"3" Enter'));
  await page.waitForTimeout(1200);
  assert.deepEqual(await heard(), ['R1, hex 123. Word 2.']);
  // A key that changes nothing is told so, with the reason where the
  // companion knows it.
  await press(page, browserKeys('"7" G'));
  assert.deepEqual(await heard(), ['G is no digit in base 16.']);
  await press(page, ['KeyG']);
  assert.deepEqual(await heard(), ['G is no digit in base 16.'], 'told again');
  await page.close();

  // A refusal, which beeps: a division by zero, again.
  const again = await fresh();
  const heardAgain = await listen(again);
  await press(again, ['Shift+F9', 'Shift+F9']);
  assert.deepEqual(await heardAgain(), ['Division by zero.', 'Division by zero.']);
  await again.close();
});

test('the help pages and key capture are told, the key chart as a table', async () => {
  const page = await fresh();
  const heard = await listen(page);
  await press(page, ['F1']);
  assert.deepEqual(await heard(),
                   ['Help, page 1 of 2: CALBRIX by ODAN MERTVAL. A key shows the key chart.']);
  await press(page, ['F5']);
  assert.deepEqual(await heard(), ['Help, page 2 of 2: the key chart, in a table after the ' +
                                   'screen. A key closes the help.']);
  const chart = await page.locator('#reader').ariaSnapshot();
  assert.match(chart, /table "Help, page 2 of 2: the key chart"/);
  assert.match(chart, /row "F3 Add Sub RolW"/);
  assert.match(chart, /row "F1 Help Quit Mod SCod"/);
  assert.match(chart, /row "% Bin: a binary number follows"/);
  assert.doesNotMatch(chart, /[═║╔╗╚╝]/);
  await press(page, ['F5']);
  assert.deepEqual(await heard(), ['Help closed.']);

  await press(page, ['Control+F1']);
  assert.deepEqual(await heard(), ['Key capture: hit any key combination.']);
  await press(page, ['KeyA']);
  assert.deepEqual(await heard(), ['Function SCD. R1, hex 1E61.']);
  await page.close();
});

test('the function keys are named by what they do, following the latch', async () => {
  const page = await fresh();
  const names = () => page.evaluate(() => [...document.querySelectorAll('[data-key]')]
                                               .map((button) => button.getAttribute('aria-label')));
  assert.deepEqual((await names()).slice(0, 3), ['F1 Help', 'F2 Base', 'F3 Add']);
  await page.click('[data-latch="S"]');
  assert.deepEqual((await names()).slice(0, 3), ['Shift F1 Quit', 'Shift F2 Seg', 'Shift F3 Sub']);
  assert.equal(await page.textContent('[data-key="F3"] .does'), 'Sub');
  await page.click('[data-latch="A"]');
  assert.equal((await names())[9], 'Alt F10 Sum');
  await page.click('[data-latch="C"]');
  assert.deepEqual((await names()).slice(0, 3), ['Ctrl F1 SCod', 'Ctrl F2 Peek', 'Ctrl F3']);
  await page.close();
});

test('"Copy" puts the three registers in hexadecimal on the clipboard', async () => {
  const context = await shared.browser.newContext();
  await context.grantPermissions(['clipboard-read', 'clipboard-write']);
  const page = await openPage(context, `${shared.url}?turbo`);
  await press(page, browserKeys('"1234" Enter "5678" Enter F3'));
  await page.click('#copy');
  await page.waitForFunction(() => !document.getElementById('notice').hidden);
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()),
               'R1 00001234\nR2 00005678\nR3 000068AC');
  await context.close();
});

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

test('a screen reader is told the result, and the page\'s text holds it', async () => {
  const page = await fresh();
  await press(page, browserKeys('"1234" Enter "5678" Enter F3'));
  const spoken = await page.textContent('#spoken');
  assert.match(spoken, /R3 68AC/);
  assert.match(spoken, /FUNC ADD/);
  assert.equal(await page.getAttribute('#spoken', 'aria-live'), 'polite');
  const [expected] = headless('"1234" Enter "5678" Enter F3 snap');
  assert.equal(await page.textContent('#screen-text'), expected.screen.join('\n'));
  assert.match(await page.textContent('#screen-text'), /000068AC/);
  // In the accessibility tree: the live region, the screen, named keys.
  const tree = await page.locator('main').ariaSnapshot();
  assert.match(tree, /68AC/);
  assert.match(tree, /img "The PC'*s screen/);
  assert.match(tree, /button "F3 Add"/);

  // The entry line as it is typed, in base 10 too.
  await press(page, browserKeys('F2 "42"'));
  assert.match(await page.textContent('#spoken'), /entry \(DEC\)NUMBER:42/);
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

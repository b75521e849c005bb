// The page's keys: the key bar and its latches, the Esc fallback, keys
// typed together, and quitting and starting again.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {browserKeys, headless, openPage, press, pressTogether, settle, snapshot,
        state, useBrowser} from './harness.mjs';

const shared = useBrowser();

async function fresh() {
  return openPage(shared.browser, `${shared.url}?turbo`);
}

async function click(page, selector) {
  await page.click(selector);
}

test('the key bar gives the keys of the keyboard', async () => {
  // Each button press, with its latch, against the same key typed.
  const cases = [
    {buttons: ['[data-key="F3"]'], keys: 'F3'},
    {buttons: ['[data-latch="S"]', '[data-key="F3"]'], keys: 'S-F3'},
    {buttons: ['[data-latch="C"]', '[data-key="F1"]', '[data-key="F4"]'], keys: 'C-F1 F4'},
    {buttons: ['[data-latch="A"]', '[data-key="F4"]'], keys: 'A-F4'},
    {buttons: ['[data-latch="A"]', '[data-latch="A"]', '[data-key="F2"]'], keys: 'F2'},
  ];
  for (const c of cases) {
    const page = await fresh();
    await press(page, browserKeys('"1234" Enter'));
    for (const button of c.buttons) {
      await click(page, button);
      if (!button.includes('latch')) await settle(page);
    }
    const [expected] = headless(`"1234" Enter ${c.keys} snap`);
    assert.deepEqual(await snapshot(page), expected, c.buttons.join(' '));
    assert.equal(await page.locator('[aria-pressed="true"][data-latch]').count(), 0,
                 'a latch lets go after one key');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'screen',
                 'the keyboard\'s focus stays on the screen');
    await page.close();
  }
});

test('a latch applies to the next key of the keyboard too', async () => {
  const page = await fresh();
  await click(page, '[data-latch="S"]');
  await press(page, ['F3', 'F3']);
  assert.deepEqual(await snapshot(page), headless('S-F3 F3 snap')[0]);
  await page.close();
});

test('Esc and a digit stand for the function keys the browser keeps', async () => {
  const page = await fresh();
  await press(page, browserKeys('"7" Enter'));
  await press(page, ['Escape', 'Digit3', 'Escape', 'KeyA', 'Digit4', 'Escape', 'KeyS', 'Digit5']);
  assert.deepEqual(await snapshot(page), headless('"7" Enter F3 A-F4 S-F5 snap')[0]);
  await page.close();
});

test('keys typed together are type-ahead, as headless brackets', async () => {
  const groups = [
    ['F3', 'F5', 'Shift+F1'],  // only the oldest is handled
    ['Shift+Digit5', 'Digit1', 'Digit0', 'Digit1'],
    ['Digit7', 'Digit8', 'Enter', 'F4'],
  ];
  const page = await fresh();
  for (const group of groups) await pressTogether(page, group);
  const [expected] = headless('[F3 F5 S-F1] [% 1 0 1] ["78" Enter F4] snap');
  assert.deepEqual(await snapshot(page), expected);
  await page.close();
});

test('quitting shows the restored screen, and calbrix starts again', async () => {
  const page = await fresh();
  await press(page, browserKeys('"42" Enter F5'));
  await page.keyboard.press('Shift+F1');
  await page.waitForFunction(() => document.documentElement.dataset.state === 'ended');
  const quit = headless('"42" Enter F5 S-F1');
  assert.deepEqual(await snapshot(page), quit[quit.length - 1]);
  await page.locator('#restart').waitFor();

  await click(page, '#restart');
  await settle(page);
  assert.equal(await state(page), 'waiting');
  assert.ok(!(await page.locator('#restart').isVisible()));
  assert.deepEqual(await snapshot(page), headless('snap')[0]);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('the on-screen keyboard\'s field types characters as the US keyboard does', async () => {
  const page = await fresh();
  await page.evaluate(() => {
    const field = document.getElementById('type');
    field.focus();
    const input = (inputType, data) => {
      field.value += data || '';
      field.dispatchEvent(new InputEvent('input', {inputType, data, bubbles: true}));
    };
    input('insertText', '1');
    input('insertText', '23');  // a word the phone's keyboard completes at once
    input('deleteContentBackward', null);
  });
  await settle(page);
  await page.keyboard.press('Enter');
  await settle(page);
  assert.equal(await page.evaluate(() => document.getElementById('type').value), '');
  assert.deepEqual(await snapshot(page), headless('[1 2 3 Backspace] Enter snap')[0]);
  await page.close();
});

test('a composing keyboard types each character once, as the composition grows', async () => {
  // As Chromium's IME emulation sends them: every step the whole
  // composition, the commit once more.
  const page = await fresh();
  await page.focus('#type');
  const cdp = await page.context().newCDPSession(page);
  const compose = async (steps, commit) => {
    for (const text of steps) {
      await cdp.send('Input.imeSetComposition',
                     {text, selectionStart: text.length, selectionEnd: text.length});
      await settle(page);
    }
    await cdp.send('Input.insertText', {text: commit});
    await settle(page);
  };
  await compose(['a', 'ab'], 'ab');
  await page.keyboard.press('Enter');
  await settle(page);
  await compose(['1', '12'], '12');
  await page.keyboard.press('Enter');
  await settle(page);
  // A character taken back while composing, and a commit that differs.
  await compose(['3', '34', '3'], '35');
  await page.keyboard.press('Enter');
  await settle(page);
  await cdp.detach();
  assert.equal(await page.inputValue('#type'), '');
  assert.deepEqual(await snapshot(page),
                   headless('"ab" Enter "12" Enter [3 4 Backspace] 5 Enter snap')[0]);
  await page.close();
});

test('a latch holds for the on-screen keyboard\'s next character; its Enter has no code', async () => {
  const page = await fresh();
  await press(page, ['Control+F1']);  // key capture: the next key's code
  await click(page, '[data-latch="C"]');
  await page.evaluate(() => {
    const field = document.getElementById('type');
    field.focus();
    field.value = 'wx';
    field.dispatchEvent(new InputEvent('input', {inputType: 'insertText', data: 'wx', bubbles: true}));
  });
  await settle(page);
  assert.equal(await page.locator('[aria-pressed="true"][data-latch]').count(), 0);
  // A phone's keyboard names its keys, not their places.
  const prevented = await page.evaluate(() => {
    const event = new KeyboardEvent('keydown', {code: '', key: 'Enter', bubbles: true,
                                                cancelable: true});
    document.getElementById('type').dispatchEvent(event);
    return event.defaultPrevented;
  });
  assert.ok(prevented);
  await settle(page);
  assert.deepEqual(await snapshot(page), headless('C-F1 [key:1117 x] Enter snap')[0]);
  await page.close();
});

test('keys the PC does not have are left to the browser', async () => {
  const page = await fresh();
  const prevented = await page.evaluate(() => {
    const result = {};
    for (const code of ['F3', 'KeyA', 'F11', 'F12', 'ShiftLeft', 'MetaLeft']) {
      const event = new KeyboardEvent('keydown', {code, bubbles: true, cancelable: true});
      window.dispatchEvent(event);
      result[code] = event.defaultPrevented;
    }
    return result;
  });
  assert.deepEqual(prevented,
                   {F3: true, KeyA: true, F11: false, F12: false, ShiftLeft: false, MetaLeft: false});
  await page.close();
});

// The page itself: the picture's scale, the title in real time, the
// single-file page from file://, the speaker. (fit_test: the page in the
// window at every size.)
import assert from 'node:assert/strict';
import {pathToFileURL} from 'node:url';
import {test} from 'node:test';

import {headless, openPage, press, pressTogether, settle, singlePage, snapshot,
        useBrowser} from './harness.mjs';

const shared = useBrowser();

test('the canvas is the PC\'s pixels enlarged by a whole multiple, never smoothed', async () => {
  for (const [width, height, factor] of [[800, 600, 1], [1600, 1000, 2], [2400, 1400, 3]]) {
    const page = await shared.browser.newPage({viewport: {width, height}});
    await page.goto(`${shared.url}?turbo`);
    await settle(page);
    const shown = await page.evaluate(() => {
      const canvas = document.getElementById('screen');
      const box = canvas.getBoundingClientRect();
      return {width: box.width, height: box.height, pixels: canvas.width,
              rendering: getComputedStyle(canvas).imageRendering};
    });
    assert.equal(shown.pixels, 720);
    assert.equal(shown.width, 720 * factor, `${width}x${height}`);
    assert.equal(shown.height, 400 * factor, `${width}x${height}`);
    assert.equal(shown.rendering, 'pixelated');
    await page.close();
  }
});

test('the title plays in real time, and keys typed meanwhile wait in the buffer', async () => {
  const page = await shared.browser.newPage();
  await page.goto(shared.url);
  await page.waitForFunction(() => window.calbrix?.measures.firstFrameMs !== null);
  assert.equal(await page.evaluate(() => document.documentElement.dataset.state), 'running');
  await page.keyboard.press('F2');
  await settle(page);
  assert.deepEqual(await snapshot(page), headless('[F2] snap')[0]);
  await page.close();
});

test('a wait costs nothing, the entry cursor\'s blink included', async () => {
  const page = await openPage(shared.browser, `${shared.url}?turbo`);
  const counts = () => page.evaluate(() => {
    const {frames, wakeUps} = window.calbrix.measures;
    return {frames, wakeUps};
  });
  const cursor = () => page.evaluate(() => {
    const element = document.getElementById('cursor');
    const screen = document.getElementById('screen').getBoundingClientRect();
    const box = element.getBoundingClientRect();
    return {hidden: element.hidden, animations: element.getAnimations().length,
            x: (box.x - screen.x) * 720 / screen.width, y: (box.y - screen.y) * 400 / screen.height,
            width: element.width, height: element.height};
  });
  const idle = await counts();
  await page.waitForTimeout(600);
  assert.deepEqual(await counts(), idle, 'the program woke without a key');
  assert.equal((await cursor()).hidden, true, 'no cursor on the panel');

  await press(page, ['Digit1']);  // entry shows the cursor
  const entry = await counts();
  await page.waitForTimeout(600);
  assert.deepEqual(await counts(), entry, 'the page blinks the cursor, not the program');
  const shown = await cursor();
  const [expected] = headless('1 snap');
  assert.equal(shown.hidden, false);
  assert.equal(shown.animations, 1, 'the blink runs in the browser');
  assert.equal(Math.round(shown.x), expected.cursor.col * 9);
  assert.equal(Math.round(shown.y), expected.cursor.row * 16);
  assert.deepEqual([shown.width, shown.height], [9, 16]);
  await page.close();
});

test('the single-file page runs from file://', async () => {
  const page = await openPage(shared.browser, `${pathToFileURL(singlePage).href}?turbo`);
  await press(page, ['F5']);
  assert.deepEqual(await snapshot(page), headless('F5 snap')[0]);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('the speaker sounds at the timer\'s pitch, and the buffer\'s overflow beeps', async () => {
  const page = await openPage(shared.browser, `${shared.url}?turbo`);
  const tones = () => page.evaluate(() => window.calbrix.measures.tones.map((t) => t.frequencyHz));
  const title = (await tones()).length;
  await press(page, ['Shift+F9']);  // a division by zero
  assert.deepEqual((await tones()).slice(title), [1193182 / 398]);
  await pressTogether(page, Array(17).fill('KeyX'));  // 15 fit in the buffer
  assert.deepEqual((await tones()).slice(title + 1), [1193182 / 0x533, 1193182 / 0x533]);
  await page.close();
});

test('the speaker sounds once the page has had a gesture, and not while muted', async () => {
  const page = await openPage(shared.browser, `${shared.url}?turbo`);
  const sounded = () => page.evaluate(() => window.calbrix.measures.tones.map((t) => t.sounded));
  assert.deepEqual(await sounded(), [false], 'the title\'s beep comes before any gesture');
  // Set up once calbrix waits, not on the first key's way to the screen.
  await page.waitForFunction(() => window.calbrix.measures.soundSetUpMs !== null);
  await press(page, ['Shift+F9']);  // a gesture, and a division by zero
  assert.deepEqual(await sounded(), [false, true]);

  await page.click('#mute');
  assert.equal(await page.textContent('#mute'), 'Sound off');
  await press(page, ['Shift+F9']);
  assert.deepEqual(await sounded(), [false, true, false]);

  await page.reload();
  await settle(page);
  assert.equal(await page.textContent('#mute'), 'Sound off', 'muted stays muted');
  await page.click('#mute');
  await press(page, ['Shift+F9']);
  assert.deepEqual((await sounded()).slice(1), [true]);
  await page.close();
});

// The screen's size in CSS pixels on phones and desktops, the zoom on the
// calculator's window, and the controls' size on touch screens.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {settle, useBrowser} from './harness.mjs';

const shared = useBrowser();

async function openAt(width, height, ratio, touch) {
  const context = await shared.browser.newContext({
    viewport: {width, height}, deviceScaleFactor: ratio, hasTouch: touch, isMobile: touch});
  const page = await context.newPage();
  await page.goto(`${shared.url}?turbo`);
  await settle(page);
  return page;
}

function screenBox(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const {width, height} = canvas.getBoundingClientRect();
    return {width, height, rendering: getComputedStyle(canvas).imageRendering,
            ratio: window.devicePixelRatio};
  });
}

test('the screen fills the room on phones and keeps whole pixels on desktops', async () => {
  const cases = [
    // A phone upright, at ratio 3 and 2.625: the width of the page.
    {size: [390, 844, 3], touch: true, atLeast: 340, width: 374},
    {size: [412, 915, 2.625], touch: true, atLeast: 340, width: 396},
    // On its side: the height of the screen, the controls below.
    {size: [844, 390, 3], touch: true, atLeast: 480, height: 374},
    // Desktops: whole multiples of the display's pixels.
    {size: [1366, 768, 1.5], touch: false, whole: true, width: 960},
    {size: [1920, 1080, 1], touch: false, whole: true, width: 1440},
  ];
  for (const c of cases) {
    const [width, height, ratio] = c.size;
    const page = await openAt(width, height, ratio, c.touch);
    const box = await screenBox(page);
    const name = `${width}x${height} at ${ratio}`;
    if (c.atLeast) assert.ok(box.width >= c.atLeast, `${name}: ${box.width} wide`);
    if (c.width) assert.ok(Math.abs(box.width - c.width) < 0.5, `${name}: ${box.width} wide`);
    if (c.height) assert.ok(Math.abs(box.height - c.height) < 0.5, `${name}: ${box.height} high`);
    assert.ok(Math.abs(box.height - (box.width * 400) / 720) < 0.5, `${name}: in proportion`);
    if (c.whole) {
      const multiple = (box.width * ratio) / 720;
      assert.equal(multiple, Math.round(multiple), `${name}: ${multiple} display pixels a dot`);
      assert.equal(box.rendering, 'pixelated');
    }
    await page.context().close();
  }
});

test('on a narrow screen a zoom shows the calculator\'s window, the same pixels enlarged', async () => {
  const page = await openAt(390, 844, 3, true);
  assert.ok(await page.locator('#zoom').isVisible());
  await page.locator('#zoom').click();
  const shown = await page.evaluate(() => {
    const view = document.getElementById('view').getBoundingClientRect();
    const canvas = document.getElementById('screen').getBoundingClientRect();
    return {view: {width: view.width, height: view.height},
            offset: {x: canvas.x - view.x, y: canvas.y - view.y}, canvas: canvas.width,
            pixels: document.getElementById('screen').width};
  });
  // 45 columns of 9 dots from column 34, 13 rows of 16 from the top.
  const scale = 374 / (45 * 9);
  assert.ok(Math.abs(shown.view.width - 374) < 0.5, JSON.stringify(shown));
  assert.ok(Math.abs(shown.view.height - 13 * 16 * scale) < 0.5, JSON.stringify(shown));
  assert.ok(Math.abs(shown.offset.x + 34 * 9 * scale) < 0.5, JSON.stringify(shown));
  assert.ok(Math.abs(shown.offset.y) < 0.5, JSON.stringify(shown));
  assert.ok(Math.abs(shown.canvas - 720 * scale) < 0.5, JSON.stringify(shown));
  assert.equal(shown.pixels, 720, 'a view of the same canvas');
  assert.equal(await page.getAttribute('#zoom', 'aria-pressed'), 'true');
  await page.locator('#zoom').click();
  assert.ok(Math.abs((await screenBox(page)).width - 374) < 0.5);
  await page.context().close();
});

test('on a touch screen every control is at least 44 by 44, and the keypad is there', async () => {
  const page = await openAt(390, 844, 3, true);
  const small = await page.evaluate(() => {
    const found = [];
    for (const control of document.querySelectorAll('button, input, summary')) {
      const box = control.getBoundingClientRect();
      if (box.width === 0 && box.height === 0) continue;  // not shown
      if (box.width < 44 || box.height < 44) {
        found.push(`${control.id || control.dataset.key || control.dataset.char ||
                    control.textContent.trim()}: ${box.width}x${box.height}`);
      }
    }
    return found;
  });
  assert.deepEqual(small, []);
  assert.ok(await page.locator('#keypad').isVisible());
  await page.context().close();

  // Without touch, no keypad.
  const desktop = await openAt(1280, 800, 1, false);
  assert.ok(!(await desktop.locator('#keypad').isVisible()));
  await desktop.context().close();
});

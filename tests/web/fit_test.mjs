// The page in the window on phones, tablets and desktops: the screen at a
// whole number of display pixels a dot, the keys and the messages in view,
// the zoom on the calculator's window, and the controls' size on touch
// screens.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {settle, useBrowser} from './harness.mjs';

const shared = useBrowser();

async function openAt(width, height, ratio, touch, query = '?turbo') {
  const context = await shared.browser.newContext({
    viewport: {width, height}, deviceScaleFactor: ratio, hasTouch: touch, isMobile: touch});
  const page = await context.newPage();
  await page.goto(`${shared.url}${query}`);
  await settle(page);
  return page;
}

function screenBox(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const view = document.getElementById('view').getBoundingClientRect();
    const {x, y, width, height} = canvas.getBoundingClientRect();
    return {x, y, width, height, rendering: getComputedStyle(canvas).imageRendering,
            ratio: window.devicePixelRatio,
            view: {x: view.x, y: view.y, width: view.width, height: view.height}};
  });
}

// Display pixels a dot of the PC's screen.
function dotsOf(box) {
  return (box.width * box.ratio) / 720;
}

// Whether each of the PC's dots is a block of `scale` x `scale` display
// pixels of the same colour in a screenshot of the page, the screen's
// place found within a display pixel (emulated phones put it one over).
async function blocksOfDots(page, scale) {
  await page.evaluate(() => document.activeElement.blur());  // no focus ring
  const shot = (await page.screenshot()).toString('base64');
  return page.evaluate(async ([png, scale]) => {
    const image = new Image();
    image.src = `data:image/png;base64,${png}`;
    await image.decode();
    const board = document.createElement('canvas');
    board.width = image.naturalWidth;
    board.height = image.naturalHeight;
    const context = board.getContext('2d');
    context.drawImage(image, 0, 0);
    const shown = context.getImageData(0, 0, board.width, board.height).data;
    const canvas = document.getElementById('screen');
    const dots = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const ratio = window.devicePixelRatio;
    const box = canvas.getBoundingClientRect();
    const view = document.getElementById('view').getBoundingClientRect();
    const differing = (dx, dy) => {
      const left = Math.round(box.x * ratio) + dx;
      const top = Math.round(box.y * ratio) + dy;
      let count = 0;
      for (let y = Math.round(view.y * ratio) + 1; y < Math.round(view.bottom * ratio) - 1; ++y) {
        for (let x = Math.round(view.x * ratio) + 1; x < Math.round(view.right * ratio) - 1; ++x) {
          const dot = (Math.floor((y - top) / scale) * canvas.width + Math.floor((x - left) / scale)) * 4;
          const at = (y * board.width + x) * 4;
          if (Math.abs(shown[at] - dots[dot]) + Math.abs(shown[at + 1] - dots[dot + 1]) +
              Math.abs(shown[at + 2] - dots[dot + 2]) > 12) {
            ++count;
          }
        }
      }
      return count;
    };
    for (const dy of [0, 1, -1]) {
      for (const dx of [0, 1, -1]) {
        if (differing(dx, dy) === 0) return true;
      }
    }
    return false;
  }, [shot, scale]);
}

test('the screen is a whole number of display pixels a dot wherever one fits', async () => {
  const cases = [
    // Desktops: a maximised browser on a 1080p monitor, laptops.
    {size: [1920, 969, 1], dots: 2}, {size: [1920, 1080, 1], dots: 2},
    {size: [1280, 800, 1], dots: 1}, {size: [1366, 768, 1], dots: 1},
    {size: [1280, 800, 1.5], dots: 2},
    // Phones upright, whose room is just the PC's 720 dots, and a tablet
    // on its side.
    {size: [375, 667, 2], touch: true, dots: 1}, {size: [360, 640, 2], touch: true, dots: 1},
    {size: [1024, 768, 2], touch: true, dots: 2},
  ];
  for (const c of cases) {
    const [width, height, ratio] = c.size;
    const name = `${width}x${height} at ${ratio}`;
    const page = await openAt(width, height, ratio, c.touch);
    const box = await screenBox(page);
    assert.equal(dotsOf(box), c.dots, `${name}: ${dotsOf(box)} display pixels a dot`);
    assert.ok(Math.abs(box.height - (box.width * 400) / 720) < 0.5, `${name}: in proportion`);
    assert.equal(box.rendering, 'pixelated', name);
    assert.deepEqual(box.view, {x: box.x, y: box.y, width: box.width, height: box.height},
                     `${name}: the whole screen`);
    // Centred in its room.
    const room = await page.evaluate(() => document.getElementById('stage').getBoundingClientRect());
    assert.ok(Math.abs(box.x + box.width / 2 - (room.x + room.width / 2)) < 1, name);
    assert.ok(await blocksOfDots(page, c.dots), `${name}: a dot is no block of display pixels`);
    await page.context().close();
  }
});

test('where no whole multiple fits the screen is smoothed, and "Fit" fills the room', async () => {
  // 600 CSS pixels for 720 dots: smaller, smoothed (the zoom, which the
  // page chooses here once the title is over, turned off).
  let page = await openAt(600, 700, 1, false);
  await page.click('#zoom');
  let box = await screenBox(page);
  assert.equal(box.width, 600);
  assert.ok(Math.abs(box.height - (600 * 400) / 720) < 0.02, `${box.height} high`);
  assert.equal(box.rendering, 'auto', 'whole dots dropped would garble the digits');
  await page.context().close();

  // "Fit": as large as the room, and kept for the next visit.
  page = await openAt(1280, 800, 1, false);
  assert.equal(await page.getAttribute('#fit', 'aria-pressed'), 'false');
  await page.click('#fit');
  assert.equal(await page.getAttribute('#fit', 'aria-pressed'), 'true');
  box = await screenBox(page);
  const room = await page.evaluate(() => {
    const {width, height} = document.getElementById('stage').getBoundingClientRect();
    return {width, height};
  });
  assert.ok(Math.abs(Math.min(room.width, (room.height * 720) / 400) - box.width) < 1,
            `${box.width} wide in ${JSON.stringify(room)}`);
  assert.ok(box.width > 1000);
  await page.reload();
  await settle(page);
  assert.equal(await page.getAttribute('#fit', 'aria-pressed'), 'true');
  assert.ok(Math.abs((await screenBox(page)).width - box.width) < 1);
  await page.click('#fit');
  assert.equal(dotsOf(await screenBox(page)), 1);
  await page.context().close();
});

// Every button and field that shows, each inside the window; and whether
// the page scrolls.
function outsideTheWindow(page) {
  return page.evaluate(() => {
    const outside = [];
    for (const control of document.querySelectorAll('button, input')) {
      const box = control.getBoundingClientRect();
      if (box.width === 0 && box.height === 0) continue;  // not shown
      if (box.top < 0 || box.left < 0 || box.bottom > innerHeight || box.right > innerWidth) {
        outside.push(control.id || control.dataset.key || control.dataset.char ||
                     control.dataset.latch);
      }
    }
    return outside;
  });
}

function inTheWindow(page, selector) {
  return page.evaluate((chosen) => {
    const box = document.querySelector(chosen).getBoundingClientRect();
    return box.height > 0 && box.top >= 0 && box.left >= 0 && box.bottom <= innerHeight &&
           box.right <= innerWidth;
  }, selector);
}

function scrolls(page) {
  return page.evaluate(() => document.documentElement.scrollHeight > innerHeight ||
                             document.documentElement.scrollWidth > innerWidth);
}

test('on desktops the whole page is in the window, its messages too', async () => {
  for (const [width, height] of [[1280, 800], [1366, 768], [1920, 969], [1920, 1080]]) {
    const name = `${width}x${height}`;
    let page = await openAt(width, height, 1, false);
    assert.equal(await scrolls(page), false, `${name}: a scrollbar`);
    assert.deepEqual(await outsideTheWindow(page), [], name);
    await page.click('#copy');  // without the clipboard's permission: the registers shown
    await page.waitForSelector('#notice:not([hidden])');
    assert.ok(await inTheWindow(page, '#notice'), `${name}: the Copy notice`);
    await page.context().close();

    page = await openAt(width, height, 1, false, `?turbo#keys=${encodeURIComponent('F99')}`);
    assert.ok(await inTheWindow(page, '#notice'), `${name}: the link's error`);
    assert.equal(await scrolls(page), false, `${name}: a scrollbar`);
    await page.context().close();

    const context = await shared.browser.newContext({viewport: {width, height}});
    page = await context.newPage();
    await page.route('**/calbrix.wasm', (route) => route.fulfill({status: 404, body: ''}));
    await page.goto(`${shared.url}?turbo`);
    await page.waitForFunction(() => document.documentElement.dataset.state === 'failed');
    assert.ok(await inTheWindow(page, '#failed'), `${name}: the failed load's message`);
    await context.close();
  }
  // After quitting: "Start calbrix again".
  const page = await openAt(1280, 800, 1, false);
  await page.keyboard.press('Shift+F1');
  await page.waitForSelector('#restart', {state: 'visible'});
  assert.ok(await inTheWindow(page, '#restart'));
  await page.context().close();
});

test('on touch screens on their side every key is in reach, beside the screen', async () => {
  for (const [width, height, ratio] of [[844, 390, 3], [1024, 768, 2]]) {
    const name = `${width}x${height}`;
    const page = await openAt(width, height, ratio, true);
    assert.deepEqual(await outsideTheWindow(page), [], name);
    const beside = await page.evaluate(() => {
      const screen = document.getElementById('view').getBoundingClientRect();
      const keypad = document.getElementById('keypad').getBoundingClientRect();
      return keypad.left >= screen.right;
    });
    assert.ok(beside, `${name}: the keypad beside the screen`);
    await page.context().close();
  }
});

test('a phone upright shows the calculator\'s window readably once the title is over', async () => {
  const context = await shared.browser.newContext({
    viewport: {width: 390, height: 844}, deviceScaleFactor: 3, hasTouch: true, isMobile: true});
  const phone = await context.newPage();
  await phone.goto(shared.url, {waitUntil: 'domcontentloaded'});  // the title in real time
  await phone.waitForFunction(() => window.calbrix?.measures.firstFrameMs !== null);
  assert.equal(await phone.getAttribute('#zoom', 'aria-pressed'), 'false', 'the whole title');
  await settle(phone);
  assert.equal(await phone.getAttribute('#zoom', 'aria-pressed'), 'true');
  const whole = await screenBox(phone);
  // 45 columns of 9 dots from column 34, 13 rows of 16 from the top, at 3
  // display pixels a dot; the room, 390 wide, cuts the frame's sides.
  assert.equal(dotsOf(whole), 3);
  assert.ok(whole.width / 80 >= 8, `cells ${whole.width / 80} wide`);
  assert.equal(whole.view.width, 390);
  assert.ok(Math.abs(whole.view.height - 13 * 16) < 0.5, JSON.stringify(whole));
  const middle = whole.x + (34 + 45 / 2) * 9;  // the window's middle, in CSS pixels
  assert.ok(Math.abs(middle - (whole.view.x + whole.view.width / 2)) < 0.5, JSON.stringify(whole));
  assert.equal(await phone.evaluate(() => document.getElementById('screen').width), 720,
               'a view of the same canvas');
  assert.ok(await blocksOfDots(phone, 3));
  // Zoom again: the whole screen.
  await phone.click('#zoom');
  const back = await screenBox(phone);
  assert.equal(await phone.getAttribute('#zoom', 'aria-pressed'), 'false');
  assert.deepEqual(back.view, {x: back.x, y: back.y, width: back.width, height: back.height});
  assert.equal(dotsOf(back), 1);
  await phone.context().close();
});

test('a desktop zooms on the calculator\'s window too', async () => {
  const page = await openAt(1280, 800, 1, false);
  assert.ok(await page.locator('#zoom').isVisible());
  assert.equal(await page.getAttribute('#zoom', 'aria-pressed'), 'false');
  await page.click('#zoom');
  const box = await screenBox(page);
  assert.equal(dotsOf(box), 3);
  assert.deepEqual([box.view.width, box.view.height], [45 * 9 * 3, 13 * 16 * 3]);
  assert.equal(box.view.x - box.x, 34 * 9 * 3);
  assert.equal(await scrolls(page), false);
  await page.context().close();
});

test('on a touch screen every control is at least 44 by 44, and the keypad is there', async () => {
  for (const [width, height, ratio] of [[390, 844, 3], [844, 390, 3], [1024, 768, 2]]) {
    const page = await openAt(width, height, ratio, true);
    const small = await page.evaluate(() => {
      const found = [];
      for (const control of document.querySelectorAll('button, input')) {
        const box = control.getBoundingClientRect();
        if (box.width === 0 && box.height === 0) continue;  // not shown
        if (box.width < 44 || box.height < 44) {
          found.push(`${control.id || control.dataset.key || control.dataset.char ||
                      control.textContent.trim()}: ${box.width}x${box.height}`);
        }
      }
      return found;
    });
    assert.deepEqual(small, [], `${width}x${height}`);
    assert.ok(await page.locator('#keypad').isVisible());
    await page.context().close();
  }

  // Without touch, no keypad.
  const desktop = await openAt(1280, 800, 1, false);
  assert.ok(!(await desktop.locator('#keypad').isVisible()));
  await desktop.context().close();
});

// The web page's figures, as "NAME VALUE" lines for scripts/bench:
//   node page_bench.mjs SITE_DIR
// bytes of the page (raw and gzipped), the first frame after navigation in
// headless Chromium, keydown to updated canvas over 200 keys, and the
// page's work while it waits, with nothing blinking and with the entry
// cursor blinking.
// Needs CALBRIX_NODE_MODULES (playwright-core), as the browser tests do.
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import {serve} from '../../web/serve.mjs';
import {launchBrowser} from '../../tests/web/browser.mjs';

const site = process.argv[2];
if (!site) {
  console.error('usage: node page_bench.mjs SITE_DIR');
  process.exit(2);
}

function quantile(values, q) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
}

function report(name, value) {
  console.log(`${name} ${value}`);
}

// --- bytes: what a browser fetches
let raw = 0;
let gzipped = 0;
for (const file of fs.readdirSync(site)) {
  const bytes = fs.readFileSync(path.join(site, file));
  raw += bytes.length;
  gzipped += zlib.gzipSync(bytes, {level: 9}).length;
  if (file === 'calbrix.wasm') report('wasm.bytes', bytes.length);
}
report('page.bytes', raw);
report('page.gzip_bytes', gzipped);

const browser = await launchBrowser();
const {server, url} = await serve(site);
try {
  // --- first frame: the first picture on the canvas, from the start of the
  // navigation (performance.now() counts from it), over fresh pages.
  const firsts = [];
  for (let i = 0; i < 11; ++i) {
    const page = await browser.newPage();
    await page.goto(url);
    await page.waitForFunction(() => window.calbrix?.measures.firstFrameMs !== null);
    firsts.push(await page.evaluate(() => window.calbrix.measures.firstFrameMs));
    await page.close();
  }
  report('first_frame.median_ms', quantile(firsts, 0.5).toFixed(1));

  // --- keydown to canvas: from the page's keydown handler to the canvas
  // updated, for F5 (INC) typed 200 times, each once the program waits.
  const page = await browser.newPage();
  await page.goto(`${url}?turbo`);
  await page.waitForFunction(() => document.documentElement.dataset.state === 'waiting');
  const latencies = await page.evaluate(async () => {
    const settled = () => new Promise((resolve) => {
      const check = () => (document.documentElement.dataset.state === 'waiting' ? resolve()
                                                                               : setTimeout(check, 0));
      check();
    });
    window.calbrix.measures.keyLatenciesMs.length = 0;
    for (let i = 0; i < 200; ++i) {
      window.dispatchEvent(new KeyboardEvent('keydown', {code: 'F5', bubbles: true, cancelable: true}));
      await settled();
      await new Promise((resolve) => requestAnimationFrame(resolve));
    }
    return window.calbrix.measures.keyLatenciesMs;
  });

  await page.close();
  report('key.count', latencies.length);
  report('key.median_ms', quantile(latencies, 0.5).toFixed(2));
  report('key.p99_ms', quantile(latencies, 0.99).toFixed(2));

  // --- idle: the renderer's main-thread work while calbrix waits for a key
  // on its start-up screen, where nothing blinks (TaskDuration of Chromium's
  // own metrics), from a second after the start on.
  const idle = await browser.newPage();
  await idle.goto(`${url}?turbo`);
  await idle.waitForFunction(() => document.documentElement.dataset.state === 'waiting');
  await idle.waitForTimeout(1000);
  const cdp = await idle.context().newCDPSession(idle);
  await cdp.send('Performance.enable');
  const busy = async () => (await cdp.send('Performance.getMetrics')).metrics
                               .find((m) => m.name === 'TaskDuration').value;
  const idleStart = await busy();
  await idle.waitForTimeout(3000);
  report('idle.task_ms_per_s', (((await busy()) - idleStart) * 1000 / 3).toFixed(3));

  // --- blink: the same while the entry cursor blinks (a digit typed opens
  // the entry line), over 5 s, from a second after the key.
  await idle.keyboard.press('Digit1');
  await idle.waitForFunction(() => document.documentElement.dataset.state === 'waiting');
  await idle.waitForTimeout(1000);
  const framesBefore = await idle.evaluate(() => window.calbrix.measures.frames);
  const blinkStart = await busy();
  await idle.waitForTimeout(5000);
  report('blink.task_ms_per_s', (((await busy()) - blinkStart) * 1000 / 5).toFixed(3));
  report('blink.frames_per_s',
         (((await idle.evaluate(() => window.calbrix.measures.frames)) - framesBefore) / 5).toFixed(1));
  await idle.close();
} finally {
  await browser.close();
  server.close();
}

// The page and the headless front end, given the same keys, show the same
// PC: the same 2000 cells with their attributes, cursor and beeps, and the
// canvas the same pixels as the headless front end's PNG.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {browserKeys, canvasPixels, headless, headlessPng, installDecoder,
        openPage, press, pngPixels, snapshot, useBrowser} from './harness.mjs';

const shared = useBrowser();

// Key streams in the script notation: each is pressed on the page's
// keyboard, one key at a time, and run headless with a snap at its end.
const streams = [
  {name: 'start-up', keys: ''},
  {name: 'entry and arithmetic', keys: '"12" Enter a 5 Enter F3 S-F3 F9 A-F1 S-F9'},
  {name: 'base, sign and shifts', keys: 'F2 - 7 Enter F6 A-F2 S-F6 A-F8 F4 S-F4'},
  {name: 'registers', keys: '"FFFFFFF9" Enter 2 Enter F10 S-F8 S-F10 A-F10 A-F10 F5 S-F5'},
  {name: 'logic and rotations', keys: '"F0F0" Enter "0FF0" Enter F7 S-F7 F8 A-F3 A-F4 A-F5 A-F6 A-F7 A-F9'},
  {name: 'binary entry', keys: '% "1011" Backspace "1" Enter'},
  {name: 'key capture', keys: 'C-F1 A-F3'},
  {name: 'peek', keys: '"0040" Enter C-F2'},
  {name: 'help pages', keys: 'F1 x'},
  {name: 'monochrome', keys: 'F1', query: 'adapter=mono', args: ['--adapter', 'mono']},
];

for (const stream of streams) {
  test(`the page shows the headless screen: ${stream.name}`, async () => {
    const page = await openPage(shared.browser, `${shared.url}?turbo&${stream.query || ''}`);
    await press(page, browserKeys(stream.keys));
    const [expected] = headless(`${stream.keys} snap`, stream.args);
    assert.deepEqual(await snapshot(page), expected);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
}

// Screens without a visible cursor or blinking cells, which a still
// picture shows in one phase only.
const pictures = [
  {name: 'start-up', keys: ''},
  {name: 'after an operation', keys: '"12345678" Enter F3 A-F2'},
  {name: 'help page', keys: 'F1'},
  {name: 'monochrome', keys: 'F2', query: 'adapter=mono', args: ['--adapter', 'mono']},
];

for (const picture of pictures) {
  test(`the canvas has the pixels of the headless PNG: ${picture.name}`, async () => {
    const page = await openPage(shared.browser, `${shared.url}?turbo&${picture.query || ''}`);
    await press(page, browserKeys(picture.keys));
    await installDecoder(page);
    const expected = await pngPixels(page, headlessPng(`${picture.keys} snap`, picture.args));
    const shown = await canvasPixels(page);
    assert.equal(shown.width, expected.width);
    assert.equal(shown.height, expected.height);
    assert.ok(shown.rgba === expected.rgba, 'the pixels differ');
    await page.close();
  });
}

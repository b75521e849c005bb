// Debian's Chromium driven by playwright-core, as the browser tests and the
// page's benchmark run it: no GPU, and nothing that reaches out to the
// network by itself. Playwright starts it with a fresh profile of its own
// and adds --no-sandbox.
//   CALBRIX_NODE_MODULES  where playwright-core is installed
//   CALBRIX_CHROMIUM      the browser (default: chromium on PATH)
import fs from 'node:fs';
import {createRequire} from 'node:module';
import path from 'node:path';

// Playwright needs the browser's full path: the first chromium on PATH.
function chromiumOnPath() {
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const file = path.join(dir, name);
      try {
        fs.accessSync(file, fs.constants.X_OK);
        return file;
      } catch {
        // not here
      }
    }
  }
  throw new Error('no chromium on PATH (scripts/setup --tests installs it), nor CALBRIX_CHROMIUM');
}

export async function launchBrowser() {
  const modules = process.env.CALBRIX_NODE_MODULES;
  if (!modules) throw new Error('CALBRIX_NODE_MODULES is not set: where is playwright-core?');
  const {chromium} = createRequire(path.join(modules, '/'))('playwright-core');
  return chromium.launch({
    executablePath: process.env.CALBRIX_CHROMIUM || chromiumOnPath(),
    args: ['--disable-gpu', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
}

// Installable and offline: after one visit the service worker holds the page, the code and the
// assets of this build, so with the server gone a reload starts the game and a run plays; a new
// build's service worker replaces the old cache.
'use strict';
const assert = require('assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {SITE, launchBrowser, openPage, play, waitReady, runCases} = require('./support');
const {startServer} = require('../../src/web/serve.js');

(async () => {
  // A copy of the site, so that a "new build" can be made by changing its service worker.
  const site = fs.mkdtempSync(path.join(os.tmpdir(), 'tidelark-site-'));
  fs.cpSync(SITE, site, {recursive: true});
  const server = await startServer(site, 0);
  const browser = await launchBrowser();
  const env = {server, browser};
  let page;
  try {
    await runCases('offline', [
      ['the first visit installs the service worker and caches this build', async () => {
        page = await openPage(env.browser, env.server.url + '?manual');
        await page.waitForFunction(() => navigator.serviceWorker.controller !== null,
                                   {timeout: 60000});
        const version = fs.readFileSync(path.join(SITE, 'version.txt'), 'utf8').trim();
        const names = await page.evaluate(() => caches.keys());
        assert.deepStrictEqual(names, ['tidelark-' + version], 'one cache, named by the build');
        const manifest = await page.evaluate(() =>
          fetch('manifest.webmanifest').then((r) => r.json()));
        assert.strictEqual(manifest.display, 'fullscreen');
        assert.strictEqual(manifest.orientation, 'landscape');
        assert.ok(manifest.icons.some((i) => i.sizes === '512x512'));
      }],
      ['a new build replaces the cache', async () => {
        const sw = path.join(site, 'sw.js');
        const next = 'next-build-0001';
        fs.writeFileSync(sw, fs.readFileSync(sw, 'utf8').replace(/const VERSION = '[^']*'/,
                                                                  `const VERSION = '${next}'`));
        await page.reload();
        await waitReady(page);
        await page.waitForFunction(async (name) => {
          const names = await caches.keys();
          return names.length === 1 && names[0] === name;
        }, {timeout: 60000}, 'tidelark-' + next);
      }],
      ['with the server gone a reload starts the game and a run plays', async () => {
        await env.server.close();
        await page.setOfflineMode(true);
        await page.reload();
        await waitReady(page);
        await play(page, 'set FIRSTGIFT true\nframes 10\ntap image=image/menu_play.png\n' +
                         'frames 45\ntap label=1\nframes 60\ntap 500 300\nframes 300\n' +
                         'expect scene_fields.isGameStarted == true\nexpect scene_fields.score > 0');
        assert.deepStrictEqual(page.errors, []);
      }],
    ]);
  } finally {
    await browser.close();
    await server.close();
    fs.rmSync(site, {recursive: true, force: true});
  }
})();

// Installable and offline: after one visit the service worker holds the page, the code and the
// assets of this build, so with the server gone a reload starts the game and a run plays; a new
// build's service worker replaces the old cache.
'use strict';
const assert = require('assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {test} = require('node:test');
const {SITE, useBrowser, openOwnPage, cannot, play, waitReady} = require('./support');
const {startServer} = require('../../src/web/serve.js');

const env = useBrowser();

// A copy of the site on a server of test t's own, so that a "new build" can be made by changing
// its service worker and the server can go away; both are gone when t ends.
async function ownSite(t) {
  const site = fs.mkdtempSync(path.join(os.tmpdir(), 'tidelark-site-'));
  fs.cpSync(SITE, site, {recursive: true});
  const server = await startServer(site, 0);
  t.after(async () => {
    await server.close();
    fs.rmSync(site, {recursive: true, force: true});
  });
  return {site, server};
}

// A first visit to the site's page, once its service worker controls it.
async function visited(t, server) {
  const page = await openOwnPage(t, env.browser, server.url + '?manual');
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, {timeout: 60000});
  return page;
}

test('the first visit installs the service worker and caches this build', async (t) => {
  const {server} = await ownSite(t);
  const page = await visited(t, server);
  const version = fs.readFileSync(path.join(SITE, 'version.txt'), 'utf8').trim();
  assert.deepStrictEqual(await page.evaluate(() => caches.keys()), ['tidelark-' + version],
                         'one cache, named by the build');
  const manifest = await page.evaluate(() => fetch('manifest.webmanifest').then((r) => r.json()));
  assert.strictEqual(manifest.display, 'fullscreen');
  assert.strictEqual(manifest.orientation, 'landscape');
  assert.ok(manifest.icons.some((i) => i.sizes === '512x512'));
});

test('a new build replaces the cache', async (t) => {
  const {site, server} = await ownSite(t);
  const page = await visited(t, server);
  const sw = path.join(site, 'sw.js');
  const next = 'next-build-0001';
  fs.writeFileSync(sw, fs.readFileSync(sw, 'utf8').replace(/const VERSION = '[^']*'/,
                                                            `const VERSION = '${next}'`));
  await page.reload();
  await waitReady(page);
  // The reload looks for a new worker, but a browser may put that check off while it is busy;
  // asking once more is what a page's own update button would do, and changes nothing else.
  await page.evaluate(() => navigator.serviceWorker.ready.then((r) => r.update()).catch(() => {}));
  await page.waitForFunction(async (name) => {
    const names = await caches.keys();
    return names.length === 1 && names[0] === name;
  }, {timeout: 60000}, 'tidelark-' + next);
});

test('with the server gone a reload starts the game and a run plays', async (t) => {
  const {server} = await ownSite(t);
  const page = await visited(t, server);
  await server.close();
  // Where the driver can, the browser is offline too; else the stopped server is the network.
  if (!cannot('offlineMode')) await page.setOfflineMode(true);
  await page.reload();
  await waitReady(page);
  await play(page, 'set FIRSTGIFT true\nframes 10\ntap image=image/menu_play.png\n' +
                   'frames 45\ntap label=1\nframes 60\ntap 500 300\nframes 300\n' +
                   'expect scene_fields.isGameStarted == true\nexpect scene_fields.score > 0');
  // The page's other name comes from the same kept copy.
  await page.goto(server.url + 'index.html?manual');
  await waitReady(page);
  assert.deepStrictEqual(page.errors, []);
});

// What the browser lacks is said clearly: without Web Audio the game plays silently, without
// storage it plays without saving, without WebAssembly it does not start and says why.
'use strict';
const assert = require('assert');
const {setUp, play, waitReady, runCases} = require('./support');

// A fresh page where take(window) ran before any of the page's own code.
async function pageWithout(browser, url, take) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  page.context_ = context;
  await page.setViewport({width: 1024, height: 640});
  await page.evaluateOnNewDocument(take);
  await page.goto(url);
  return page;
}

function message(page) {
  return page.$eval('#message', (m) => (m.style.display === 'block' ? m.textContent : ''));
}

(async () => {
  const env = await setUp();
  const url = env.server.url + '?manual&nosw';
  try {
    await runCases('missing', [
      ['no Web Audio: a message, and the game plays silently', async () => {
        const page = await pageWithout(env.browser, url, () => {
          delete window.AudioContext;
          delete window.webkitAudioContext;
        });
        await waitReady(page);
        assert.match(await message(page), /no Web Audio/);
        await play(page, 'frames 10\ntap image=image/menu_play.png\nframes 45\n' +
                         'expect scene == SceneStageSelect');
        assert.strictEqual(await page.evaluate(() => tidelark.audioState()), 'none');
        await page.context_.close();
      }],
      ['no storage: a message, and the game plays without saving', async () => {
        const page = await pageWithout(env.browser, url, () => {
          Object.defineProperty(window, 'localStorage', {
            get() { throw new DOMException('denied', 'SecurityError'); },
          });
        });
        await waitReady(page);
        assert.match(await message(page), /will not be saved/);
        assert.doesNotMatch(await message(page), /another tab/);
        const dump = await play(page, 'set COIN 40\nframes 2\nbackground\nforeground\n' +
                                      'frames 1\nexpect record.COIN == 40\ndump');
        assert.ok(dump.log.includes('web: the browser keeps no storage; playing without saving'),
                  dump.log.join(' | '));
        await page.context_.close();
      }],
      ['no WebAssembly: the page says so and does not start', async () => {
        const page = await pageWithout(env.browser, url, () => { delete window.WebAssembly; });
        await page.waitForFunction(() => window.tidelark && tidelark.messages.length > 0);
        assert.match(await message(page), /no WebAssembly/);
        const started = await page.evaluate(() => tidelark.ready.then(() => true, () => false));
        assert.strictEqual(started, false);
        await page.context_.close();
      }],
    ]);
  } finally {
    await env.done();
  }
})();

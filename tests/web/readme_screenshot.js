#!/usr/bin/env node
// Makes the README's browser picture: the page in headless Chromium, a 1280 x 720 window (so the
// open water shows around the game), stage 8 played by autoplay for ten seconds.
// Usage: node tests/web/readme_screenshot.js OUT.png   (after `make web`)
'use strict';
const {setUp, openPage, runScript, readScript} = require('./support');

(async () => {
  const out = process.argv[2] || 'browser.png';
  const env = await setUp();
  try {
    const page = await openPage(env.browser, env.server.url + '?manual&nosw',
                                {viewport: {width: 1280, height: 720}});
    const result = await runScript(page, readScript('run_in_progress_page.txt'));
    if (result.status !== 'passed') throw new Error(result.errors.join('; '));
    await page.screenshot({path: out});
    console.log(`wrote ${out}`);
  } finally {
    await env.done();
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});

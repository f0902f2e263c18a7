#!/usr/bin/env node
// Browser figures of the page in headless Chromium on this machine, from a local server:
//   1. navigation to the first drawn title frame (fresh profile each time, no service worker);
//   2. a busy stage-25 frame (after 20 s of autoplay, which then stops so its planning is not
//      timed): one tick and its draw, rasterised (a canvas pixel read forces it);
//   3. ticks per second in real-time mode over a stretch of seconds;
//   4. the code's size gzipped and what a first visit transfers in all (service worker included).
// Usage: node bench/web/page_bench.js [SITE_DIR]   (default build/web/site; `make web` first)
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const {launchBrowser, openPage, runScript} = require('../../tests/web/support');
const {startServer} = require('../../src/web/serve.js');
const {TO_STAGE_25, median, sleep, freshPage} = require('./bench_common');

const SITE = path.resolve(process.argv[2] || path.join(__dirname, '../../build/web/site'));
const RUNS = 11;

function summary(values, unit) {
  return `median ${median(values).toFixed(2)} ${unit} (min ${Math.min(...values).toFixed(2)}, ` +
         `max ${Math.max(...values).toFixed(2)}, ${values.length} runs)`;
}

async function firstFrame(browser, url) {
  const times = [];
  for (let i = 0; i < RUNS; ++i) {
    const {context, page} = await freshPage(browser, {width: 1024, height: 640}, url + '?nosw');
    await page.waitForFunction('window.tidelark && window.tidelark.firstFrameAt !== null',
                               {timeout: 60000});
    times.push(await page.evaluate(() => tidelark.firstFrameAt));  // ms since navigation start
    await context.close();
  }
  return times;
}

const BUSY = 'clock 1700000000\n' + TO_STAGE_25 + 'autoplay on\nseconds 20\nautoplay off\n';

async function busyFrame(browser, url) {
  const page = await openPage(browser, url + '?manual&nosw');
  const result = await runScript(page, BUSY);
  const perFrame = await page.evaluate(() => {
    const c = document.getElementById('game').getContext('2d');
    const one = () => {
      const t0 = performance.now();
      Module._tl_web_run_script_text('frames 1');
      c.getImageData(0, 0, 1, 1);  // waits for the frame to be rasterised
      return performance.now() - t0;
    };
    for (let i = 0; i < 30; ++i) one();
    const times = [];
    for (let i = 0; i < 300; ++i) times.push(one());
    return times;
  });
  const state = await runScript(page, 'dump');
  await page.close();
  return {perFrame, status: result.status, errors: result.errors,
          scene: state.dumps[0].scene, stage: state.dumps[0].globals.g_iStageNumber,
          children: state.dumps[0].nodes.length};
}

async function ticksPerSecond(browser, url) {
  const page = await openPage(browser, url + '?nosw');
  const rates = await page.evaluate(async () => {
    const out = [];
    for (let i = 0; i < 3; ++i) {
      const t0 = performance.now(), n0 = tidelark.ticks();
      await new Promise((r) => setTimeout(r, 5000));
      out.push((tidelark.ticks() - n0) / ((performance.now() - t0) / 1000));
    }
    return out;
  });
  await page.close();
  return rates;
}

async function firstVisit(browser) {
  const server = await startServer(SITE, 0);
  const {context, page} = await freshPage(browser, {width: 1024, height: 640}, server.url);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, {timeout: 60000});
  await sleep(1000);  // the manifest's icons
  const bytes = server.stats.bytesSent, requests = server.stats.requests;
  await context.close();
  await server.close();
  return {bytes, requests};
}

(async () => {
  const gz = (f) => zlib.gzipSync(fs.readFileSync(path.join(SITE, f)), {level: 9}).length;
  const code = gz('tidelark.wasm') + gz('tidelark.js');
  const server = await startServer(SITE, 0);
  const browser = await launchBrowser();
  try {
    const first = await firstFrame(browser, server.url);
    console.log(`1. navigation to the first drawn title frame: ${summary(first, 'ms')}`);
    const busy = await busyFrame(browser, server.url);
    console.log(`2. busy frame (${busy.scene}, stage ${busy.stage}, ${busy.children} nodes; ` +
                `script ${busy.status}): ${summary(busy.perFrame, 'ms')}`);
    const rates = await ticksPerSecond(browser, server.url);
    console.log(`3. real-time ticks per second over 5 s: ${rates.map((r) => r.toFixed(2)).join(', ')}`);
    const visit = await firstVisit(browser);
    console.log(`4. code gzip: wasm ${gz('tidelark.wasm')} + js ${gz('tidelark.js')} = ` +
                `${code} bytes; first visit: ${visit.bytes} bytes in ${visit.requests} requests`);
  } finally {
    await browser.close();
    await server.close();
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});

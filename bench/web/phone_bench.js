#!/usr/bin/env node
// The page as a phone on mobile data meets it, in headless Chromium with its own throttling:
//   1. a cold first visit (fresh profile, service worker on) at 150 ms round trip, 1.6 Mbps and
//      4x CPU, in a 915 x 412 landscape phone at density 2.625: when the title is drawn, when
//      everything else is in, the bytes that had arrived by the title, and the bytes our server
//      sent until the service worker holds it;
//   2. a busy run (stage 25, autoplay) at 4x CPU in that phone: frames drawn a second and the
//      delay from a touch to the page's handler (a touch beside the canvas, so autoplay plays on);
//   3. the same busy run at 6x CPU for 30 s: ticks a second in each 6-s span.
// Chromium's CPU throttling slows the page's own thread only, not a worker's (it refuses to
// throttle a worker): a canvas a worker draws is drawn at this machine's full speed. With
// --slow renderer the whole renderer process (page, workers, compositor) is slowed instead
// (slow_cpu.js says how). The network is slowed by slow_link.js, a proxy in front of our server.
// Usage: node bench/web/phone_bench.js [SITE_DIR ...] [--query Q] [--only runs|visits]
//        [--slow cdp|renderer]   (default build/web/site; each site in turn, so two builds can be
// measured side by side; Q is added to each page's address, e.g. noworker)
'use strict';
const fs = require('fs');
const path = require('path');
const {launchBrowser, runScript} = require('../../tests/web/support');
const {startServer} = require('../../src/web/serve.js');
const {slowCpu} = require('./slow_cpu');
const {slowLink} = require('./slow_link');
const {TO_STAGE_25, median, sleep, freshPage} = require('./bench_common');

const args = process.argv.slice(2);
function option(name) {
  const at = args.indexOf(name);
  return at >= 0 ? args.splice(at, 2)[1] : null;
}
const QUERY = option('--query');
const ONLY = option('--only');
const SLOW = option('--slow') || 'cdp';
const SITES = args.length ? args.map((s) => path.resolve(s))
                          : [path.join(__dirname, '../../build/web/site')];
// Stage 25 reached from the title, then autoplay plays it on in real time.
const BUSY = TO_STAGE_25 + 'autoplay on\nframes 30\n';
const VISITS = 3;
const PHONE = {width: 915, height: 412, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true};
// Mobile data, made by slow_link.js in front of our server for every request of the page and
// its workers; the bytes in all are counted by our server.
const MOBILE_NETWORK = {latency: 150, downloadThroughput: 1.6e6 / 8};

async function phonePage(browser, url, {cpu = 1} = {}) {
  const {context, page} = await freshPage(browser, PHONE, url);
  const cdp = await page.target().createCDPSession();
  const slowed = cpu > 1 ? await slowCpu(browser, page, cdp, cpu, SLOW) : null;
  return {context, page, cdp, slowed};
}

async function coldVisit(browser, site) {
  const server = await startServer(site, 0);
  // The page's network and its workers' alike (Chromium's emulation leaves a worker's out).
  const link = await slowLink(server.port, {rttMs: MOBILE_NETWORK.latency,
                                            bitsPerSecond: MOBILE_NETWORK.downloadThroughput * 8});
  // A file of the site's origin first, so the throttling is set in the renderer the game loads in.
  const {context, page, slowed} = await phonePage(browser, link.url + 'version.txt', {cpu: 4});
  const bytesBefore = server.stats.bytesSent, requestsBefore = server.stats.requests;
  await page.goto(link.url + (QUERY ? '?' + QUERY : ''));
  await page.waitForFunction('window.tidelark && tidelark.firstFrameAt !== null', {timeout: 120000});
  const title = await page.evaluate(() => tidelark.firstFrameAt);
  // What the browser had by then (headers included): our server hands a file to its socket at
  // once, so its own count includes files still on their way (late.data).
  const titleBytes = link.arrivedBy(
      await page.evaluate(() => performance.timeOrigin + tidelark.firstFrameAt));
  await page.waitForFunction('tidelark.lateAt === undefined || tidelark.lateAt !== null',
                             {timeout: 120000});
  const all = await page.evaluate(() => tidelark.lateAt || tidelark.firstFrameAt);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, {timeout: 120000});
  await sleep(3000);  // the manifest's icons
  const bytes = server.stats.bytesSent - bytesBefore, requests = server.stats.requests - requestsBefore;
  await slowed.stop();
  await context.close();
  await link.close();
  await server.close();
  return {title, titleBytes, all, bytes, requests};
}

// A busy run played by autoplay in real time, then measured under CPU throttling.
async function busyRun(browser, site, cpu, seconds, spanSeconds) {
  const server = await startServer(site, 0);
  // The title plays in real time before the script taps through it, so now and then a tap
  // misses; a fresh page then tries again.
  let context, page, cdp, setUp;
  for (let attempt = 0; attempt < 3; ++attempt) {
    if (context) await context.close();
    ({context, page, cdp} = await phonePage(browser, server.url + '?nosw&seed=25' +
                                                     (QUERY ? '&' + QUERY : '')));
    await page.waitForFunction('window.tidelark', {timeout: 60000});
    await page.evaluate(() => tidelark.ready);
    setUp = await runScript(page, BUSY);
    if (setUp.status === 'passed') break;
  }
  const slowed = await slowCpu(browser, page, cdp, cpu, SLOW);
  await sleep(2000);
  await page.evaluate(() => {
    window.benchTouch = [];
    // The frames the game drew (by a worker or the page); an older page's display frames.
    if (tidelark.framesDrawn) {
      Object.defineProperty(window, 'benchFrames', {get: () => tidelark.framesDrawn()});
    } else {
      window.benchFrames = 0;
      const count = () => { window.benchFrames++; requestAnimationFrame(count); };
      requestAnimationFrame(count);
    }
    window.addEventListener('touchstart', (e) => window.benchTouch.push(performance.now() - e.timeStamp),
                            {capture: true, passive: true});
  });
  const spans = [];
  const start = await page.evaluate(() => ({t: performance.now(), ticks: tidelark.ticks(),
                                            frames: window.benchFrames}));
  let last = start;
  const end = Date.now() + seconds * 1000;
  let nextSpan = Date.now() + spanSeconds * 1000;
  while (Date.now() < end) {
    // A touch beside the canvas (the phone's left margin): the page's queue, not the finger.
    await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x: 20, y: 200}]});
    await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
    await sleep(400);
    if (Date.now() >= nextSpan) {
      const now = await page.evaluate(() => ({t: performance.now(), ticks: tidelark.ticks(),
                                              frames: window.benchFrames}));
      spans.push({ticks: (now.ticks - last.ticks) / ((now.t - last.t) / 1000),
                  frames: (now.frames - last.frames) / ((now.t - last.t) / 1000)});
      last = now;
      nextSpan += spanSeconds * 1000;
    }
  }
  const state = await page.evaluate(() => {
    const c = document.getElementById('game');
    const size = tidelark.canvasSize ? tidelark.canvasSize() : [c.width, c.height];
    return {touch: window.benchTouch, canvas: size.join('x') +
            (tidelark.drawnBy ? ' drawn by the ' + tidelark.drawnBy() : '')};
  });
  const helper = await slowed.stop();
  const dump = await runScript(page, 'dump');
  await context.close();
  await server.close();
  return {spans, touch: state.touch, canvas: state.canvas, slowed: slowed.describe +
          (helper ? ' ' + JSON.stringify(helper) : ''),
          script: setUp.status + (setUp.errors.length ? ' (' + setUp.errors.join('; ') + ')' : ''),
          scene: dump.dumps[0].scene, gameOver: dump.dumps[0].scene_fields &&
                                                dump.dumps[0].scene_fields.isGameOver};
}

(async () => {
  const browser = await launchBrowser();
  try {
    for (const site of SITES) {
      console.log(`== ${site} (CPU slowed by ${SLOW}; load average ` +
                  `${fs.readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ')})`);
      const visits = [];
      for (let i = 0; ONLY !== 'runs' && i < VISITS; ++i) visits.push(await coldVisit(browser, site));
      if (visits.length) console.log(`1. cold first visit (150 ms, 1.6 Mbps, 4x CPU): title drawn at ` +
                  visits.map((v) => (v.title / 1000).toFixed(2) + ' s').join(', ') +
                  `; everything in at ${visits.map((v) => (v.all / 1000).toFixed(2) + ' s').join(', ')}` +
                  `; ${visits.map((v) => v.titleBytes).join(' / ')} bytes arrived by the title, ` +
                  `${visits.map((v) => v.bytes).join(' / ')} bytes in all, in ` +
                  `${visits.map((v) => v.requests).join(' / ')} requests`);
      if (ONLY === 'visits') continue;
      const four = await busyRun(browser, site, 4, 12, 6);
      console.log(`2. busy run at 4x CPU (canvas ${four.canvas}, script ${four.script}, ` +
                  `${four.scene}, over: ${four.gameOver}): frames shown a second per 6-s span ` +
                  `${four.spans.map((s) => s.frames.toFixed(1)).join(', ')}; ticks a second ` +
                  `${four.spans.map((s) => s.ticks.toFixed(1)).join(', ')}; touch to handler ` +
                  `median ${median(four.touch).toFixed(1)} ms (max ${Math.max(...four.touch).toFixed(1)}, ` +
                  `${four.touch.length} touches); ${four.slowed}`);
      const six = await busyRun(browser, site, 6, 30, 6);
      console.log(`3. busy run at 6x CPU (canvas ${six.canvas}, ${six.scene}, over: ${six.gameOver}): ` +
                  `ticks a second per 6-s span ${six.spans.map((s) => s.ticks.toFixed(1)).join(', ')}; ` +
                  `frames ${six.spans.map((s) => s.frames.toFixed(1)).join(', ')}; ${six.slowed}`);
    }
  } finally {
    await browser.close();
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});

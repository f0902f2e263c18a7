#!/usr/bin/env node
// Lighthouse (pinned in tests/web/package.json) on the page from our local server, in headless
// Chromium: its mobile preset in a landscape phone (915 x 412 at density 2.625, with the
// preset's simulated 150 ms round trip, 1.6 Mbps and 4x CPU) and its desktop preset. Prints the
// four category scores, the layout shift and the audits that lost points.
// Usage: node bench/web/lighthouse_bench.js [SITE_DIR ...] [--runs N]
'use strict';
const path = require('path');
const {pathToFileURL} = require('url');
const {launchBrowser} = require('../../tests/web/support');
const {startServer} = require('../../src/web/serve.js');

const args = process.argv.slice(2);
const runsAt = args.indexOf('--runs');
const RUNS = runsAt >= 0 ? Number(args.splice(runsAt, 2)[1]) : 3;
const SITES = args.length ? args.map((s) => path.resolve(s))
                          : [path.join(__dirname, '../../build/web/site')];
const WEB = path.join(__dirname, '../../tests/web');

function fromTests(name) {
  return import(pathToFileURL(require.resolve(name, {paths: [WEB]})).href);
}

const CATEGORIES = ['performance', 'accessibility', 'best-practices', 'seo'];
const PHONE = {mobile: true, width: 915, height: 412, deviceScaleFactor: 2.625, disabled: false};

(async () => {
  const {default: lighthouse} = await fromTests('lighthouse');
  const {default: desktop} = await fromTests('lighthouse/core/config/desktop-config.js');
  const presets = {
    phone: {extends: 'lighthouse:default',
            settings: {formFactor: 'mobile', screenEmulation: PHONE, onlyCategories: CATEGORIES}},
    desktop: {...desktop, settings: {...desktop.settings, onlyCategories: CATEGORIES}},
  };
  const browser = await launchBrowser('chromium', {args: ['--remote-debugging-port=0']});
  const port = Number(new URL(browser.wsEndpoint()).port);
  try {
    for (const site of SITES) {
      const server = await startServer(site, 0);
      console.log(`== ${site}`);
      for (const [name, config] of Object.entries(presets)) {
        for (let run = 0; run < RUNS; ++run) {
          const result = await lighthouse(server.url, {port, output: 'json', logLevel: 'error'},
                                          config);
          const lhr = result.lhr;
          const scores = CATEGORIES.map((c) => `${c} ${Math.round(lhr.categories[c].score * 100)}`);
          const lost = Object.values(lhr.audits)
            .filter((a) => a.score !== null && a.score < 1 && a.scoreDisplayMode !== 'informative' &&
                           a.scoreDisplayMode !== 'manual' && a.scoreDisplayMode !== 'notApplicable')
            .map((a) => `${a.id} ${a.displayValue || a.score}`);
          const metric = (id) => lhr.audits[id] ? lhr.audits[id].displayValue : '-';
          console.log(`${name} #${run + 1}: ${scores.join(', ')}; FCP ${metric('first-contentful-paint')}, ` +
                      `LCP ${metric('largest-contentful-paint')}, TBT ${metric('total-blocking-time')}, ` +
                      `CLS ${metric('cumulative-layout-shift')}, SI ${metric('speed-index')}`);
          if (lost.length) console.log(`  below full marks: ${lost.join('; ')}`);
        }
      }
      await server.close();
    }
  } finally {
    await browser.close();
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});

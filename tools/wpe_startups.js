#!/usr/bin/env node
// Opens the page's startup paths in many fresh WPE sessions, a few at a time, and prints every
// page that never got ready with what it said (WPE's rare WebAssembly traps while a page starts,
// docs/webkit.md). Usage: node tools/wpe_startups.js SITE [RUNS] [AT_ONCE]
// JSC_* options in the environment reach WebKit's web process.
'use strict';
const path = require('path');
const {launchEngine, until} = require('../tests/web/engines.js');
const {startServer} = require('../src/web/serve.js');

// A watch link of a run the board does not have, a board of another scheme, a plain page.
const QUERIES = ['?manual&nosw#watch=zzzzzzzz', '?manual&nosw&board=ftp%3A%2F%2F127.0.0.1%2F',
                 '?nosw', '?manual&nosw'];
const READY = 'window.tidelark && window.tidelark.firstFrameAt !== null && ' +
              'window.tidelark.lateAt !== null';

async function main() {
  const site = path.resolve(process.argv[2] || 'build/web/site');
  const runs = Number(process.argv[3]) || 200, atOnce = Number(process.argv[4]) || 3;
  const server = await startServer(site, 0);
  let next = 0, done = 0, bad = 0;
  async function worker() {
    const browser = await launchEngine('wpe');
    while (next < runs) {
      const query = QUERIES[next++ % QUERIES.length];
      const context = await browser.createBrowserContext();
      let page = null;
      try {
        page = await context.newPage();
        await page.goto(server.url + query);
        await until(() => page.evaluate(READY), 'the page ready', 60000);
      } catch (e) {
        bad++;
        let said;
        try {
          said = await page.evaluate(() => document.body.innerText.slice(0, 400));
        } catch (e2) {
          said = `(no answer: ${e2.message})`;
        }
        console.log(`NOT READY ${query}: ${e.message}\n  errors: ` +
                    `${JSON.stringify(page ? page.errors : [])}\n  page: ${said}`);
      } finally {
        await context.close();
      }
      if (++done % 20 === 0) console.log(`${new Date().toISOString()} ${done} runs, ${bad} not ready`);
    }
    await browser.close();
  }
  await Promise.all(Array.from({length: atOnce}, worker));
  console.log(`${done} runs, ${bad} not ready`);
  await server.close();
  process.exitCode = bad ? 1 : 0;
}

main().catch((e) => {
  console.error(e);
  process.exit(2);
});

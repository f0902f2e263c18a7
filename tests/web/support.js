// What the browser tests share: the site on a local server, a headless browser, a page of each
// test's own in a given mode, and the desktop program's scripted runs to compare against.
//
// Settings (the CMake test sets them): TIDELARK_SITE (the built site), TIDELARK_PROGRAM (the
// desktop program), TIDELARK_BROWSER (the engine the pages run in: chromium, the default,
// firefox or wpe; engines.js says where each engine's programs are found).
'use strict';
const assert = require('assert');
const {spawnSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {before, after} = require('node:test');
const {ABILITIES, launchEngine} = require('./engines');
const {startServer} = require('../../src/web/serve.js');

const SITE = process.env.TIDELARK_SITE || path.join(__dirname, '../../build/web/site');
const PROGRAM = process.env.TIDELARK_PROGRAM || path.join(__dirname, '../../build/dev/tidelark');
const ENGINE = process.env.TIDELARK_BROWSER || 'chromium';
const SCRIPTS = path.join(__dirname, 'scripts');

// A headless browser of the engine (TIDELARK_BROWSER, else chromium): chromium, firefox or wpe.
// Its close() also removes its profile and ends what it started.
function launchBrowser(engine = ENGINE, {args = [], profile = null} = {}) {
  return launchEngine(engine, {args, profile});
}

// Why the engine under test cannot run a case that needs what (false when it can): use as
// test(name, {skip: cannot('touch')}, fn).
function cannot(what, engine = ENGINE) {
  return (ABILITIES[engine] || {})[what] || false;
}

// The site's server and a browser for the tests of one file: started before its first test and
// closed after its last. env.open(t, query) gives test t a page of its own.
function useBrowser({engine = ENGINE, args = [], site = SITE} = {}) {
  const env = {server: null, browser: null};
  env.url = (query = '') => env.server.url + (query ? '?' + query : '');
  env.open = (t, query, options) => openOwnPage(t, env.browser, env.url(query), options);
  before(async () => {
    env.server = await startServer(site, 0);
    env.browser = await launchBrowser(engine, {args});
  });
  after(async () => {
    if (env.browser) await env.browser.close();
    if (env.server) await env.server.close();
  });
  return env;
}

// A page in a browser context of its own (its own storage, service workers and cache), closed
// when test t ends, so that no test sees what another left. beforeLoad runs in the page before
// any of its own code; unless wait is false, this resolves once the game has drawn its title.
async function openOwnPage(t, browser, url, {beforeLoad = null, ...options} = {}) {
  const open = async () => {
    const context = await browser.createBrowserContext();
    t.after(() => context.close());
    const page = await context.newPage();
    if (beforeLoad) {
      if (!page.evaluateOnNewDocument) throw new Error(cannot('beforeLoad', browser.engine));
      await page.evaluateOnNewDocument(beforeLoad);
    }
    return {context, page: await preparePage(page, url, {...options, wait: false})};
  };
  const first = await open();
  if (options.wait === false) return first.page;
  try {
    await waitReady(first.page);
    return first.page;
  } catch (e) {
    if (browser.engine !== 'wpe') throw e;
    // WPE's WebAssembly now and then traps while a page starts (docs/webkit.md): such a page
    // gets one more go in a fresh session, the trap said loudly; any other failure fails at once.
    console.error(`\n*** WPE: a page never got ready, opened once more in a fresh session: ` +
                  `${url}\n*** ${e.message}\n*** the page's errors: ` +
                  `${JSON.stringify(first.page.errors || [])}\n`);
    await first.context.close();
  }
  const second = await open();
  await waitReady(second.page);
  return second.page;
}

// Another tab beside page: same browser context, so the same storage.
async function openBeside(page, url, options) {
  return preparePage(await page.browserContext().newPage(), url, options);
}

// The viewport the pages have unless a test asks for another (the design size, 1024 x 640).
const DESKTOP = {width: 1024, height: 640};

// Where the engine's driver reports them (puppeteer's events), page.errors and page.warnings
// collect the page's uncaught errors and console warnings; the WebDriver page fills them itself.
async function preparePage(page, url, {viewport = null, touch = false, wait = true} = {}) {
  if (page.on) {
    page.errors = [];
    page.warnings = [];
    page.on('pageerror', (e) => page.errors.push(e.message));
    page.on('console', (m) => { if (m.type() === 'warn') page.warnings.push(m.text()); });
  }
  if (page.setViewport) {
    await page.setViewport({...(viewport || DESKTOP), ...(touch ? {hasTouch: true, isMobile: true}
                                                                : {})});
  } else if (viewport || touch) {
    throw new Error(cannot(touch ? 'touch' : 'viewport', 'wpe'));
  }
  await page.goto(url);
  if (wait) await waitReady(page);
  return page;
}

// A server and a browser for one test file; done() closes both.
async function setUp(extraArgs) {
  const server = await startServer(SITE, 0);
  const browser = await launchBrowser(ENGINE, {args: extraArgs});
  return {server, browser, done: async () => { await browser.close(); await server.close(); }};
}

// Opens the page with a query ('manual&nosw'...) and waits until the game has drawn its title.
async function openPage(browser, url, options) {
  return preparePage(await browser.newPage(), url, options);
}

// The title drawn and everything behind it loaded: a test drives the whole game from there.
async function waitReady(page) {
  try {
    await page.waitForFunction('window.tidelark && window.tidelark.firstFrameAt !== null && ' +
                               'window.tidelark.lateAt !== null', {timeout: 60000});
  } catch (e) {
    // A page that never starts has usually said why (a trap of the game's code, a failed fetch).
    throw new Error(`${e.message}; the page's errors: ${JSON.stringify(page.errors || [])}`);
  }
}

function runScript(page, text) {
  return page.evaluate((t) => window.tidelark.runScript(t), text);
}

// The desktop program's dumps for the same script, headless, from an empty save folder (gone
// afterwards; its path is returned, as the dumps name it).
function desktopDumps(scriptText, extraArgs = []) {
  const saveDir = fs.mkdtempSync(path.join(os.tmpdir(), 'tidelark-save-'));
  const run = spawnSync(PROGRAM, ['--headless', '--no-render', '--save-dir', saveDir,
                                  '--log-level', 'off', ...extraArgs, '--script', '-'],
                        {input: scriptText, encoding: 'utf8', maxBuffer: 256 << 20});
  fs.rmSync(saveDir, {recursive: true, force: true});
  const dumps = run.stdout.split('\n').filter((l) => l.trim()).map((l) => JSON.parse(l));
  return {status: run.status, dumps, stderr: run.stderr, saveDir};
}

// Paths of the save folder differ by platform; nothing else may.
function normalise(dump, saveDir) {
  const text = JSON.stringify(dump).split(saveDir).join('<save>').split('/save').join('<save>');
  return JSON.parse(text);
}

// Every path where a and b differ (at most limit of them).
function differences(a, b, where = '', out = [], limit = 12) {
  if (out.length >= limit) return out;
  if (typeof a !== typeof b || Array.isArray(a) !== Array.isArray(b) || a === null || b === null ||
      typeof a !== 'object') {
    if (JSON.stringify(a) !== JSON.stringify(b))
      out.push(`${where || '.'}: desktop ${JSON.stringify(a)}, page ${JSON.stringify(b)}`);
    return out;
  }
  const keys = new Set([...Object.keys(a), ...Object.keys(b)]);
  for (const k of keys) differences(a[k], b[k], `${where}.${k}`, out, limit);
  return out;
}

// Fails unless the page's script result passed with the desktop run's dumps, dump for dump and
// field for field (the save folder's path aside).
function assertSameDumps(result, desktop, what) {
  assert.strictEqual(desktop.status, 0, `desktop run failed: ${desktop.stderr}`);
  assert.deepStrictEqual(result.errors, [], 'the page ran the script without a failure');
  assert.strictEqual(result.status, 'passed');
  assert.strictEqual(result.dumps.length, desktop.dumps.length, 'as many dumps');
  assert.ok(result.dumps.length > 0, 'the script dumps');
  result.dumps.forEach((dump, i) => {
    const diff = differences(normalise(desktop.dumps[i], desktop.saveDir),
                             normalise(dump, desktop.saveDir));
    assert.deepStrictEqual(diff, [], `dump ${i + 1} of ${what} differs`);
  });
}

function readScript(name) {
  return fs.readFileSync(path.join(SCRIPTS, name), 'utf8');
}

// The first of the nodes (a dump's, or their children) whose image or text is what, depth first.
function findNode(nodes, what) {
  for (const n of nodes || []) {
    if (n.image === what || n.text === what) return n;
    const inner = findNode(n.children, what);
    if (inner) return inner;
  }
  return null;
}

// Where a design point (origin bottom left) is on the page, in CSS pixels.
async function designToClient(page, x, y) {
  const r = await page.evaluate(() => {
    const b = document.getElementById('game').getBoundingClientRect();
    return {left: b.left, top: b.top, width: b.width, height: b.height};
  });
  return {x: r.left + x / 1024 * r.width, y: r.top + (1 - y / 640) * r.height};
}

// The centre of a node's box on the page.
async function nodeCentre(page, dump, what) {
  const node = findNode(dump.nodes, what);
  if (!node) throw new Error(`no node with ${what} in the dump`);
  const [x, y, w, h] = node.box;
  return designToClient(page, x + w / 2, y + h / 2);
}

// Runs a script and fails with its errors unless it passed; returns its last dump.
async function play(page, text) {
  const result = await runScript(page, text);
  if (result.status !== 'passed') throw new Error(`script ${result.status}: ${result.errors.join('; ')}`);
  return result.dumps[result.dumps.length - 1];
}

// Tells the page it is hidden or shown, as a phone does when its browser goes to the back.
function setVisibility(page, state) {
  return page.evaluate((s) => {
    Object.defineProperty(document, 'visibilityState', {value: s, configurable: true});
    document.dispatchEvent(new Event('visibilitychange'));
  }, state);
}

// Polls fn(arg) in the page (fn may return a promise) until it is true; fails naming what.
async function waitInPage(page, what, fn, arg, timeout = 60000) {
  const end = Date.now() + timeout;
  for (;;) {
    if (await page.evaluate(fn, arg)) return;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

module.exports = {SITE, PROGRAM, ENGINE, cannot, useBrowser, openOwnPage, openBeside, setUp, openPage, waitReady,
                  runScript, desktopDumps, normalise, assertSameDumps, readScript,
                  launchBrowser, findNode, designToClient, nodeCentre, play, setVisibility,
                  waitInPage};

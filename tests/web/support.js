// What the browser tests share: the site on a local server, headless Chromium, the page opened
// in a given mode, and the desktop program's scripted runs to compare against.
//
// Settings (the CMake test sets them): TIDELARK_SITE (the built site), TIDELARK_PROGRAM (the
// desktop program), CHROMIUM (the browser; else chromium on PATH).
'use strict';
const {spawnSync, execFileSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');
const {startServer} = require('../../src/web/serve.js');

const SITE = process.env.TIDELARK_SITE || path.join(__dirname, '../../build/web/site');
const PROGRAM = process.env.TIDELARK_PROGRAM || path.join(__dirname, '../../build/dev/tidelark');
const SCRIPTS = path.join(__dirname, 'scripts');

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('which', [name], {encoding: 'utf8'}).trim();
    } catch (e) { /* next */ }
  }
  throw new Error('no chromium on PATH (set CHROMIUM)');
}

async function launchBrowser(extraArgs = []) {
  const args = [
    '--disable-background-networking', '--disable-component-update', '--no-first-run',
    '--disable-default-apps', '--disable-sync', '--disable-dev-shm-usage',
    // The real world's rule: sound starts only after a gesture.
    '--autoplay-policy=user-gesture-required',
    ...extraArgs,
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'tidelark-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: chromiumPath(), headless: true, args, userDataDir,
    ignoreDefaultArgs: ['--mute-audio'], protocolTimeout: 120000,
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(userDataDir, {recursive: true, force: true});
  };
  return browser;
}

// A server and a browser for one test file; done() closes both.
async function setUp(extraArgs) {
  const server = await startServer(SITE, 0);
  const browser = await launchBrowser(extraArgs);
  return {server, browser, done: async () => { await browser.close(); await server.close(); }};
}

// Opens the page with a query ('manual&nosw'...) and waits until the game has drawn its title.
async function openPage(browser, url, {viewport = {width: 1024, height: 640}, touch = false} = {}) {
  const page = await browser.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  await page.setViewport({...viewport, hasTouch: touch, isMobile: touch});
  await page.goto(url);
  await waitReady(page);
  return page;
}

async function waitReady(page) {
  await page.waitForFunction('window.tidelark && window.tidelark.firstFrameAt !== null',
                             {timeout: 60000});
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

function readScript(name) {
  return fs.readFileSync(path.join(SCRIPTS, name), 'utf8');
}

// A tiny runner: each case runs in order; the process fails when any did.
async function runCases(title, cases) {
  let failed = 0;
  for (const [name, fn] of cases) {
    try {
      await fn();
      console.log(`ok - ${title}: ${name}`);
    } catch (e) {
      failed++;
      console.log(`not ok - ${title}: ${name}\n${e && e.stack ? e.stack : e}`);
    }
  }
  console.log(`${cases.length - failed} passed, ${failed} failed`);
  process.exitCode = failed ? 1 : 0;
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

module.exports = {SITE, PROGRAM, setUp, openPage, waitReady, runScript, desktopDumps, readScript,
                  runCases, launchBrowser, findNode, designToClient, nodeCentre, play};

// Runs as links: /#watch=ID opens the page on a run of the board that serves it and plays it
// back to the dumps the run wrote, nothing of the save opened; a recording dropped on the page
// plays the same way; the bar pauses, plays on, restarts and leaves by mouse, keys and touch;
// a link or a file that cannot be watched says why and still leaves.
'use strict';
const assert = require('assert');
const {spawn, spawnSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const readline = require('readline');
const {test, before, after} = require('node:test');
const {SITE, PROGRAM, cannot, launchBrowser, openOwnPage, waitReady, designToClient} =
    require('./support');

const BOARD = process.env.TIDELARK_BOARD || path.join(path.dirname(PROGRAM), 'tidelark-board');
// A seeded session the game plays itself into a run: 15 seconds to watch, time enough for the
// bar to be used before it ends on a loaded machine.
const SESSION = 'clock 1800000000\nset FIRSTGIFT true\nautoplay on\nframes 900\ndump\n';
// The bar's buttons, as the game lays them out (design units, origin bottom left).
const BAR = {pause: [97, 32], restart: [289, 32], leave: [937, 32]};

// A dump without the lines logged before the game's launch (where each program found its save).
function fromLaunch(dump) {
  const at = dump.log.findIndex((l) => l.startsWith('main: native library entry'));
  return {...dump, log: dump.log.slice(at)};
}

const env = {};
before(async () => {
  env.dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tidelark-watch-'));
  const script = path.join(env.dir, 'session.txt');
  fs.writeFileSync(script, SESSION);
  env.recordingFile = path.join(env.dir, 'run.txt');
  const made = spawnSync(PROGRAM, ['--headless', '--no-render', '--seed', '7', '--log-level', 'off',
                                   '--save-dir', path.join(env.dir, 'save'), '--script', script,
                                   '--record', env.recordingFile], {encoding: 'utf8'});
  assert.strictEqual(made.status, 0, made.stderr);
  env.original = JSON.parse(made.stdout.trim().split('\n').pop());
  env.recording = fs.readFileSync(env.recordingFile, 'utf8');

  env.board = spawn(BOARD, ['--db', 'sqlite:' + path.join(env.dir, 'board.db'), '--port', '0',
                            '--site', SITE, '--quiet'], {stdio: ['ignore', 'pipe', 'inherit']});
  env.url = await new Promise((resolve, reject) => {
    env.board.on('exit', (code) => reject(new Error('tidelark-board ended with ' + code)));
    readline.createInterface({input: env.board.stdout}).on('line', (line) => {
      const m = /listening on (http:\/\/\S+?)\/? /.exec(line);
      if (m) resolve(m[1]);
    });
  });
  const posted = await fetch(env.url + '/api/runs', {
    method: 'POST', headers: {'Content-Type': 'application/json'},
    body: JSON.stringify({player: 'ab'.repeat(16), name: 'Watcher', recording: env.recording})});
  const answer = await posted.text();
  assert.strictEqual(posted.status, 201, answer);
  env.id = JSON.parse(answer).id;
  env.browser = await launchBrowser();
});
after(async () => {
  if (env.browser) await env.browser.close();
  if (env.board) env.board.kill();
  fs.rmSync(env.dir, {recursive: true, force: true});
});

function watchState(page) {
  return page.evaluate(() => window.tidelark.watch());
}
async function until(page, fn, arg, what) {
  try {
    await page.waitForFunction(fn, {timeout: 120000, polling: 50}, arg);
  } catch (e) {
    throw new Error(`waited for ${what}: ${JSON.stringify(await watchState(page).catch(() => null))}`);
  }
}
async function playedToTheEnd(page) {
  await until(page, () => window.tidelark.watch().ended || !!window.tidelark.watch().reason, null,
              'the end of the recording');
  return watchState(page);
}
async function clickBar(page, button) {
  const at = await designToClient(page, ...BAR[button]);
  await page.mouse.click(at.x, at.y);
}
async function tapBar(page, button) {
  const at = await designToClient(page, ...BAR[button]);
  await page.touchscreen.tap(at.x, at.y);
}
// A frame drawn: the page's display loop ran once more.
function displayFrames(page, n) {
  return page.evaluate((count) => new Promise((resolve) => {
    let left = count;
    (function next() { if (--left < 0) resolve(); else requestAnimationFrame(next); })();
  }), n);
}
function assertSameEnd(state, what) {
  assert.strictEqual(state.reason, '', `${what}: ${state.problem}`);
  assert.ok(state.ended, `${what} did not end`);
  const last = state.dumps[state.dumps.length - 1];
  // The run's own dump comes first, at the frame the recording closes with its checks.
  const own = state.dumps[state.dumps.length - 2];
  assert.deepStrictEqual(fromLaunch(own), fromLaunch(env.original), `${what}: the run's dump`);
  for (const part of ['frame', 'scene', 'record', 'stored', 'globals', 'scene_fields', 'nodes'])
    assert.deepStrictEqual(last[part], env.original[part], `${what}: the final ${part}`);
}

test('a watch link plays the board\'s run to the dumps it wrote, opening nothing of the save',
     async (t) => {
  const page = await openOwnPage(t, env.browser, `${env.url}/?nosw#watch=${env.id}`);
  const state = await playedToTheEnd(page);
  assertSameEnd(state, 'the watch link');
  assert.strictEqual(state.total, 900);
  assert.strictEqual(await page.evaluate(() => window.tidelark.saving), false);
  const bases = await page.evaluate(() => indexedDB.databases ? indexedDB.databases() : []);
  assert.deepStrictEqual(bases, [], 'a watch opened the page\'s storage');
  assert.deepStrictEqual(page.errors, []);
});

test('the bar pauses, plays on, restarts and leaves by mouse and keys', async (t) => {
  const page = await openOwnPage(t, env.browser, `${env.url}/?nosw#watch=${env.id}`);
  await until(page, () => window.tidelark.watch().frame > 30, null, 'frames played');
  await clickBar(page, 'pause');
  await until(page, () => window.tidelark.watch().paused, null, 'a pause');
  const held = (await watchState(page)).frame;
  await displayFrames(page, 20);
  assert.strictEqual((await watchState(page)).frame, held, 'frames ran while paused');
  // ' ' is the space bar's key in every engine's driver.
  await page.keyboard.press(' ');
  await until(page, (f) => window.tidelark.watch().frame > f + 10, held, 'playing on after Space');
  assert.strictEqual((await watchState(page)).plays, 1);
  await page.keyboard.press('ArrowLeft');
  await until(page, () => window.tidelark.watch().plays === 2, null, 'a restart by the left arrow');
  await clickBar(page, 'restart');
  await until(page, () => window.tidelark.watch().plays === 3, null, 'a restart by a click');
  assert.strictEqual((await watchState(page)).reason, '');
  await clickBar(page, 'leave');
  await leftToTheGame(page);
  assert.deepStrictEqual(page.errors, []);
});

test('the bar pauses, restarts and leaves by touch', {skip: cannot('touch')}, async (t) => {
  const page = await openOwnPage(t, env.browser, `${env.url}/?nosw#watch=${env.id}`,
                                 {touch: true});
  await until(page, () => window.tidelark.watch().frame > 30, null, 'frames played');
  await tapBar(page, 'pause');
  await until(page, () => window.tidelark.watch().paused, null, 'a pause by touch');
  await tapBar(page, 'restart');
  await until(page, () => window.tidelark.watch().plays === 2, null, 'a restart by touch');
  assert.strictEqual((await watchState(page)).reason, '');
  await tapBar(page, 'leave');
  await leftToTheGame(page);
  assert.deepStrictEqual(page.errors, []);
});

// LEAVE loads the game again, not a watch.
async function leftToTheGame(page) {
  await page.waitForFunction(() => location.hash === '' && window.tidelark &&
                             window.tidelark.firstFrameAt !== null, {timeout: 60000});
  await waitReady(page);
  assert.strictEqual(await page.evaluate(() => window.tidelark.watch()), null,
                     'the game, not a watch, after leaving');
}

// The file goes through the page's own drop handler, as a drag from the desktop brings it.
function drop(page, text, name) {
  return page.evaluate((body, file) => {
    const data = new DataTransfer();
    data.items.add(new File([body], file, {type: 'text/plain'}));
    document.body.dispatchEvent(new DragEvent('drop', {dataTransfer: data, bubbles: true,
                                                       cancelable: true}));
  }, text, name);
}

test('a recording dropped on the page plays back the same way', async (t) => {
  const page = await openOwnPage(t, env.browser, `${env.url}/?nosw`);
  await drop(page, env.recording, 'run.txt');
  await page.waitForFunction(() => location.hash === '#watch=file', {timeout: 60000});
  await waitReady(page);
  assertSameEnd(await playedToTheEnd(page), 'the dropped recording');
  assert.deepStrictEqual(page.errors, []);
});

// Each case on a page of its own test, so an engine whose driver holds one session at a time
// has closed the last before the next opens.
const UNWATCHABLE = [
  {what: 'a run the board does not have', hash: '#watch=nosuchrun', reason: 'unavailable'},
  {what: 'a dropped file of another game', file: () => 'hello\nworld\n', reason: 'malformed'},
  {what: 'another version', reason: 'version',
   file: () => env.recording.replace(/^version .*$/m, 'version 0.0.1')},
];
for (const c of UNWATCHABLE) {
  test(`what cannot be watched says why on the bar and still leaves: ${c.what}`, async (t) => {
    const page = await openOwnPage(t, env.browser, `${env.url}/?nosw${c.hash || ''}`);
    if (c.file) {
      await drop(page, c.file(), 'bad.txt');
      await page.waitForFunction(() => location.hash === '#watch=file', {timeout: 60000});
      await waitReady(page);
    }
    const state = await watchState(page);
    assert.strictEqual(state.reason, c.reason);
    assert.ok(state.problem.length > 0);
    // The watch says why as it loads, where the driver sees the console that early.
    if (!cannot('loadLog'))
      assert.ok(page.warnings.some((w) => w.includes('watch: cannot watch')), page.warnings.join());
    await clickBar(page, 'leave');
    await page.waitForFunction(() => location.hash === '', {timeout: 60000});
    await waitReady(page);
    assert.strictEqual(await page.evaluate(() => window.tidelark.watch()), null);
  });
}

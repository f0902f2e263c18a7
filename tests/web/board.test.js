// The page against a real board (tidelark-board on SQLite in a scratch folder): a best set in the
// page served by the board goes to the page's own origin and is ranked with the score the game
// showed; a best set while a board named by ?board= (another origin) is away waits beside the
// save, over a reload, and is ranked once the board is up.
'use strict';
const assert = require('assert');
const {spawn} = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const readline = require('readline');
const {test} = require('node:test');
const {SITE, useBrowser, openOwnPage, waitReady, play, nodeCentre, designToClient} =
    require('./support');

const BOARD = process.env.TIDELARK_BOARD_PROGRAM;
const NO_BOARD = {skip: !BOARD && 'no tidelark-board program (TIDELARK_BOARD_PROGRAM)'};

// A run of stage 1 that the fish ends by sinking into the course: a first best of a few points.
const RUN = [
  'set FIRSTGIFT true', 'frames 10', 'tap image=image/menu_play.png', 'frames 45', 'tap label=1',
  'frames 60', 'touch down 500 300', 'frames 1', 'touch up 500 300', 'frames 2000', 'dump', '',
].join('\n');
const QUEUE = 'tidelark:/save/board-queue/';
const IDENTITY = 'tidelark:/save/board.ini';
const LAST_RUN = 'tidelark:/save/last-run.txt';
// The ranking panel's WATCH button, as the game lays it out (design units, origin bottom left).
const WATCH_BUTTON = [744, 470];

// The board program on a port of its own and a database in a scratch folder, both gone when
// test t ends.
async function startBoard(t, extra = []) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tidelark-board-'));
  const child = spawn(BOARD, ['--db', `sqlite:${path.join(dir, 'board.db')}`, '--port', '0',
                              '--quiet', ...extra], {stdio: ['ignore', 'pipe', 'inherit']});
  const exited = new Promise((resolve) => child.on('exit', resolve));
  t.after(async () => {
    if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
    await exited;
    fs.rmSync(dir, {recursive: true, force: true});
  });
  const lines = readline.createInterface({input: child.stdout});
  const first = await new Promise((resolve) => {
    lines.once('line', resolve);
    child.on('exit', () => resolve(''));
  });
  lines.close();
  child.stdout.resume();  // the pipe never fills
  const m = /listening on http:\/\/([^/]+)\//.exec(first);
  assert.ok(m, `the board did not start: ${first}`);
  return {url: `http://${m[1]}`};
}

// A door in front of the board on a port of its own: while shut, every request is cut off (to
// the page, the board is away); open, everything passes through.
async function startDoor(t, boardUrl) {
  const target = new URL(boardUrl);
  const door = {open: false, cutOff: 0};
  const server = http.createServer((req, res) => {
    if (!door.open) {
      door.cutOff++;
      req.socket.destroy();
      return;
    }
    const out = http.request({host: target.hostname, port: target.port, method: req.method,
                              path: req.url, headers: req.headers}, (answer) => {
      res.writeHead(answer.statusCode, answer.headers);
      answer.pipe(res);
    });
    out.on('error', () => res.destroy());
    req.pipe(out);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  t.after(() => new Promise((resolve) => {
    server.closeAllConnections();
    server.close(resolve);
  }));
  door.url = `http://127.0.0.1:${server.address().port}`;
  return door;
}

async function getJson(url) {
  const response = await fetch(url);
  return {status: response.status, body: await response.json()};
}

// Polls check (which may step the page) until it gives a value; fails with what it waited for.
async function until(what, check) {
  const end = Date.now() + 240000;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`gave up waiting until ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

function savesOnDisk(page) {
  return page.evaluate(() => window.tidelark.savesOnDisk());
}

function waiting(saves) {
  return Object.keys(saves).filter((k) => k.startsWith(QUEUE));
}

// The player's id and display name, as the page keeps them beside the save.
function identity(saves) {
  const text = saves[IDENTITY] || '';
  return {id: (/^player=([0-9a-f]{32})$/m.exec(text) || [])[1],
          name: (/^name=(.+)$/m.exec(text) || [])[1]};
}

// The page's steps between polls: the game's board client hears its answers on ticks.
const tick = (page) => play(page, 'frames 2');

const env = useBrowser();

test('a best set in the page the board serves is ranked with the score the game showed', NO_BOARD,
     async (t) => {
       const board = await startBoard(t, ['--site', SITE]);
       const page = await openOwnPage(t, env.browser, `${board.url}/?manual&nosw&seed=7`);
       assert.strictEqual(await page.evaluate(() => window.tidelark.board()), board.url,
                          'the page did not find the board at its own origin');
       const shown = (await play(page, RUN)).record.HIGHSCORE;
       assert.ok(shown > 0, 'the run set no best');
       const me = identity(await savesOnDisk(page));
       assert.ok(me.id && me.name, 'no player id and name beside the save');
       const ranked = await until('the board ranks the run', async () => {
         await tick(page);
         const r = await getJson(`${board.url}/api/players/${me.id}`);
         return r.status === 200 && r.body.best > 0 && r.body;
       });
       assert.strictEqual(ranked.best, shown);
       assert.strictEqual(ranked.name, me.name);
       assert.strictEqual(ranked.rank, 1);
       await until('the accepted run no longer waits', async () => {
         await tick(page);
         return waiting(await savesOnDisk(page)).length === 0;
       });
       assert.deepStrictEqual(page.errors, []);
     });

test('a best set while the board is away waits beside the save, over a reload, until it is up',
     NO_BOARD, async (t) => {
       const board = await startBoard(t);
       const door = await startDoor(t, board.url);
       const page = await env.open(t, `manual&nosw&seed=7&board=${encodeURIComponent(door.url)}`);
       assert.strictEqual(await page.evaluate(() => window.tidelark.board()), door.url);
       const shown = (await play(page, RUN)).record.HIGHSCORE;
       assert.ok(shown > 0, 'the run set no best');
       await until('the run waits on disk', async () => waiting(await savesOnDisk(page)).length);
       assert.strictEqual(waiting(await savesOnDisk(page)).length, 1);

       await page.reload();
       await waitReady(page);
       const triedBefore = door.cutOff;
       await until('the page tries the board again after the reload', async () => {
         await tick(page);
         return door.cutOff > triedBefore;
       });
       assert.strictEqual((await getJson(`${board.url}/api/board`)).body.top.length, 0);

       door.open = true;
       const top = await until('the board ranks the run', async () => {
         await tick(page);
         const r = await getJson(`${board.url}/api/board`);
         return r.body.top.length && r.body.top;
       });
       assert.strictEqual(top.length, 1);
       assert.strictEqual(top[0].score, shown);
       assert.strictEqual(top[0].name, identity(await savesOnDisk(page)).name);
       await until('the accepted run no longer waits', async () => {
         await tick(page);
         return waiting(await savesOnDisk(page)).length === 0;
       });
       // Firefox reports each request the door cut off as an error of the page.
       assert.deepStrictEqual(page.errors.filter((e) => !/CORS request did not succeed/.test(e)),
                              []);
     });

// The runs beside the save (the waiting run, the last run kept to watch) are committed apart
// from it: a disk that refuses one (it may be large) never makes the record's save fail, and the
// run still goes out from memory.
for (const [what, refused] of [['a waiting run', QUEUE], ['the last run', LAST_RUN]]) {
  test(`${what} the disk refuses leaves the save whole and still reaches the board`, NO_BOARD,
       async (t) => {
         const board = await startBoard(t);
         const page = await env.open(t,
                                     `manual&nosw&seed=7&board=${encodeURIComponent(board.url)}`);
         await page.evaluate((prefix) => {
           const put = IDBObjectStore.prototype.put;
           IDBObjectStore.prototype.put = function (value, key) {
             if (String(key).startsWith(prefix))
               throw new DOMException('full', 'QuotaExceededError');
             return put.call(this, value, key);
           };
         }, refused);
         const shown = (await play(page, RUN)).record.HIGHSCORE;
         assert.ok(shown > 0, 'the run set no best');
         assert.strictEqual(await page.evaluate(() => window.tidelark.saved()), true,
                            `the record's save failed with ${what}`);
         assert.strictEqual(await page.evaluate(() => window.tidelark.currentNotice), '');
         const top = await until('the board ranks the run', async () => {
           await tick(page);
           const r = await getJson(`${board.url}/api/board`);
           return r.body.top.length && r.body.top;
         });
         assert.strictEqual(top[0].score, shown);
         assert.deepStrictEqual(page.errors, []);
       });
}

// The service worker starts the page with its board out of reach: the page remembers that its
// own origin is a board, so the best set meanwhile waits for it.
test('a page the board served keeps its runs for that board while it is out of reach', NO_BOARD,
     async (t) => {
       const board = await startBoard(t, ['--site', SITE]);
       const door = await startDoor(t, board.url);
       door.open = true;
       const page = await openOwnPage(t, env.browser, `${door.url}/?manual&seed=7`);
       await page.waitForFunction(() => navigator.serviceWorker.controller !== null,
                                  {timeout: 60000});
       door.open = false;
       await page.reload();
       await waitReady(page);
       assert.strictEqual(await page.evaluate(() => window.tidelark.board()), door.url);
       const shown = (await play(page, RUN)).record.HIGHSCORE;
       assert.ok(shown > 0, 'the run set no best');
       await until('the run waits on disk', async () => waiting(await savesOnDisk(page)).length);

       door.open = true;
       const top = await until('the board ranks the run', async () => {
         await tick(page);
         const r = await getJson(`${board.url}/api/board`);
         return r.body.top.length && r.body.top;
       });
       assert.strictEqual(top[0].score, shown);
     });

// The page records its session where it plays with a board, so the run it finished is kept
// beside the save; after a reload the ranking panel's WATCH hands that very run to the next load,
// which plays it back to its end with every check of it holding.
test('the last finished run is kept over a reload and WATCH plays exactly that run', NO_BOARD,
     async (t) => {
       const board = await startBoard(t);
       const page = await env.open(t, `manual&nosw&seed=7&board=${encodeURIComponent(board.url)}`);
       const end = await play(page, RUN);
       const shown = end.record.HIGHSCORE;
       assert.ok(shown > 0, 'the run set no best');
       const kept = await until('the last run on disk', async () => {
         await tick(page);
         return (await savesOnDisk(page))[LAST_RUN];
       });
       const top = await until('the board ranks the run', async () => {
         await tick(page);
         const r = await getJson(`${board.url}/api/board`);
         return r.body.top.length && r.body.top;
       });
       const ranked = await fetch(`${board.url}/api/runs/${top[0].run}`).then((r) => r.text());
       assert.strictEqual(kept, ranked, 'the kept run is not the run the board ranked');

       await page.reload();
       await waitReady(page);
       assert.strictEqual((await savesOnDisk(page))[LAST_RUN], kept, 'the reload lost the run');
       const title = await play(page, 'frames 30\ndump');
       const ranking = await nodeCentre(page, title, 'image/menu_ranking.png');
       await page.mouse.click(ranking.x, ranking.y);
       await play(page, 'frames 2');
       const watchAt = await designToClient(page, ...WATCH_BUTTON);
       await page.mouse.click(watchAt.x, watchAt.y);
       // The frame that reads the click reloads the page, so nothing waits on the script.
       await page.evaluate(() => { window.tidelark.runScript('frames 2'); });
       await page.waitForFunction(() => location.hash === '#watch=last' && window.tidelark &&
                                  window.tidelark.watch && window.tidelark.watch() !== null,
                                  {timeout: 60000});
       await page.waitForFunction(() => window.tidelark.watch().ended ||
                                        !!window.tidelark.watch().reason, {timeout: 240000});
       const state = await page.evaluate(() => window.tidelark.watch());
       assert.strictEqual(state.reason, '', state.problem);
       assert.ok(state.ended, 'the watch did not end');
       assert.strictEqual(await page.evaluate(() => sessionStorage.getItem('tidelark-watch')), kept,
                          'WATCH handed over another recording than the kept run');
       const frames = kept.split('\n').map((l) => /^frames (\d+)$/.exec(l))
                          .reduce((sum, m) => sum + (m ? Number(m[1]) : 0), 0);
       assert.strictEqual(state.total, frames, 'the watch is not as long as the kept run');
       const last = state.dumps[state.dumps.length - 1];
       assert.strictEqual(last.frame, frames);
       assert.strictEqual(last.record.HIGHSCORE, shown, 'the watch ends on another best');
       assert.strictEqual(last.record.HIGHSCORE, top[0].score);
       assert.strictEqual(await page.evaluate(() => window.tidelark.saving), false);
       assert.deepStrictEqual(page.errors, []);
     });

// The page sends to no origin the player did not name: a site that is no board, and addresses
// that are not a board's, leave it offline.
const NOT_BOARDS = [
  ['a site that is no board', ''],
  ['another scheme', 'board=ftp%3A%2F%2F127.0.0.1%2F'],
  ['no address', 'board=not%20an%20address'],
  ['a user and password', 'board=http%3A%2F%2Fplayer%3Asecret%40127.0.0.1%3A1'],
  ['a query', 'board=http%3A%2F%2F127.0.0.1%3A1%2F%3Fx%3D1'],
];
for (const [what, query] of NOT_BOARDS) {
  test(`the page plays offline with ${what}`, async (t) => {
    const page = await env.open(t, `manual&nosw${query ? '&' + query : ''}`);
    assert.strictEqual(await page.evaluate(() => window.tidelark.board()), null);
    const end = await play(page, 'frames 2\ndump');
    assert.ok(!end.log.some((line) => line.startsWith('board: ')), end.log.join(' | '));
  });
}

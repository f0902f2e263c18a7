// The local server the page is played and tested from: each file goes out whole (gzipped where
// asked), a revalidation gets 304, and a request it cannot answer gets an error status while the
// server stays up for the next one. Any page the player visits can send it requests, so the
// hostile ones are here too.
'use strict';
const assert = require('assert');
const {spawn} = require('child_process');
const fs = require('fs');
const http = require('http');
const net = require('net');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const {describe, test, before, after} = require('node:test');
const {SITE} = require('./support');
const {until} = require('./engines');
const {startServer} = require('../../src/web/serve.js');

function get(url, headers = {}) {
  return new Promise((resolve, reject) => {
    http.get(url, {headers}, (res) => {
      const parts = [];
      res.on('data', (d) => parts.push(d));
      res.on('end', () => resolve({status: res.statusCode, headers: res.headers,
                                   body: Buffer.concat(parts)}));
    }).on('error', reject);
  });
}

const GZIP = {'accept-encoding': 'gzip'};

// A request whose path goes out byte for byte as given (a URL string would be normalised first).
function raw(base, rawPath, {method = 'GET', headers = {}, firstChunkOnly = false} = {}) {
  const {port} = new URL(base);
  return new Promise((resolve, reject) => {
    const req = http.request({host: '127.0.0.1', port, path: rawPath, method, headers}, (res) => {
      const parts = [];
      res.on('data', (d) => {
        parts.push(d);
        if (firstChunkOnly) {
          req.destroy();
          resolve({status: res.statusCode, headers: res.headers, body: Buffer.concat(parts)});
        }
      });
      res.on('end', () => resolve({status: res.statusCode, headers: res.headers,
                                   body: Buffer.concat(parts)}));
    });
    req.on('error', (e) => (firstChunkOnly ? undefined : reject(e)));
    req.end();
  });
}

const NOBODY = 65534;
const asRoot = process.getuid && process.getuid() === 0;

// A site of its own beside a folder that is not part of it: links in and out, a file this user
// cannot read, a sparse file over 2 GiB.
function scratchSite() {
  const top = fs.mkdtempSync(path.join(os.tmpdir(), 'tidelark-serve-'));
  const site = path.join(top, 'site'), outside = path.join(top, 'outside');
  fs.mkdirSync(site);
  fs.mkdirSync(outside);
  fs.writeFileSync(path.join(site, 'index.html'), '<p>inside</p>');
  fs.writeFileSync(path.join(site, 'vanishing.txt'), 'here a moment');
  fs.writeFileSync(path.join(outside, 'secret.txt'), 'not for the web');
  fs.symlinkSync('index.html', path.join(site, 'in-link.html'));
  fs.symlinkSync(path.join(outside, 'secret.txt'), path.join(site, 'out-link.txt'));
  fs.symlinkSync(outside, path.join(site, 'out-dir'));
  fs.writeFileSync(path.join(site, 'locked.txt'), 'nobody reads this');
  fs.chmodSync(path.join(site, 'locked.txt'), 0);
  fs.closeSync(fs.openSync(path.join(site, 'huge.data'), 'w'));
  fs.truncateSync(path.join(site, 'huge.data'), 3 * 2 ** 30);
  for (const d of [top, site, outside]) fs.chmodSync(d, 0o755);
  return {top, site, remove: () => fs.rmSync(top, {recursive: true, force: true})};
}

// serve.js as its own process (as a user without privileges when the tests run as root, so a
// mode-000 file is truly unreadable); resolves once it says where it serves.
function serveInChild(site) {
  const script = path.join(__dirname, '../../src/web/serve.js');
  const child = spawn(process.execPath, [script, site, '0'],
                      {stdio: ['ignore', 'pipe', 'inherit'], ...(asRoot ? {uid: NOBODY, gid: NOBODY} : {})});
  return new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const m = /served at (http:\/\/\S+)/.exec(out);
      if (m) resolve({child, url: m[1]});
    });
    child.on('exit', (code) => reject(new Error(`serve.js exited with ${code}: ${out}`)));
  });
}

describe('the site', () => {
  let server;
  before(async () => { server = await startServer(SITE, 0); });
  after(() => server.close());
  const file = (name) => fs.readFileSync(path.join(SITE, name));

  test('a compressible file, gzipped, twice (the second from its cache)', async () => {
    for (let i = 0; i < 2; ++i) {
      const r = await get(server.url + 'page.js', GZIP);
      assert.strictEqual(r.headers['content-encoding'], 'gzip');
      assert.ok(zlib.gunzipSync(r.body).equals(file('page.js')), `request ${i + 1}`);
    }
  });

  test('plain where gzip is not asked for or does not pay', async () => {
    for (const [name, headers] of [['page.js', {}], ['icon/icon_192.png', GZIP]]) {
      const r = await get(server.url + name, headers);
      assert.strictEqual(r.headers['content-encoding'], undefined, name);
      assert.ok(r.body.equals(file(name)), name);
    }
  });

  test('a revalidation by ETag is answered 304', async () => {
    const first = await get(server.url);
    const again = await get(server.url, {'if-none-match': first.headers.etag});
    assert.strictEqual(again.status, 304);
  });

  test('bad requests get an error status and the server answers on', async () => {
    const cases = [
      ['/%E0%A4%A', 400], ['/%00', 400], ['/..%00/etc/passwd', 400],
      ['/index.html%00.png', 400], ['/%2e%2e/%2e%2e/etc/passwd', 404],
      ['/..%2f..%2f..%2fetc%2fpasswd', 404], ['/../../../etc/passwd', 404],
      ['/no-such-file', 404], ['/icon', 404], ['/index.html/x', 404],
    ];
    for (const [name, status] of cases) {
      const r = await raw(server.url, name);
      assert.strictEqual(r.status, status, name);
      assert.ok(!/root:/.test(r.body.toString()), name);
    }
    assert.strictEqual((await get(server.url)).status, 200);
  });

  test('only GET and HEAD are answered', async () => {
    for (const method of ['POST', 'PUT', 'DELETE', 'TRACE', 'OPTIONS', 'PATCH']) {
      const r = await raw(server.url, '/index.html', {method});
      assert.strictEqual(r.status, 405, method);
      assert.strictEqual(r.headers.allow, 'GET, HEAD', method);
    }
    const head = await raw(server.url, '/index.html', {method: 'HEAD'});
    assert.strictEqual(head.status, 200);
    assert.strictEqual(Number(head.headers['content-length']), file('index.html').length);
    assert.strictEqual(head.body.length, 0);
  });
});

describe('a site of its own, served by a process of its own', () => {
  let scratch, served, url;
  before(async () => {
    scratch = scratchSite();
    served = await serveInChild(scratch.site);
    url = served.url;
  });
  after(() => {
    if (served) served.child.kill();
    scratch.remove();
  });

  test('links are followed only as far as the site', async () => {
    const cases = [['/in-link.html', 200], ['/out-link.txt', 403], ['/out-dir/secret.txt', 403],
                   ['/out-dir/none', 404]];
    for (const [name, status] of cases) {
      for (const headers of [{}, GZIP]) {
        const r = await raw(url, name, {headers});
        assert.strictEqual(r.status, status, name);
        assert.ok(!/not for the web/.test(r.body.toString()), name);
      }
    }
  });

  test('a file it cannot read is refused and the server answers on', async () => {
    for (const headers of [{}, GZIP])
      assert.strictEqual((await raw(url, '/locked.txt', {headers})).status, 403);
    assert.strictEqual((await raw(url, '/index.html')).status, 200);
  });

  test('a file over 2 GiB streams, and a client that leaves halfway harms nothing', async () => {
    const head = await raw(url, '/huge.data', {method: 'HEAD', headers: GZIP});
    assert.strictEqual(head.status, 200);
    assert.strictEqual(Number(head.headers['content-length']), 3 * 2 ** 30);
    for (const headers of [{}, GZIP]) {
      const r = await raw(url, '/huge.data', {headers, firstChunkOnly: true});
      assert.strictEqual(r.status, 200);
      assert.strictEqual(r.headers['content-encoding'], undefined);
      assert.ok(r.body.length > 0 && r.body.every((b) => b === 0));
    }
    assert.strictEqual((await raw(url, '/index.html')).status, 200);
  });

  test('after all of it the process still runs', async () => {
    assert.strictEqual(served.child.exitCode, null);
    assert.strictEqual((await raw(url, '/')).status, 200);
  });
});

// In this process: a file that goes between the lookup and the open, and a client too slow.
describe('files and clients that go', () => {
  let scratch, local;
  before(async () => {
    scratch = scratchSite();
    const vanishing = path.join(fs.realpathSync(scratch.site), 'vanishing.txt');
    const shaky = {...fs, open: (p, flags, cb) => {
      if (p === vanishing) fs.rmSync(p, {force: true});
      return fs.open(p, flags, cb);
    }};
    local = await startServer(scratch.site, 0, {timeoutMs: 200, fs: shaky});
  });
  after(async () => {
    await local.close();
    scratch.remove();
  });

  test('a file that vanished mid-request is not found', async () => {
    assert.strictEqual((await raw(local.url, '/vanishing.txt')).status, 404);
    assert.strictEqual((await raw(local.url, '/index.html')).status, 200);
  });

  test('a client that never finishes its request is cut off', async () => {
    const socket = net.connect(local.port, '127.0.0.1');
    socket.on('error', () => {});
    socket.write('GET /index.html HTTP/1.1\r\nHost: 127.0.0.1\r\n');
    await new Promise((resolve) => socket.on('close', resolve));
    assert.strictEqual((await raw(local.url, '/index.html')).status, 200);
  });
});

// Every descriptor the server opens is closed exactly once, whichever way its answer ends: a
// second close would shut whatever took the number since, as often as not a browser's socket.
describe('descriptors', () => {
  let top, local;
  const opened = [], closed = [];
  before(async () => {
    top = fs.mkdtempSync(path.join(os.tmpdir(), 'tidelark-serve-fd-'));
    fs.writeFileSync(path.join(top, 'index.html'), '<p>inside</p>');
    fs.writeFileSync(path.join(top, 'big.png'), Buffer.alloc(1 << 20, 7));  // many stream chunks
    const close = (fd, cb) => {
      closed.push(fd);
      fs.close(fd, cb);
    };
    const counting = {
      ...fs,
      open: (p, flags, cb) => fs.open(p, flags, (err, fd) => {
        if (!err) opened.push(fd);
        cb(err, fd);
      }),
      close,
      createReadStream: (p, o) => fs.createReadStream(p, {...o, fs: {open: fs.open, read: fs.read,
                                                                    close}}),
    };
    local = await startServer(top, 0, {fs: counting});
  });
  after(async () => {
    await local.close();
    fs.rmSync(top, {recursive: true, force: true});
  });

  test('one close for each open, answered whole, revalidated, gzipped or left halfway', async () => {
    const etag = (await raw(local.url, '/big.png')).headers.etag;
    const requests = [
      ['/big.png', {}],
      ['/big.png', {headers: {'if-none-match': etag}}],
      ['/index.html', {headers: GZIP}],
      ['/index.html', {method: 'HEAD'}],
      ['/big.png', {firstChunkOnly: true}],
    ];
    const turn = () => new Promise((resolve) => setImmediate(resolve));
    for (const [name, options] of requests) {
      await raw(local.url, name, options);
      while (closed.length < opened.length) await turn();
      for (let i = 0; i < 20; ++i) await turn();  // time for a second close to follow the first
      assert.deepStrictEqual(closed, opened, `${name} ${JSON.stringify(options)}`);
    }
    assert.strictEqual((await raw(local.url, '/index.html')).status, 200);
  });
});

// A file held back until released: the browser tests see the page with late.data not yet in.
describe('a file held back', () => {
  let top, local;
  before(async () => {
    top = fs.mkdtempSync(path.join(os.tmpdir(), 'tidelark-serve-hold-'));
    fs.writeFileSync(path.join(top, 'index.html'), '<p>inside</p>');
    fs.writeFileSync(path.join(top, 'late.data'), Buffer.alloc(1 << 16, 3));
    local = await startServer(top, 0, {timeoutMs: 200, hold: ['late.data']});
  });
  after(async () => {
    await local.close();
    fs.rmSync(top, {recursive: true, force: true});
  });

  test('waits unanswered past the silence timeout until released, then goes out whole',
       async () => {
    // One client that gives up while held: the release passes over it.
    const gone = net.connect(local.port, '127.0.0.1');
    gone.on('error', () => {});
    gone.write('GET /late.data HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n');
    await until(() => local.held('late.data') === 1, 'the first request held');
    gone.destroy();
    await until(() => local.held('late.data') === 0, 'the client that left no longer counted');

    let answered = null;
    const held = raw(local.url, '/late.data', {headers: GZIP}).then((r) => (answered = r));
    await until(() => local.held('late.data') === 1, 'the request held');
    // A silent client, connected after the held one, is cut off by the timeout: the held one
    // has been silent longer and is still there.
    const silent = net.connect(local.port, '127.0.0.1');
    silent.on('error', () => {});
    await new Promise((resolve) => silent.on('close', resolve));
    assert.strictEqual((await raw(local.url, '/index.html')).status, 200, 'others meanwhile');
    assert.strictEqual(answered, null, 'answered before the release');
    assert.strictEqual(local.held('late.data'), 1);

    local.release('late.data');
    const r = await held;
    assert.strictEqual(r.status, 200);
    assert.ok(zlib.gunzipSync(r.body).equals(fs.readFileSync(path.join(top, 'late.data'))));
    assert.strictEqual(local.held('late.data'), 0);
    const later = await raw(local.url, '/late.data');
    assert.strictEqual(later.status, 200, 'a later request goes straight through');
    assert.strictEqual(later.body.length, 1 << 16);
  });
});

#!/usr/bin/env node
// A small static server for the site, on 127.0.0.1 only: `make play-web` and the browser tests
// use it. Compressible files go out gzipped when the browser accepts it; nothing is cached
// between runs, but every file carries an ETag, so a browser (or the service worker filling its
// cache) revalidates instead of fetching again. Usage: node serve.js SITE_DIR [PORT] (PORT 0: a
// free one).
//
// Any page the player visits can send requests here, so a request never takes the server down:
// only GET and HEAD, a path that decodes cleanly and holds no NUL, and only files whose real
// path (links resolved) lies inside the site; no handler throws; slow clients are cut off.
'use strict';
const http = require('http');
const nodeFs = require('fs');
const path = require('path');
const zlib = require('zlib');

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.webmanifest': 'application/manifest+json',
  '.json': 'application/json',
  '.png': 'image/png',
  '.txt': 'text/plain; charset=utf-8',
};
const COMPRESSIBLE = new Set(['.html', '.js', '.wasm', '.data', '.webmanifest', '.json', '.txt']);
// Bigger files stream as they are: compressing one means holding it whole in memory.
const MAX_GZIP_BYTES = 64 << 20;

// A file that vanished, is not there or is not ours to read: 404 or 403, never a throw.
function statusOf(err) {
  if (err && (err.code === 'EACCES' || err.code === 'EPERM')) return 403;
  if (err && (err.code === 'ENOENT' || err.code === 'ENOTDIR' || err.code === 'ELOOP' ||
              err.code === 'EISDIR')) return 404;
  return 500;
}

// options: timeoutMs (a connection silent that long is closed, mid-request or idle), fs (the
// file calls, for tests that make a file vanish mid-request), and hold: files of the site (paths
// as 'late.data') whose requests wait unanswered until release(path), so a browser test can see
// the page with a file not yet arrived in any engine, whatever its driver offers.
function startServer(root, port = 0, {timeoutMs = 30000, fs = nodeFs, hold = []} = {}) {
  root = path.resolve(root);
  const realRoot = fs.realpathSync(root);
  const gzipped = new Map();  // real path -> {mtime, size, bytes}
  const stats = {bytesSent: 0, requests: 0};
  const holding = new Map(hold.map((name) => [path.join(root, path.normalize(name)), []]));

  function fail(res, status, extra = {}) {
    if (res.headersSent) {
      res.destroy();
      return;
    }
    res.writeHead(status, {'Content-Type': 'text/plain', ...extra}).end(String(status));
  }

  function send(req, res, file, fd, st) {
    let closed = false;
    const done = (err) => {
      if (!closed) fs.close(fd, () => {});
      closed = true;
      if (err) fail(res, statusOf(err));
    };
    const ext = path.extname(file);
    const etag = `"${st.size.toString(16)}-${Math.floor(st.mtimeMs).toString(16)}"`;
    const headers = {'Content-Type': TYPES[ext] || 'application/octet-stream',
                     'Cache-Control': 'no-cache', 'ETag': etag, 'Accept-Ranges': 'none'};
    if (req.headers['if-none-match'] === etag) {
      res.writeHead(304, headers).end();
      done();
      return;
    }
    const head = req.method === 'HEAD';
    if (COMPRESSIBLE.has(ext) && st.size <= MAX_GZIP_BYTES &&
        /\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
      const answer = (bytes) => {
        headers['Content-Encoding'] = 'gzip';
        headers['Content-Length'] = bytes.length;
        if (!head) stats.bytesSent += bytes.length;
        res.writeHead(200, headers).end(head ? undefined : bytes);
      };
      const hit = gzipped.get(file);
      if (hit && hit.mtime === st.mtimeMs && hit.size === st.size) {
        answer(hit.bytes);
        done();
        return;
      }
      fs.readFile(fd, (err, plain) => {
        if (err) return done(err);
        zlib.gzip(plain, {level: 9}, (zerr, bytes) => {
          if (zerr) return done(zerr);
          gzipped.set(file, {mtime: st.mtimeMs, size: st.size, bytes});
          answer(bytes);
          done();
        });
      });
      return;
    }
    headers['Content-Length'] = st.size;
    if (head || st.size === 0) {
      res.writeHead(200, headers).end();
      done();
      return;
    }
    res.writeHead(200, headers);
    // The stream owns the descriptor from here and closes it after the end, an error or the
    // client going away. Closing it here as well would close whatever reused the number since,
    // a socket as like as not.
    closed = true;
    const stream = fs.createReadStream(null, {fd, start: 0, end: st.size - 1});
    stream.on('data', (chunk) => { stats.bytesSent += chunk.length; });
    stream.on('error', (err) => done(err));
    res.on('close', () => stream.destroy());
    stream.pipe(res);
  }

  function handle(req, res) {
    stats.requests++;
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      fail(res, 405, {'Allow': 'GET, HEAD'});
      return;
    }
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    } catch (e) {  // a malformed escape
      fail(res, 400);
      return;
    }
    if (name.includes('\0')) {
      fail(res, 400);
      return;
    }
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(root, path.normalize(name));
    if (!file.startsWith(root + path.sep)) {
      fail(res, 403);
      return;
    }
    const waiting = holding.get(file);
    if (waiting) {
      // The wait is ours, not a slow client's: the silence timeout starts again on release.
      req.socket.setTimeout(0);
      waiting.push({req, res, file});
      return;
    }
    answer(req, res, file);
  }

  function answer(req, res, file) {
    // The check is on the real path, so no link leads out of the site; the file is then opened
    // once and everything after reads that descriptor, so it cannot change or vanish under us.
    fs.realpath(file, (err, real) => {
      if (err) return fail(res, statusOf(err));
      if (!real.startsWith(realRoot + path.sep)) return fail(res, 403);
      fs.open(real, nodeFs.constants.O_RDONLY | nodeFs.constants.O_NOFOLLOW, (oerr, fd) => {
        if (oerr) return fail(res, statusOf(oerr));
        fs.fstat(fd, (serr, st) => {
          if (serr || !st.isFile()) {
            fs.close(fd, () => {});
            return fail(res, serr ? statusOf(serr) : 404);
          }
          try {
            send(req, res, real, fd, st);
          } catch (e) {
            fs.close(fd, () => {});
            fail(res, 500);
          }
        });
      });
    });
  }

  // Node's own request limits stay at their defaults and bound a client that trickles its
  // headers; a connection silent for timeoutMs is closed.
  const server = http.createServer((req, res) => {
    try {
      handle(req, res);
    } catch (e) {
      fail(res, 500);
    }
  });
  server.setTimeout(timeoutMs, (socket) => socket.destroy());
  server.on('clientError', (err, socket) => {
    if (socket.writable && !socket.destroyed) socket.end('HTTP/1.1 400 Bad Request\r\n\r\n');
    else socket.destroy();
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      const sockets = new Set();
      server.on('connection', (s) => { sockets.add(s); s.on('close', () => sockets.delete(s)); });
      let closing = null;
      resolve({
        stats,  // bytes of bodies sent and requests answered so far
        port: server.address().port,
        url: `http://127.0.0.1:${server.address().port}/`,
        // Requests waiting for the held file name, and the release that answers them and lets
        // every later one through.
        held: (name) => (holding.get(path.join(root, path.normalize(name))) || [])
                            .filter((w) => !w.req.socket.destroyed).length,
        release: (name) => {
          const file = path.join(root, path.normalize(name));
          const waiting = holding.get(file) || [];
          holding.delete(file);
          for (const w of waiting) {
            if (w.res.destroyed || w.req.socket.destroyed) continue;
            w.req.socket.setTimeout(timeoutMs);
            try {
              answer(w.req, w.res, w.file);
            } catch (e) {
              fail(w.res, 500);
            }
          }
        },
        // Stops at once (open connections too); a second call waits for the first.
        close: () => closing || (closing = new Promise((done) => {
          for (const s of sockets) s.destroy();
          server.close(() => done());
        })),
      });
    });
  });
}

module.exports = {startServer};

if (require.main === module) {
  const [root, port] = process.argv.slice(2);
  if (!root) {
    console.error('usage: serve.js SITE_DIR [PORT]');
    process.exit(2);
  }
  startServer(root, Number(port || 8080)).then((s) => {
    console.log(`Tidelark is served at ${s.url} (Ctrl+C stops)`);
  }, (e) => {
    console.error(`serve.js: ${e.message}`);
    process.exit(1);
  });
}

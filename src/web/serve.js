#!/usr/bin/env node
// A small static server for the site, on 127.0.0.1 only: `make play-web` and the browser tests
// use it. Compressible files go out gzipped when the browser accepts it; nothing is cached
// between runs, but every file carries an ETag, so a browser (or the service worker filling its
// cache) revalidates instead of fetching again. Usage: node serve.js SITE_DIR [PORT] (PORT 0: a
// free one).
'use strict';
const http = require('http');
const fs = require('fs');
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

function startServer(root, port = 0) {
  root = path.resolve(root);
  const gzipped = new Map();  // file -> {mtime, bytes}
  const stats = {bytesSent: 0, requests: 0};
  const server = http.createServer((req, res) => {
    stats.requests++;
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    } catch (e) {  // a malformed escape: refused, and the server stays up
      res.writeHead(400).end();
      return;
    }
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(root, path.normalize(name));
    if (!file.startsWith(root + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    fs.stat(file, (err, st) => {
      if (err || !st.isFile()) {
        res.writeHead(404, {'Content-Type': 'text/plain'}).end('not found');
        return;
      }
      const ext = path.extname(file);
      const etag = `"${st.size.toString(16)}-${Math.floor(st.mtimeMs).toString(16)}"`;
      const headers = {'Content-Type': TYPES[ext] || 'application/octet-stream',
                       'Cache-Control': 'no-cache', 'ETag': etag};
      if (req.headers['if-none-match'] === etag) {
        res.writeHead(304, headers).end();
        return;
      }
      let body;
      if (COMPRESSIBLE.has(ext) && /\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
        let hit = gzipped.get(file);
        if (!hit || hit.mtime !== st.mtimeMs) {
          hit = {mtime: st.mtimeMs, bytes: zlib.gzipSync(fs.readFileSync(file), {level: 9})};
          gzipped.set(file, hit);
        }
        body = hit.bytes;
        headers['Content-Encoding'] = 'gzip';
      } else {
        body = fs.readFileSync(file);
      }
      headers['Content-Length'] = body.length;
      if (req.method !== 'HEAD') stats.bytesSent += body.length;
      res.writeHead(200, headers);
      res.end(req.method === 'HEAD' ? undefined : body);
    });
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

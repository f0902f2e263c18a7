// The local server the page is played and tested from: each file goes out whole (gzipped where
// asked), a revalidation gets 304, and a request it cannot answer gets an error status while the
// server stays up for the next one.
'use strict';
const assert = require('assert');
const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');
const {SITE, runCases} = require('./support');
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

(async () => {
  const server = await startServer(SITE, 0);
  const file = (name) => fs.readFileSync(path.join(SITE, name));
  try {
    await runCases('serve', [
      ['a compressible file, gzipped, twice (the second from its cache)', async () => {
        for (let i = 0; i < 2; ++i) {
          const r = await get(server.url + 'page.js', GZIP);
          assert.strictEqual(r.headers['content-encoding'], 'gzip');
          assert.ok(zlib.gunzipSync(r.body).equals(file('page.js')), `request ${i + 1}`);
        }
      }],
      ['plain where gzip is not asked for or does not pay', async () => {
        for (const [name, headers] of [['page.js', {}], ['icon/icon_192.png', GZIP]]) {
          const r = await get(server.url + name, headers);
          assert.strictEqual(r.headers['content-encoding'], undefined, name);
          assert.ok(r.body.equals(file(name)), name);
        }
      }],
      ['a revalidation by ETag is answered 304', async () => {
        const first = await get(server.url);
        const again = await get(server.url, {'if-none-match': first.headers.etag});
        assert.strictEqual(again.status, 304);
      }],
      ['bad requests get an error status and the server answers on', async () => {
        const cases = [['%E0%A4%A', 400], ['no-such-file', 404], ['icon', 404]];
        for (const [name, status] of cases)
          assert.strictEqual((await get(server.url + name)).status, status, name);
        assert.strictEqual((await get(server.url)).status, 200);
      }],
    ]);
  } finally {
    await server.close();
  }
})();

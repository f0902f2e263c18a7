// Mobile data between the browser and a local server, for every request of a page, its workers'
// and its service worker's (Chromium emulates the network for a page's own requests only, and
// refuses to for a worker): the bytes towards the browser share one downlink, the connections
// with bytes waiting taking turns as TCP's flows roughly do, then wait half the round trip; bytes
// towards the server wait half the round trip. Upload bandwidth is not limited.
'use strict';
const net = require('net');

const STEP_MS = 4;    // the downlink hands out its bytes this often
const SLICE = 1460;   // a turn's bytes, one TCP segment

// Starts a proxy on an ephemeral port in front of 127.0.0.1:targetPort; resolves to
// {url, arrivedBy(epochMs), close()}, arrivedBy counting the bytes (headers included) handed to
// the browser until then.
function slowLink(targetPort, {rttMs, bitsPerSecond}) {
  const delivered = [];  // [epoch ms, bytes]
  const sockets = new Set();
  const waiting = [];    // connections with bytes for the browser: {queue: [Buffer], client, ended}
  let credit = 0;
  const at = (when, fn) => setTimeout(fn, Math.max(0, when - Date.now()));
  const timer = setInterval(() => {
    credit = waiting.length ? credit + bitsPerSecond / 8 * STEP_MS / 1000 : 0;
    while (credit >= SLICE && waiting.length) {
      const c = waiting.shift();
      let piece = c.queue[0];
      if (piece.length > SLICE) {
        c.queue[0] = piece.subarray(SLICE);
        piece = piece.subarray(0, SLICE);
      } else {
        c.queue.shift();
      }
      credit -= piece.length;
      at(Date.now() + rttMs / 2, () => {
        delivered.push([Date.now(), piece.length]);
        c.client.write(piece);
      });
      if (c.queue.length) waiting.push(c);
      else if (c.ended) at(Date.now() + rttMs / 2, () => c.client.end());
    }
  }, STEP_MS);
  const server = net.createServer((client) => {
    const upstream = net.connect(targetPort, '127.0.0.1');
    for (const s of [client, upstream]) {
      sockets.add(s);
      s.on('close', () => sockets.delete(s));
      s.on('error', () => { client.destroy(); upstream.destroy(); });
    }
    const c = {queue: [], client, ended: false};
    let lastUp = 0;
    client.on('data', (chunk) => {
      lastUp = Date.now() + rttMs / 2;
      at(lastUp, () => upstream.write(chunk));
    });
    client.on('end', () => at(lastUp, () => upstream.end()));
    upstream.on('data', (chunk) => {
      if (!c.queue.length) waiting.push(c);
      c.queue.push(chunk);
    });
    upstream.on('end', () => {
      c.ended = true;
      if (!c.queue.length) at(Date.now() + rttMs / 2, () => client.end());
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => resolve({
      url: `http://127.0.0.1:${server.address().port}/`,
      arrivedBy: (epochMs) => delivered.filter(([t]) => t <= epochMs).reduce((n, [, b]) => n + b, 0),
      close: () => new Promise((done) => {
        clearInterval(timer);
        for (const s of sockets) s.destroy();
        server.close(() => done());
      }),
    }));
  });
}

module.exports = {slowLink};

// The whole game in a worker, for a page in real time where the engine can (a 2D OffscreenCanvas
// and fonts in workers): the code's start, the ticks and the drawing leave the page's thread to
// the player's touches. The driver (game_driver.js) runs here as it runs on a page; page.js
// sends it the page's input, frames and lifecycle in order, and this sends back what the page
// shows or plays: the game's state after each frame, its sound (decoded samples, commands),
// its log lines, its notices, the writes for the page's localStorage.
'use strict';
var ok = false;
try {
  ok = !!(self.fonts && typeof FontFace !== 'undefined' && new OffscreenCanvas(1, 1).getContext('2d'));
} catch (e) {}
// Where the worker has display frames of its own, it times its frames itself: a long task on the
// page's thread then delays only the page, never the game's clock (held past the pacer's limit,
// ticks would be lost). Elsewhere the page's display frames are sent here.
var ownFrames = typeof self.requestAnimationFrame === 'function';
self.postMessage({op: 'hello', ok: ok, ownFrames: ownFrames});

function post(message, transfer) {
  self.postMessage(message, transfer || []);
}

// Log lines and failures show on the page, at their levels.
['debug', 'info', 'warn', 'error'].forEach(function (level) {
  console[level] = function () {
    post({op: 'console', level: level, text: Array.prototype.join.call(arguments, ' ')});
  };
});
self.addEventListener('error', function (e) {
  post({op: 'error', text: e.message});
});
self.addEventListener('unhandledrejection', function (e) {
  post({op: 'error', text: 'unhandled rejection: ' + (e.reason && e.reason.message || e.reason)});
});

// The page's localStorage entries of the game, sent at the start; each change goes back.
function localCopy(entries) {
  var keys = Object.keys(entries), map = new Map();
  keys.forEach(function (k) { map.set(k, entries[k]); });
  return {
    get length() { return keys.length; },
    key: function (i) { return i < keys.length ? keys[i] : null; },
    getItem: function (k) { return map.has(k) ? map.get(k) : null; },
    setItem: function (k, v) {
      if (!map.has(k)) keys.push(k);
      map.set(k, v);
      post({op: 'local', key: k, value: v});
    },
    removeItem: function (k) {
      if (!map.has(k)) return;
      map.delete(k);
      keys.splice(keys.indexOf(k), 1);
      post({op: 'local', key: k, value: null});
    },
  };
}

var driver = null;
var lastWatch = '';
// What the game tells the page during a frame goes after the frame's state, so the page never
// shows what a frame did before it has the frame's ticks.
var afterState = null;
function hook(name) {
  return function () {
    var m = {op: 'hook', name: name, args: Array.prototype.slice.call(arguments)};
    if (afterState) afterState.push(m); else post(m);
  };
}

// The code loads at once, while the page answers the hello with the canvas and its settings.
function load() {
  importScripts('game_driver.js');
  var hooks = {};
  ['progress', 'say', 'noStorage', 'started', 'waiting', 'lateProgress', 'lateDone', 'comfort',
   'tookSave', 'failed'].forEach(function (name) { hooks[name] = hook(name); });
  hooks.openSound = function () {};  // the page opened its sound itself
  driver = TidelarkDriver.create(null, hooks);
  // What the game's code calls on the page, taken here.
  self.tidelark = {
    notice: function (text) { post({op: 'notice', text: text}); },
    boardRequest: driver.boardRequest,
  };
  self.tidelarkWatch = {
    handOver: function (text, id) {
      post({op: 'handOver', text: text, id: id});
      return true;
    },
  };
  self.Module = driver.moduleConfig();
  importScripts('tidelark.js');
}

function init(m) {
  driver.setCanvas(m.canvas);
  driver.resize(m.width, m.height);
  TLW.sound = TLW.remotePlayer(post, m.sound);
  TLW.local = localCopy(m.local);
  driver.configure(m.config);
}

// (Names of their own: the game's code, loaded into this scope, has a run() and more.)
// One frame: the game's ticks and drawing, then its state for the page, then what the game told
// the page during it. t: the frame's time on this thread's clock (own frames) or the page's.
function gameFrame(t, watching) {
  afterState = [];
  var drew = true;
  try {
    drew = driver.frame(t);
  } catch (err) {
    // Reported as the page's failure; the frames go on.
    setTimeout(function () { throw err; }, 0);
  }
  var held = afterState;
  afterState = null;
  var state = {op: 'state', t: t, ticks: driver.ticks(), ended: driver.ended(),
               watchLeft: driver.watchLeft(), drawn: driver.framesDrawn(), drew: drew};
  if (watching) {
    var w = driver.watchState();
    if (w !== lastWatch) state.watch = lastWatch = w;
  }
  post(state);
  held.forEach(function (h) { post(h); });
}

// The worker's own frames, from the page's word to run (sent after what the page does at the
// start) until the game has ended or the watch is left, as the page's own loop would stop.
// Input comes as messages, so each touch falls between two frames in the order it was made.
function runOwnFrames(watching) {
  self.requestAnimationFrame(function step(t) {
    gameFrame(t, watching);
    if (watching ? driver.watchLeft() : driver.ended()) return;
    self.requestAnimationFrame(step);
  });
}

function handleMessage(m) {
  if (m.op === 'init') {
    init(m);
  } else if (m.op === 'batch') {
    m.messages.forEach(handleMessage);
  } else if (m.op === 'frame') {
    gameFrame(m.t, m.watching);
  } else if (m.op === 'run') {
    runOwnFrames(m.watching);
  } else if (m.op === 'call') {
    driver[m.name].apply(null, m.args);
  } else if (m.op === 'unlocked') {
    if (TLW.sound) TLW.sound.unlocked();
  } else if (m.op === 'ask') {
    // Asked now, in its place among the batch's calls; answered when ready.
    var value;
    try {
      value = Promise.resolve(driver[m.name].apply(null, m.args));
    } catch (err) {
      value = Promise.reject(err);
    }
    value.then(function (v) { post({op: 'answer', id: m.id, value: v}); },
               function (err) { post({op: 'answer', id: m.id, error: String(err)}); });
  }
}
self.onmessage = function (e) { handleMessage(e.data); };

if (ok) load();

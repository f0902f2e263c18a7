// The game's driver: everything that talks to the game's code (the WebAssembly and the web
// backend's TLW), wherever that code runs. In a manual page, with ?noworker, and in engines
// without a 2D OffscreenCanvas in workers it runs on the page beside page.js, which calls it
// directly; otherwise it runs in a worker (game_worker.js) and page.js sends it the same calls
// as messages. Either way it is the same code, fed the same input in the same order between
// the same display frames, so the ticks are the desktop's.
//
// TidelarkDriver.create(config, hooks) makes one: config {manual, seed, storeGrant, storage
// (the page has IndexedDB), watching}, or null until D.configure(config) gives it (a worker
// loads the code while the page's answer is on its way); hooks are the page's: progress(fraction), say(text),
// openSound(), noStorage(), started({saving}), waiting(on, fraction), lateProgress(fraction),
// lateDone(), comfort(text), tookSave(), failed(text).
var TidelarkDriver = (function () {
  'use strict';

  // The board is reached with no cookies, no referrer, no redirects: only at the address it was
  // named by (the page's probe uses it too).
  function boardFetch(url, method, body, ms) {
    var controller = typeof AbortController === 'function' ? new AbortController() : null;
    var timer = controller ? setTimeout(function () { controller.abort(); }, ms) : 0;
    var options = {method: method, mode: 'cors', credentials: 'omit', cache: 'no-store',
                   redirect: 'error', referrerPolicy: 'no-referrer'};
    if (body !== null) {
      options.body = body;
      options.headers = {'Content-Type': 'application/json'};
    }
    if (controller) options.signal = controller.signal;
    return fetch(url, options).then(function (response) {
      return response.text().then(function (text) {
        clearTimeout(timer);
        return {status: response.status, headers: response.headers, body: text};
      });
    }, function (e) {
      clearTimeout(timer);
      throw e;
    });
  }
  var BOARD_REQUEST_MS = 60000, BOARD_ANSWER_BYTES = 1 << 20;

  function create(config, hooks) {
    var D = {};
    var SEAM = null;  // the numbers page and game exchange, by name, as the game declares them
    var canvas = null, started = false, storage = null, board = null;
    var codeResolve, prepareResolve, configResolve;
    var codeIn = new Promise(function (res) { codeResolve = res; });
    var configured = new Promise(function (res) { configResolve = res; });
    var prepared = new Promise(function (res) { prepareResolve = res; });
    var late = {done: false, fraction: 0, waiting: false};
    var comfortShown = '';
    var inspecting = false;  // a frame's picture on its way to a test: no frame draws over it

    function M() { return Module; }
    function fontFace() {
      return M().UTF8ToString(M()._tl_web_font_face()).split('\t');
    }
    function tellComfort() {
      var text = D.comfort();
      if (text === comfortShown) return;
      comfortShown = text;
      hooks.comfort(text);
    }

    // The emscripten Module's settings (the page or the worker adds its own).
    D.moduleConfig = function () {
      return {
        setStatus: function (text) {
          var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
          if (m) hooks.progress(Number(m[1]) / Number(m[2]) * 0.9);
        },
        onRuntimeInitialized: function () {
          hooks.progress(0.9);
          SEAM = JSON.parse(M().UTF8ToString(M()._tl_web_page_constants()));
          TLW.canvas = canvas;
          M()._tl_web_run_script_text = function (text, hashes) {
            return TLW.withCString(text, function (p) { return M()._tl_web_run_script(p, hashes); });
          };
          codeResolve();
        },
        onAbort: function (what) {
          hooks.say('Tidelark stopped: ' + what);
        },
      };
    };

    // The canvas the game draws on: the page's element, or the worker's OffscreenCanvas.
    D.setCanvas = function (c) {
      canvas = c;
      if (typeof TLW !== 'undefined') TLW.canvas = c;
    };
    // Its pixel size; a change clears it, so the frame is drawn again.
    D.resize = function (width, height) {
      if (!canvas || (canvas.width === width && canvas.height === height)) return;
      canvas.width = width;
      canvas.height = height;
      if (started) M()._tl_web_draw();
    };

    // The page's part of the start: {holder} (this tab holds the save) and the board it found,
    // or {run} (the recording to watch).
    D.prepare = function (what) {
      prepareResolve(what);
    };

    // The saves of this page, read before the start; null when the browser keeps none.
    function openSaves(holder) {
      if (!storage) return Promise.resolve(null);
      return TLW.openSaves(holder).then(function (ok) {
        if (!ok) {
          storage = false;
          hooks.noStorage();
          return null;
        }
        // A save the browser refused after the game made it: the game says so and tries again.
        TLW.saves.onLost = function (why) {
          TLW.withCString(why === 'QuotaExceededError' ? 'disk full' : 'the browser refused it',
                          M()._tl_web_save_lost);
        };
        return holder;
      });
    }
    // The font, the sound and what the title needs (it came with the code): before the first tick.
    function decodeFirst() {
      var face = fontFace();
      return TLW.loadFirst(hooks.openSound, face[0], face[1]);
    }

    D.configure = function (c) {
      config = c;
      storage = c.storage;
      configResolve();
    };
    if (config) D.configure(config);

    Promise.all([codeIn, configured]).then(function () {
      var first = decodeFirst();
      return prepared.then(function (what) {
        var before = config.watching ? what.run : openSaves(what.holder);
        return Promise.all([before, first]).then(function (r) {
          hooks.progress(1);
          if (config.watching) startWatch(r[0]);
          else start(r[0], what.board);
          loadLate();
        });
      });
    }).catch(function (e) {
      hooks.say('Tidelark could not start: ' + e);
      hooks.failed(String(e));
    });

    function start(saving, foundBoard) {
      // The tab that plays without saving plays offline too: the runs waiting beside the save
      // are the saving tab's to send.
      board = storage && !saving ? null : foundBoard;
      if (board) console.info('board: ' + board);
      TLW.withCString(board || '', function (boardPtr) {
        M()._tl_web_start(config.manual ? 1 : 0, config.seed >= 0 ? 1 : 0,
                          config.seed >= 0 ? config.seed : 0, config.storeGrant ? 1 : 0,
                          !storage ? SEAM.saving.None : saving ? SEAM.saving.Held
                                                               : SEAM.saving.Elsewhere,
                          TLW.player().on() ? 1 : 0, boardPtr);
      });
      started = true;
      tellComfort();
      hooks.started({saving: !!saving, storage: !!storage});
    }
    // The run watched instead of played: its recording, or why there is none.
    function startWatch(run) {
      TLW.withCString(run.text || '', function (text) {
        TLW.withCString(run.from, function (from) {
          TLW.withCString(run.why || '', function (why) {
            M()._tl_web_watch(text, from, why, TLW.player().on() ? 1 : 0);
          });
        });
      });
      started = true;
      hooks.started({saving: false, storage: false});
    }

    // --- everything else, behind the title ------------------------------------------------------
    // late.data holds every other image and sound. Until it is in, a screen that draws an image
    // not yet there waits: its ticks are held and the page shows the progress line.
    function loadLate() {
      TLW.loadLate('late.data', function (fraction) {
        late.fraction = fraction;
        if (late.waiting) hooks.lateProgress(fraction);
      }, function (attempt) {
        if (attempt === 3) hooks.say('Tidelark is still loading its images and sounds: check the connection.');
      }).then(function () {
        late.done = true;
        if (late.waiting) stopWaiting();
        hooks.lateDone();
      });
    }
    function startWaiting() {
      late.waiting = true;
      M()._tl_web_hold(1);
      hooks.waiting(true, late.fraction);
    }
    function stopWaiting() {
      late.waiting = false;
      hooks.waiting(false, 1);
      M()._tl_web_hold(0);
      M()._tl_web_draw();
    }

    // --- what the page sends ----------------------------------------------------------------
    // A display frame (its time in ms): the game's ticks and its drawing, unless the screen
    // waits for its images or the game has ended. False: its drawing was left out (a late frame
    // for the canvas's pixel budget).
    D.frame = function (t) {
      if (!started || late.waiting || inspecting || (!config.watching && D.ended())) return true;
      // A thread too slow for both draws less often, never ticks fewer: a frame is drawn once as
      // long has passed since the last drawing as that drawing took, so the ticks get at least
      // half of the thread (with the game in a worker, they share one).
      var skip = performance.now() - TLW.drawnAt < TLW.drawMs;
      TLW.skipDraw = skip;
      TLW.missing = 0;
      try {
        M()._tl_web_frame(t);
      } finally {
        TLW.skipDraw = false;
      }
      if (TLW.missing && !late.done) startWaiting();
      tellComfort();
      return !skip;
    };
    // source and phase by name (page_constants.h); x, y in design units.
    D.pointer = function (source, phase, x, y) {
      if (started) M()._tl_web_pointer(SEAM.source[source], SEAM.phase[phase], x, y);
    };
    D.key = function (name, down) {
      if (started) M()._tl_web_key(SEAM.key[name], down ? 1 : 0);
    };
    D.volumeKey = function (music, up) {
      if (!started) return;
      M()._tl_web_volume_key(music, up);
      tellComfort();
    };
    // The comfort settings in the settings file's text form.
    D.setComfort = function (text) {
      if (!started) return;
      TLW.withCString(text, M()._tl_web_set_comfort);
      tellComfort();
    };
    D.cover = function () {
      if (started) M()._tl_web_cover();
    };
    D.visibility = function (visible) {
      if (started) M()._tl_web_visibility(visible ? 1 : 0);
    };
    // The tab that held the save has closed: the saves as it left them, read again, before the
    // game reloads its record.
    D.takeSave = function () {
      (storage ? TLW.openSaves(true) : Promise.resolve(false)).then(function (ok) {
        if (!ok) return;
        M()._tl_web_take_save();
        hooks.tookSave();
      });
    };
    // The game's request id: the answer goes back to it, status 0 when none came.
    D.boardRequest = function (id, method, path, body) {
      function answer(status, text) {
        TLW.withCString(text, function (p) { M()._tl_web_board_answer(id, status, p); });
      }
      if (!board || (method !== 'GET' && method !== 'POST') || path.charAt(0) !== '/') {
        setTimeout(function () { answer(0, ''); }, 0);
        return;
      }
      boardFetch(board + path, method, method === 'POST' ? body || '' : null, BOARD_REQUEST_MS)
        .then(function (r) {
          answer(r.status, r.body.length > BOARD_ANSWER_BYTES ? '' : r.body);
        }, function () { answer(0, ''); });
    };

    // --- what the page asks -----------------------------------------------------------------
    D.ticks = function () { return started ? M()._tl_web_ticks() : 0; };
    D.ended = function () { return started && !!M()._tl_web_ended(); };
    D.watchLeft = function () { return started && !!M()._tl_web_watch_left(); };
    D.watchState = function () {
      return started && config.watching ? M().UTF8ToString(M()._tl_web_watch_state()) : 'null';
    };
    D.comfort = function () { return started ? M().UTF8ToString(M()._tl_web_comfort()) : ''; };
    D.framesDrawn = function () { return typeof TLW === 'undefined' ? 0 : TLW.framesDrawn; };
    D.board = function () { return board; };
    // Resolves once every save so far is on disk (true) or was refused (false); and what the
    // disk holds, read afresh ({key: bytes}).
    D.saved = function () { return storage ? TLW.savesSettled() : Promise.resolve(false); };
    D.savesOnDisk = function () { return storage ? TLW.readSavesOnDisk() : Promise.resolve({}); };
    D.picture = function () { return TLW.snapshotLater(); };
    // options.hashes: the result also carries the run's state hash after each frame.
    D.runScript = function (text, hashes) {
      TLW.shots = {};
      var result = JSON.parse(M().UTF8ToString(
          M()._tl_web_run_script_text(String(text), hashes ? 1 : 0)));
      result.screenshots = TLW.shots;
      tellComfort();
      return result;
    };
    // What tests look into, without a tick: 'dump' (the game's dump now), 'state' (the ticks so
    // far and the dump, from one moment), 'missing' (the draws
    // of images not yet decoded in the current frame), 'frame' (the current frame's packed
    // records as they go to the canvas, with the textures' paths, the canvas's picture of it,
    // and the draws it would lack without one of its images).
    D.inspect = function (what) {
      if (what === 'dump') return Promise.resolve(D.runScript('dump', false).dumps[0]);
      if (what === 'state') return Promise.resolve({ticks: D.ticks(), dump: D.runScript('dump', false).dumps[0]});
      if (what === 'missing') {
        TLW.missing = 0;
        M()._tl_web_draw();
        return Promise.resolve(TLW.missing);
      }
      if (what !== 'frame') return Promise.reject(new Error('nothing to inspect as ' + what));
      var real = TLW.frame, caught = null;
      TLW.frame = function (rec, count, bytes, clear) {
        caught = {rec: Array.from(rec), count: count, texts: Array.from(bytes), clear: clear};
        return real.apply(this, arguments);
      };
      try {
        M()._tl_web_draw();
      } finally {
        TLW.frame = real;
      }
      inspecting = true;
      return TLW.snapshotLater().then(function (picture) {
        inspecting = false;
        var F = TLW.record.field, L = TLW.record, path = null;
        for (var i = 0; i < caught.count && !path; ++i) {
          if (caught.rec[i * L.stride + F.Kind] === L.kind.Image)
            path = TLW.textures[caught.rec[i * L.stride + F.Texture]];
        }
        var image = TLW.images[path];
        delete TLW.images[path];
        TLW.missing = 0;
        M()._tl_web_draw();
        var missing = TLW.missing;
        TLW.images[path] = image;
        M()._tl_web_draw();
        return {frame: caught, picture: picture, textures: TLW.textures,
                size: [canvas.width, canvas.height], missing: missing};
      });
    };
    return D;
  }

  return {create: create, boardFetch: boardFetch};
})();

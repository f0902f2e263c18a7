// The browser backends' JavaScript side, linked with --js-library: the loading and decoding of the
// assets (the title's first, the rest behind it), the canvas 2D drawing of the packed draw list,
// the sound's commands to the page's player (web_audio_player.js), and the save folder in
// IndexedDB. It runs where the game runs: on the page, or in a worker that draws on an
// OffscreenCanvas (src/web/game_driver.js drives it in both: it sets TLW.canvas, opens the saves
// (TLW.openSaves), has TLW.loadFirst decode what the title needs before the game starts and
// TLW.loadLate bring the rest behind it).
//
// Implemented: one draw call a frame; images by asset path, tinted copies cached per colour
// (bounded); additive blending; mirroring; fillText scaled into the core's box; the game's
// sound decoded here and played by the page's player; the save folder's files as byte strings, read once into memory and written back to
// IndexedDB in one transaction of durability 'strict' a turn, so a save counts once the browser
// has put it on disk (TLW.savesSettled), kept in localStorage too until then (a page that goes at
// once still writes that) and taken from there at the next start, as an older page's save; files
// kept apart from the save (runs waiting for the board) in transactions of their own and never
// in localStorage, so they cannot make a save fail; text lines and outlines in the shipped font. Missing: stopping single effects.
var LibraryTidelarkWeb = {
  $TLW__deps: ['$FS'],
  $TLW__postset: 'TLW.audio = typeof TidelarkAudio !== "undefined" ? TidelarkAudio.audio : null;',
  $TLW: {
    canvas: null,
    ctx: null,
    designWidth: 1024,
    designHeight: 640,
    record: null,      // the packed record's layout by name, from the C++ side (draw_packing.h)
    images: {},        // asset path -> ImageBitmap
    missing: 0,        // draws of an image not (yet) decoded, counted for the page to read
    textures: {},      // texture id -> asset path
    tints: null,       // "id r g b" -> canvas with the multiplied image (see tinted)
    maxTints: 256,
    shots: {},         // screenshot name -> data URL
    decoder: null,     // the frame's texts' UTF-8 decoder (made on first use)
    fontStack: 'sans-serif',  // behind the shipped font, which loadFirst loads before the start
    // The page's player's state (web_audio_player.js) where the game runs on the page, for its
    // tests to look into; null in a worker.
    audio: null,

    // --- assets --------------------------------------------------------------------------------
    // What the title needs ships in the code's own package (first.txt there lists it) and is
    // decoded before the first tick (loadFirst); every other image and sound comes in late.data
    // behind the title (loadLate). Images land in TLW.images by asset path, sounds in the
    // player's buffers under the names the game plays them by.
    assetRoot: '/assets/',
    sliceMs: 8,  // the loading's work a task, in milliseconds

    // A file's bytes in an ArrayBuffer of their own: the file system's array may be a view into
    // a larger buffer, and FontFace takes over the buffer it is given.
    ownBuffer: function(bytes) {
      return bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length);
    },

    // Calls fn with text as a C string on the game's heap, freed once fn returns (the page's
    // texts too). Through Module, where the page and its tests see the allocator.
    withCString: function(text, fn) {
      var n = Module.lengthBytesUTF8(text) + 1, p = Module._malloc(n);
      if (!p) throw new Error('no memory for a text of ' + n + ' bytes');  // never written at 0
      Module.stringToUTF8(text, p, n);
      try {
        return fn(p);
      } finally {
        Module._free(p);
      }
    },

    // The shipped font, under the family name the draw list names it by.
    loadFont: function(family, file) {
      try {
        var font = new FontFace(family, TLW.ownBuffer(FS.readFile(TLW.assetRoot + file)));
        (typeof document !== 'undefined' ? document.fonts : self.fonts).add(font);
        return font.load().catch(function() { console.warn('font: cannot load ' + file); });
      } catch (e) {
        console.warn('font: cannot read ' + file);
        return Promise.resolve();
      }
    },

    decodeImage: function(path) {
      var bytes = FS.readFile(TLW.assetRoot + path);
      return createImageBitmap(new Blob([bytes], {type: 'image/png'})).then(function(bitmap) {
        TLW.images[path] = bitmap;
      }, function() { console.warn('image: cannot decode ' + path); });
    },

    // The game names its sounds "sound/x.wav"; they ship as "sound/x.ogg".
    gameSoundName: function(path) {
      return path.replace(/\.ogg$/, '.wav');
    },

    // Sounds are decoded by the game's own decoder (the desktop's), so every engine plays the
    // same samples whatever codecs it has. The decoded sound, frames long, to the player as one
    // Float32Array a channel.
    keepDecoded: function(path, frames) {
      var channels = _tl_web_decoded_channels();
      var at = _tl_web_decoded_samples() >> 1, heap = HEAP16, planes = [];
      for (var c = 0; c < channels; ++c) {
        var out = new Float32Array(frames);
        for (var i = 0; i < frames; ++i) out[i] = heap[at + i * channels + c] / 32768;
        planes.push(out);
      }
      var rate = _tl_web_decoded_rate();
      _tl_web_decoded_free();
      TLW.player().keep(TLW.gameSoundName(path), rate, planes);
    },

    // A sound is decoded in small pieces, as many as fit in a few milliseconds a task (sliceMs),
    // so neither a frame nor the player's touch waits for a whole decode; a slow phone gets
    // fewer pieces a task, not longer tasks.
    pieceFrames: 2048,
    decodeSoundInPieces: function(path) {
      if (!TLW.player().on() || !TLW.withCString(TLW.assetRoot + path, _tl_web_decode_open))
        return Promise.resolve();
      return new Promise(function(resolve) {
        function more() {
          var end = performance.now() + TLW.sliceMs, going;
          do {
            going = _tl_web_decode_more(TLW.pieceFrames);
          } while (going && performance.now() < end);
          if (going) {
            setTimeout(more, 0);
            return;
          }
          var frames = _tl_web_decoded_frames();
          if (frames) TLW.keepDecoded(path, frames);
          resolve();
        }
        setTimeout(more, 0);
      });
    },

    // Decodes the font and what the title needs, which came with the code, after openSound()
    // opened the sound where there is any; resolves once all are in. A file that cannot be
    // decoded is left out with a console line.
    loadFirst: function(openSound, fontFamily, fontFile) {
      var first = FS.readFile(TLW.assetRoot + 'first.txt', {encoding: 'utf8'}).split('\n')
        .filter(function(line) { return line; });
      var jobs = [TLW.loadFont(fontFamily, fontFile)], sounds = [];
      first.forEach(function(path) {
        if (/^image\//.test(path)) jobs.push(TLW.decodeImage(path));
        else sounds.push(path);
      });
      // Opening the audio can take a while: a task of its own, as each piece of sound is.
      var sound = new Promise(function(resolve) { setTimeout(resolve, 0); }).then(function() {
        openSound();
        return TLW.decodeSounds(sounds);
      });
      return Promise.all(jobs.concat([sound]));
    },

    // The sounds one after another, each in pieces.
    decodeSounds: function(paths) {
      paths = paths.slice();
      function next() {
        if (!paths.length) return Promise.resolve();
        return TLW.decodeSoundInPieces(paths.shift()).then(next);
      }
      return next();
    },

    // A response's bytes, with onBytes(size so far, chunks so far) as they arrive (chunks is
    // missing where the browser cannot stream a response).
    readAll: function(response, onBytes) {
      if (!response.body || !response.body.getReader) {
        return response.arrayBuffer().then(function(b) {
          onBytes(b.byteLength);
          return new Uint8Array(b);
        });
      }
      var reader = response.body.getReader(), chunks = [], size = 0;
      function next() {
        return reader.read().then(function(r) {
          if (r.done) {
            var all = new Uint8Array(size), at = 0;
            chunks.forEach(function(c) { all.set(c, at); at += c.length; });
            return all;
          }
          chunks.push(r.value);
          size += r.value.length;
          onBytes(size, chunks);
          return next();
        });
      }
      return next();
    },

    // late.data is a 4-byte length, a JSON index of [path, size], then the files' bytes: the
    // index's sizes give the whole length as soon as the index is in (0 until then).
    lateTotal: function(chunks) {
      var head = chunks[0];
      if (!head || head.length < 4) return 0;
      var n = head[0] | head[1] << 8 | head[2] << 16 | head[3] << 24;
      if (head.length < 4 + n) return 0;
      try {
        return JSON.parse(new TextDecoder().decode(head.subarray(4, 4 + n)))
          .reduce(function(sum, e) { return sum + e[1]; }, 4 + n);
      } catch (e) {
        return 0;
      }
    },

    // Every file of late.data into the file system and its images on their way to decoding, a
    // few milliseconds of that a task (a hundred images in one task held the page's thread for
    // a quarter of a second); then the sounds one after another, each in pieces.
    unpackLate: function(all) {
      var n = all[0] | all[1] << 8 | all[2] << 16 | all[3] << 24;
      var index = JSON.parse(new TextDecoder().decode(all.subarray(4, 4 + n)));
      var at = 4 + n, next = 0, images = [], sounds = [];
      return new Promise(function(resolve, reject) {
        function slice() {
          try {
            var end = performance.now() + TLW.sliceMs;
            while (next < index.length && (next === 0 || performance.now() < end)) {
              var path = index[next][0], size = index[next][1], bytes = all.subarray(at, at + size);
              next++;
              at += size;
              if (bytes.length !== size) throw new Error('late.data is cut short');
              FS.writeFile(TLW.assetRoot + path, bytes);
              if (/^image\//.test(path)) images.push(TLW.decodeImage(path));
              else sounds.push(path);
            }
          } catch (e) {
            reject(e);
            return;
          }
          if (next < index.length) {
            setTimeout(slice, 0);
            return;
          }
          resolve(Promise.all(images.concat([TLW.decodeSounds(sounds)])));
        }
        slice();
      });
    },

    // Fetches url (late.data) and decodes all it holds, trying again after a failure (a second
    // later, then longer, up to 10 s); the promise resolves once everything is in, with the
    // music started if a run began while it was on its way. onProgress(fraction) as the bytes
    // arrive, onRetry(attempt) after each failure.
    loadLate: function(url, onProgress, onRetry) {
      var attempt = 0;
      return new Promise(function(resolve) {
        function load() {
          attempt++;
          fetch(url).then(function(response) {
            if (!response.ok) throw new Error('HTTP ' + response.status);
            return TLW.readAll(response, function(size, chunks) {
              var total = chunks ? TLW.lateTotal(chunks) : size;
              if (total) onProgress(Math.min(1, size / total));
            });
          }).then(TLW.unpackLate).then(function() {
            TLW.player().startMusic();
            resolve();
          }).catch(function(e) {
            console.warn('assets: cannot load ' + url + ' (' + e + '); trying again');
            onRetry(attempt);
            setTimeout(load, Math.min(10000, 1000 * attempt));
          });
        }
        load();
      });
    },

    // --- drawing ------------------------------------------------------------------------------
    context: function() {
      if (!TLW.ctx && TLW.canvas) TLW.ctx = TLW.canvas.getContext('2d', {alpha: false});
      return TLW.ctx;
    },

    // A fading particle asks for a colour of its own nearly every frame, and a new canvas costs
    // several plain draws. So a full cache drops only its least recently used tint (the steady
    // ones stay) and, when the sizes agree, paints the new tint into that tint's canvas.
    tinted: function(id, image, r, g, b) {
      var key = id + ' ' + r + ' ' + g + ' ' + b;
      if (!TLW.tints) TLW.tints = new Map();  // least recently used first
      var c = TLW.tints.get(key);
      if (c) {
        TLW.tints.delete(key);
        TLW.tints.set(key, c);
        return c;
      }
      var w = image.width, h = image.height;
      if (TLW.tints.size >= TLW.maxTints) {
        var oldest = TLW.tints.keys().next().value;
        c = TLW.tints.get(oldest);
        TLW.tints.delete(oldest);
        if (c.width !== w || c.height !== h) c = null;
      }
      if (!c) {
        c = typeof OffscreenCanvas !== 'undefined' ? new OffscreenCanvas(w, h)
                                                   : document.createElement('canvas');
        c.width = w;
        c.height = h;
      }
      // The opaque fill covers whatever the canvas held, so a reused one ends as a new one would.
      var t = c.getContext('2d');
      t.globalCompositeOperation = 'source-over';
      t.fillStyle = 'rgb(' + r + ',' + g + ',' + b + ')';
      t.fillRect(0, 0, w, h);
      t.globalCompositeOperation = 'multiply';
      t.drawImage(image, 0, 0);
      t.globalCompositeOperation = 'destination-in';
      t.drawImage(image, 0, 0);
      TLW.tints.set(key, c);
      return c;
    },

    // The colour of three numbers of a record from i on, as the canvas takes it.
    rgb: function(rec, i) {
      return 'rgb(' + rec[i] + ',' + rec[i + 1] + ',' + rec[i + 2] + ')';
    },

    // Lines of the shipped font at the core's baselines, scaled across into the core's box (the
    // browser's shaping differs a little from the core's advances); the outline under the fill.
    drawText: function(ctx, rec, o, text, font, x, y, w) {
      var F = TLW.record.field;
      var size = rec[o + F.FontSize], baseline = rec[o + F.Baseline];
      var spacing = rec[o + F.LineSpacing], outline = rec[o + F.OutlineWidth];
      ctx.font = size + 'px "' + font + '", ' + TLW.fontStack;
      var lines = text.split('\n'), widest = 0;
      for (var i = 0; i < lines.length; ++i) widest = Math.max(widest, ctx.measureText(lines[i]).width);
      if (widest <= 0) return;
      ctx.translate(x, y);
      ctx.scale(w / widest, 1);
      ctx.textBaseline = 'alphabetic';
      if (outline > 0) {
        ctx.lineJoin = 'round';
        ctx.lineWidth = 2 * outline;
        ctx.strokeStyle = 'rgba(' + rec[o + F.OutlineRed] + ',' + rec[o + F.OutlineGreen] + ',' +
                          rec[o + F.OutlineBlue] + ',' + rec[o + F.OutlineAlpha] / 255 + ')';
        for (var j = 0; j < lines.length; ++j) ctx.strokeText(lines[j], 0, baseline + j * spacing);
      }
      ctx.fillStyle = TLW.rgb(rec, o + F.Red);
      for (var k = 0; k < lines.length; ++k) ctx.fillText(lines[k], 0, baseline + k * spacing);
    },

    // An image record: the whole texture or its source rectangle, tinted unless white.
    drawImage: function(ctx, rec, o, x, y, w, h) {
      var F = TLW.record.field, id = rec[o + F.Texture];
      var image = TLW.images[TLW.textures[id]];
      if (!image) {
        TLW.missing++;
        return;
      }
      var r = rec[o + F.Red], g = rec[o + F.Green], b = rec[o + F.Blue];
      var src = (r === 255 && g === 255 && b === 255) ? image : TLW.tinted(id, image, r, g, b);
      var srcW = rec[o + F.SourceW], srcH = rec[o + F.SourceH];
      if (srcW > 0 && srcH > 0)
        ctx.drawImage(src, rec[o + F.SourceX], rec[o + F.SourceY], srcW, srcH, x, y, w, h);
      else
        ctx.drawImage(src, x, y, w, h);
    },

    // The frame's texts from their UTF-8 bytes, each ended by a zero byte.
    splitTexts: function(bytes) {
      if (!bytes.length) return [];
      if (!TLW.decoder) TLW.decoder = new TextDecoder('utf-8');
      return TLW.decoder.decode(bytes).split('\0');
    },

    // Records: see draw_packing.h; every number is read by its name in TLW.record.
    draw: function(rec, count, texts, clear) {
      var ctx = TLW.context();
      if (!ctx || !TLW.record) return;
      var L = TLW.record, F = L.field, KIND = L.kind, FLAG = L.flag;
      var sx = TLW.canvas.width / TLW.designWidth, sy = TLW.canvas.height / TLW.designHeight;
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.globalAlpha = 1;
      ctx.globalCompositeOperation = 'source-over';
      ctx.fillStyle = clear;
      ctx.fillRect(0, 0, TLW.canvas.width, TLW.canvas.height);
      ctx.imageSmoothingEnabled = true;
      var t = 0;
      for (var i = 0; i < count; ++i) {
        var o = i * L.stride;
        var kind = rec[o + F.Kind], w = rec[o + F.DestW], h = rec[o + F.DestH];
        var a = rec[o + F.Alpha], flags = rec[o + F.Flags];
        var text = '', font = '';
        if (kind === KIND.Text) {
          text = texts[t++];
          font = texts[t++];
        }
        if (w <= 0 || h <= 0 || a <= 0) continue;
        var x = rec[o + F.DestX], y = rec[o + F.DestY];
        ctx.setTransform(sx, 0, 0, sy, 0, 0);
        ctx.globalAlpha = a / 255;
        ctx.globalCompositeOperation = (flags & FLAG.Additive) ? 'lighter' : 'source-over';
        var flipX = (flags & FLAG.FlipX) !== 0, flipY = (flags & FLAG.FlipY) !== 0;
        if (flipX || flipY) {  // mirrored: flip inside the box
          ctx.translate(flipX ? x + w : x, flipY ? y + h : y);
          ctx.scale(flipX ? -1 : 1, flipY ? -1 : 1);
          x = 0;
          y = 0;
        }
        if (kind === KIND.Rectangle) {
          ctx.fillStyle = TLW.rgb(rec, o + F.Red);
          ctx.fillRect(x, y, w, h);
        } else if (kind === KIND.Text) {
          if (text) TLW.drawText(ctx, rec, o, text, font, x, y, w);
        } else {
          TLW.drawImage(ctx, rec, o, x, y, w, h);
        }
      }
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.globalAlpha = 1;
      ctx.globalCompositeOperation = 'source-over';
    },

    // A frame of the game, drawn on the canvas (the page's, or the worker's OffscreenCanvas),
    // unless the driver asked for this display frame's drawing to be left out (skipDraw); how
    // long the last drawing took, and when it ended (ms), for the driver to decide by.
    skipDraw: false,
    drawMs: 0,
    drawnAt: -Infinity,
    frame: function(rec, count, textBytes, clear) {
      if (TLW.skipDraw) return;
      var start = performance.now();
      TLW.draw(rec, count, TLW.splitTexts(textBytes), clear);
      TLW.framesDrawn++;
      TLW.drawnAt = performance.now();
      TLW.drawMs = TLW.drawnAt - start;
    },

    // The canvas's pixel size; true when it changed (which clears it).
    resizeCanvas: function(width, height) {
      if (TLW.canvas.width === width && TLW.canvas.height === height) return false;
      TLW.canvas.width = width;
      TLW.canvas.height = height;
      return true;
    },

    // Frames drawn so far, for benchmarks and tests.
    framesDrawn: 0,

    // The canvas as a PNG data URL (null: unreadable); an OffscreenCanvas gives it later.
    snapshotLater: function() {
      var c = TLW.canvas;
      if (!c) return Promise.resolve(null);
      if (c.toDataURL) return Promise.resolve(c.toDataURL('image/png'));
      return c.convertToBlob({type: 'image/png'}).then(function(blob) {
        return new Promise(function(resolve) {
          var reader = new FileReader();
          reader.onload = function() { resolve(reader.result); };
          reader.onerror = function() { resolve(null); };
          reader.readAsDataURL(blob);
        });
      }, function() { return null; });
    },

    // --- sound ---------------------------------------------------------------------------------
    // The game's sound plays on the page (web_audio_player.js), which alone has Web Audio: there
    // directly, or through a stand-in that sends it the commands when the game runs in a worker.
    sound: null,
    player: function() {
      if (!TLW.sound) TLW.sound = self.TidelarkAudio;
      return TLW.sound;
    },

    // The page's player for a game in a worker: what the game plays goes there by post(message,
    // transfer); what the game asks of it is answered from what was sent, and the page tells
    // when a gesture unlocked the sound (unlocked()).
    remotePlayer: function(post, on) {
      var names = {}, unlocked = false, silenced = false, nextId = 1;
      function send(op) {
        return function() { post({op: 'sound', sound: {op: op, args: Array.prototype.slice.call(arguments)}}); };
      }
      return {
        on: function() { return on; },
        keep: function(name, rate, channels) {
          names[name] = true;
          post({op: 'sound', sound: {op: 'keep', args: [name, rate, channels]}},
               channels.map(function(c) { return c.buffer; }));
        },
        has: function(name) { return !!names[name]; },
        startMusic: send('startMusic'),
        musicPlay: send('musicPlay'),
        musicPause: send('musicPause'),
        musicResume: send('musicResume'),
        musicStop: send('musicStop'),
        volumes: send('volumes'),
        effectPlay: function(path, loop, pitch, pan, gain) {
          if (!unlocked || silenced || !names[path]) return 0;
          send('effectPlay')(path, loop, pitch, pan, gain);
          return nextId++;
        },
        silence: function(on) {
          silenced = on;
          send('silence')(on);
        },
        unlocked: function() { unlocked = true; },
      };
    },

    // The save folder: files as the game sees them (read once, before the start), what the
    // disk holds, and the writes waiting for the next transaction (Maps, made on opening).
    saves: {
      db: null,
      files: null,           // key -> byte string
      committed: null,       // what the last committed transaction left on disk
      pending: null,         // key -> byte string, or null to delete
      scheduled: false,
      inFlight: 0,
      failed: false,         // the last transaction failed: writes go on but report failure
      apart: [],             // key prefixes of the files kept apart from the save (keepApart)
      apartFailed: false,    // the same for the files kept apart
      waiters: [],
      onLost: null,          // the page's: called with a few words when a write was refused
    },

    // Opens the saves; holder: this tab holds the save (only it moves an older localStorage
    // save over). Resolves false when the browser keeps no storage for the page.
    openSaves: function(holder) {
      var S = TLW.saves;
      S.files = new Map();
      S.committed = new Map();
      S.pending = new Map();
      return new Promise(function(resolve) {
        var request;
        try {
          request = indexedDB.open('tidelark', 1);
        } catch (e) {
          resolve(false);
          return;
        }
        request.onupgradeneeded = function() { request.result.createObjectStore('files'); };
        request.onerror = function() { resolve(false); };
        request.onsuccess = function() {
          S.db = request.result;
          var tx, keys, values;
          try {
            tx = S.db.transaction('files', 'readonly');
            var store = tx.objectStore('files');
            store.getAllKeys().onsuccess = function(e) { keys = e.target.result; };
            store.getAll().onsuccess = function(e) { values = e.target.result; };
          } catch (e) {
            resolve(false);
            return;
          }
          tx.onabort = tx.onerror = function() { resolve(false); };
          tx.oncomplete = function() {
            for (var i = 0; i < keys.length; ++i) S.files.set(keys[i], values[i]);
            S.committed = new Map(S.files);
            TLW.replayLocalSaves(holder);
            resolve(true);
          };
        };
      });
    },

    // localStorage holds the writes no transaction has committed yet (and the save of an older
    // page): they are newer than the disk's, so they are taken over it and committed now.
    // Only the tab that holds the save writes; another one plays on them as they are.
    replayLocalSaves: function(holder) {
      var S = TLW.saves;
      try {
        var local = TLW.localStore();
        for (var i = 0; i < local.length; ++i) {
          var key = local.key(i);
          if (!key || key.indexOf('tidelark:') !== 0) continue;
          var value = local.getItem(key);
          if (value === TLW.DELETED) S.files.delete(key); else S.files.set(key, value);
          if (!holder) continue;
          S.pending.set(key, value === TLW.DELETED ? null : value);
        }
      } catch (e) {}
      if (S.pending.size) TLW.scheduleCommit();
    },

    // The page's localStorage, or in a worker (which has none) a copy of its entries that
    // sends each change to the page (set by the worker).
    local: null,
    localStore: function() { return TLW.local || window.localStorage; },

    DELETED: '\u0100deleted',  // no byte string holds a character past 255

    scheduleCommit: function() {
      var S = TLW.saves;
      if (S.scheduled) return;
      S.scheduled = true;
      Promise.resolve().then(TLW.commitSaves);
    },

    // Everything written this turn, in one transaction: it lands whole or not at all. Files kept
    // apart (keptApart) go in a transaction of their own, so that however large they are, they
    // never make the save's fail.
    commitSaves: function() {
      var S = TLW.saves;
      S.scheduled = false;
      if (!S.pending.size) return;
      var batch = new Map(), apart = new Map();
      S.pending.forEach(function(v, k) { (TLW.isApart(k) ? apart : batch).set(k, v); });
      S.pending = new Map();
      if (batch.size) TLW.commitBatch(batch, false);
      if (apart.size) TLW.commitBatch(apart, true);
    },

    isApart: function(key) {
      return TLW.saves.apart.some(function(prefix) { return key.indexOf(prefix) === 0; });
    },

    commitBatch: function(batch, apart) {
      var S = TLW.saves;
      S.inFlight++;
      var settled = false;
      function done(ok, why) {
        if (settled) return;
        settled = true;
        S.inFlight--;
        batch.forEach(function(v, k) {
          if (ok) {
            if (v === null) S.committed.delete(k); else S.committed.set(k, v);
          }
          // A refused write leaves the game's files as the disk holds them.
          var now = S.committed.has(k) ? S.committed.get(k) : null;
          if (!S.pending.has(k)) {
            if (now === null) S.files.delete(k); else S.files.set(k, now);
          }
        });
        try {
          batch.forEach(function(v, k) {
            var kept = TLW.localStore().getItem(k);
            // Committed or refused, the disk's record stands; a newer write keeps its entry.
            if (kept === (v === null ? TLW.DELETED : v)) TLW.localStore().removeItem(k);
          });
        } catch (e) {}
        if (apart) {
          S.apartFailed = !ok;
          if (!ok) console.warn('storage: write of files kept apart refused: ' + why);
        } else if (ok) {
          S.failed = false;
        } else {
          S.failed = true;
          console.warn('storage: write refused: ' + why);
          if (S.onLost) S.onLost(why);
        }
        TLW.wakeSaveWaiters();
      }
      try {
        var tx = S.db.transaction('files', 'readwrite', {durability: 'strict'});
        var store = tx.objectStore('files');
        batch.forEach(function(v, k) {
          if (v === null) store.delete(k); else store.put(v, k);
        });
        tx.oncomplete = function() { done(true); };
        tx.onabort = tx.onerror = function() {
          done(false, tx.error ? tx.error.name : 'aborted');
        };
      } catch (e) {
        try { if (tx) tx.abort(); } catch (e2) {}
        done(false, e && e.name ? e.name : String(e));
      }
    },

    wakeSaveWaiters: function() {
      var S = TLW.saves;
      if ((S.pending && S.pending.size) || S.inFlight || S.scheduled) return;
      var waiters = S.waiters;
      S.waiters = [];
      waiters.forEach(function(w) { w(!S.failed); });
    },

    // Resolves once every write so far is on disk (true) or was refused (false).
    savesSettled: function() {
      var S = TLW.saves;
      return new Promise(function(resolve) {
        S.waiters.push(resolve);
        TLW.wakeSaveWaiters();
      });
    },

    // What is on disk now, read afresh (tests compare it with what the game believes).
    readSavesOnDisk: function() {
      var S = TLW.saves;
      return new Promise(function(resolve, reject) {
        if (!S.db) return resolve({});
        var out = {}, tx = S.db.transaction('files', 'readonly');
        tx.objectStore('files').openCursor().onsuccess = function(e) {
          var c = e.target.result;
          if (!c) return;
          out[c.key] = c.value;
          c.continue();
        };
        tx.oncomplete = function() { resolve(out); };
        tx.onerror = function() { reject(tx.error); };
      });
    },

    // A write: kept in memory at once and committed this turn; while the disk refuses writes
    // each one is still tried but reported as failed, so the game's save says so.
    writeSave: function(key, value) {
      var S = TLW.saves;
      if (!S.db) return 0;
      var apart = TLW.isApart(key), failed = apart ? S.apartFailed : S.failed;
      S.pending.set(key, value);
      // Until its transaction commits, a write is also kept in localStorage, which a page
      // leaving at once (a reload, a closed tab) still writes; the next start replays it.
      // Files kept apart are not: localStorage is small, and it is the save's.
      try {
        if (!apart) TLW.localStore().setItem(key, value === null ? TLW.DELETED : value);
      } catch (e) {}
      if (!failed) {
        if (value === null) S.files.delete(key); else S.files.set(key, value);
      }
      TLW.scheduleCommit();
      return failed ? 0 : 1;
    },
  },

  tlweb_record_layout__deps: ['$TLW'],
  tlweb_record_layout: function(json) {
    TLW.record = JSON.parse(UTF8ToString(json));
  },

  tlweb_bind_texture__deps: ['$TLW'],
  tlweb_bind_texture: function(id, path) {
    TLW.textures[id] = UTF8ToString(path);
  },

  tlweb_draw__deps: ['$TLW'],
  tlweb_draw: function(records, count, texts, textBytes, r, g, b) {
    var rec = HEAPF32.subarray(records >> 2, (records >> 2) + count * TLW.record.stride);
    var bytes = HEAPU8.subarray(texts, texts + Math.max(0, textBytes));
    TLW.frame(rec, count, bytes, 'rgb(' + r + ',' + g + ',' + b + ')');
  },

  tlweb_canvas_snapshot__deps: ['$TLW'],
  tlweb_canvas_snapshot: function(name) {
    // An OffscreenCanvas cannot be read at once (TLW.snapshotLater can).
    if (!TLW.canvas || !TLW.canvas.toDataURL) return 0;
    try {
      TLW.shots[UTF8ToString(name)] = TLW.canvas.toDataURL('image/png');
      return 1;
    } catch (e) {
      return 0;
    }
  },

  tlweb_audio_preload__deps: ['$TLW'],
  tlweb_audio_preload: function(path) {
    // Sounds are decoded by loadFirst and loadLate, never on the game's demand.
    return TLW.player().has(UTF8ToString(path)) ? 1 : 0;
  },

  tlweb_audio_music_play__deps: ['$TLW'],
  tlweb_audio_music_play: function(path, loop) {
    TLW.player().musicPlay(UTF8ToString(path), !!loop);
  },

  tlweb_audio_music_pause__deps: ['$TLW'],
  tlweb_audio_music_pause: function() {
    TLW.player().musicPause();
  },

  tlweb_audio_music_resume__deps: ['$TLW'],
  tlweb_audio_music_resume: function() {
    TLW.player().musicResume();
  },

  tlweb_audio_music_stop__deps: ['$TLW'],
  tlweb_audio_music_stop: function() {
    TLW.player().musicStop();
  },

  tlweb_audio_effect_play__deps: ['$TLW'],
  tlweb_audio_effect_play: function(path, loop, pitch, pan, gain) {
    return TLW.player().effectPlay(UTF8ToString(path), !!loop, pitch, pan, gain);
  },

  tlweb_audio_volumes__deps: ['$TLW'],
  tlweb_audio_volumes: function(music, effects) {
    TLW.player().volumes(music, effects);
  },

  tlweb_audio_silence__deps: ['$TLW'],
  tlweb_audio_silence: function(on) {
    TLW.player().silence(!!on);
  },

  tlweb_console: function(level, line) {
    var text = UTF8ToString(line);
    if (level >= 3) console.error(text);
    else if (level === 2) console.warn(text);
    else if (level === 1) console.info(text);
    else console.debug(text);
  },

  tlweb_storage_get__deps: ['$TLW', 'malloc'],
  tlweb_storage_get: function(key, valuePtr, sizePtr) {
    var files = TLW.saves.files;
    var v = files ? files.get(UTF8ToString(key)) : undefined;
    if (v === undefined) return 0;
    var n = v.length, p = _malloc(n > 0 ? n : 1);
    // The browser would not grow the heap: stop, rather than write the value over the heap's
    // first bytes or read the save as missing and write over it later.
    if (!p) abort('no memory to read ' + UTF8ToString(key));
    for (var i = 0; i < n; ++i) HEAPU8[p + i] = v.charCodeAt(i) & 255;
    HEAP32[valuePtr >> 2] = p;
    HEAP32[sizePtr >> 2] = n;
    return 1;
  },

  tlweb_storage_set__deps: ['$TLW'],
  tlweb_storage_set: function(key, value, size) {
    var s = '';
    for (var i = 0; i < size; i += 4096)
      s += String.fromCharCode.apply(null, HEAPU8.subarray(value + i, value + Math.min(size, i + 4096)));
    return TLW.writeSave(UTF8ToString(key), s);
  },

  tlweb_storage_keep_apart__deps: ['$TLW'],
  tlweb_storage_keep_apart: function(prefix) {
    TLW.saves.apart.push(UTF8ToString(prefix));
  },

  tlweb_storage_list__deps: ['$TLW', 'malloc'],
  tlweb_storage_list: function(prefix) {
    var files = TLW.saves.files;
    if (!files) return 0;
    var p = UTF8ToString(prefix), keys = [];
    files.forEach(function(v, k) { if (k.indexOf(p) === 0) keys.push(k); });
    var text = keys.join('\n'), n = lengthBytesUTF8(text) + 1, out = _malloc(n);
    if (!out) abort('no memory to list ' + p);
    stringToUTF8(text, out, n);
    return out;
  },

  tlweb_storage_remove__deps: ['$TLW'],
  tlweb_storage_remove: function(key) {
    TLW.writeSave(UTF8ToString(key), null);
  },
};

mergeInto(LibraryManager.library, LibraryTidelarkWeb);

// The page around the game: checks for WebGL 2, shows the download's progress, starts the game
// (veltranix.js, which preloads the assets and the saved files), keeps the browser's own touch
// gestures (scroll, pinch zoom, long-press menu, text selection) off the game, and tells the
// player once when saves cannot be kept. The URL's `?args=...` passes options to the game as on a
// command line (a test picks its seed or attacks that way). `window.veltranix` is a small hook
// for scripts and tests: the run's report so far, steps and drawn frames.
(function () {
  'use strict';
  var overlay = document.getElementById('overlay');
  var fill = document.getElementById('fill');
  var message = document.getElementById('message');
  var note = document.getElementById('note');
  var canvas = document.getElementById('canvas');

  function show(text) {
    overlay.classList.remove('hidden');
    document.getElementById('bar').style.display = 'none';
    message.textContent = text;
  }

  var noteTimer = 0;
  function flash(text, ms) {
    note.textContent = text;
    note.style.display = 'block';
    clearTimeout(noteTimer);
    noteTimer = setTimeout(function () { note.style.display = 'none'; }, ms);
  }

  var probe = document.createElement('canvas');
  if (!probe.getContext('webgl2')) {
    show('Veltranix needs WebGL 2, which this browser does not offer or has turned off. ' +
         'Try a current Chrome, Firefox or Safari, with hardware acceleration on.');
    window.veltranix = { error: 'no WebGL 2' };
    return;
  }

  // The browser's gestures would scroll, zoom or select instead of flying the ship.
  var stop = function (e) { e.preventDefault(); };
  ['contextmenu', 'selectstart', 'dragstart', 'gesturestart', 'dblclick'].forEach(function (t) {
    document.addEventListener(t, stop, { passive: false });
  });
  document.addEventListener('touchmove', stop, { passive: false });

  var args = [];
  var query = new URLSearchParams(window.location.search).get('args');
  if (query) args = query.split(/\s+/).filter(function (a) { return a.length > 0; });

  var started = false;
  var hook = { error: null, storage: 'loading', started: false };
  window.veltranix = hook;

  window.Module = {
    canvas: canvas,
    arguments: args,
    print: function (t) { console.log(t); },
    printErr: function (t) { console.warn(t); },
    // The preload reports "Downloading data... (loaded/total)".
    setStatus: function (text) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || '');
      if (m && Number(m[2]) > 0) {
        fill.style.width = Math.min(100, (100 * Number(m[1])) / Number(m[2])).toFixed(1) + '%';
        message.textContent = 'Loading…';
      }
    },
    onStorageUnavailable: function () {
      hook.storage = 'unavailable';
      flash('This browser keeps no saves for this page: scores and settings last until it is closed.', 6000);
    },
    onCopied: function () {
      hook.copied = (hook.copied || 0) + 1;
      flash('COPIED', 1500);
    },
    onStoragePersisted: function (ok) { if (ok) hook.persisted = (hook.persisted || 0) + 1; },
    preRun: [],
    postRun: [function () { hook.started = true; }],
    onRuntimeInitialized: function () {
      started = true;
      if (hook.storage === 'loading') hook.storage = 'ready';
      overlay.classList.add('hidden');
      canvas.focus();
    },
    onAbort: function (what) {
      hook.error = String(what);
      show('The game stopped: ' + what);
    }
  };

  hook.report = function () {
    if (!started) return null;
    var text = Module.ccall('orb_run_report', 'string', [], []);
    return text ? JSON.parse(text) : null;
  };
  hook.saving = function () {
    return !!(Module.orbStorageBusy && Module.orbStorageBusy());
  };
  hook.stats = function () {
    if (!started) return null;
    return {
      steps: Module.ccall('orb_run_steps', 'number', [], []),
      draws: Module.ccall('orb_run_draws', 'number', [], [])
    };
  };

  var script = document.createElement('script');
  script.src = 'veltranix.js';
  script.onerror = function () { show('The game could not be downloaded. Reload the page to try again.'); };
  document.body.appendChild(script);
})();

// Saved files in a browser: the player's data home ($HOME/.local/share, which holds the
// application's writable folder) is the browser's persistent storage (IndexedDB, through
// emscripten's IDBFS). It is mounted and loaded before main runs, so the game reads its saves as
// on the desktop, and written through as soon as a file under it is replaced, removed or closed
// after writing: the atomic replace and last-good-copy rules of the file code hold unchanged,
// because the storage only ever copies what the in-memory folder holds between two frames.
// When the browser keeps no storage (private mode, a full quota), the page is told once
// (Module.onStorageUnavailable) and the game plays on with saves that last until the page closes.
// Under node (the seeded determinism runs) nothing is mounted.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  if (typeof window === 'undefined') return;
  var home = '/home/web_user';
  var root = home + '/.local/share';
  var state = { mounted: false, failed: false, syncing: false, again: false, scheduled: false };
  Module.orbStorage = state;
  // True while a copy to the storage is due or under way.
  Module.orbStorageBusy = function () {
    return state.scheduled || state.syncing || state.again;
  };

  function unavailable(why) {
    if (state.failed) return;
    state.failed = true;
    console.warn('SAVE: browser storage unavailable (' + why + '); saves last until the page closes');
    if (Module.onStorageUnavailable) Module.onStorageUnavailable(String(why));
  }

  function under(path) {
    return typeof path === 'string' && (path === root || path.indexOf(root + '/') === 0);
  }

  function persist() {
    if (!state.mounted || state.failed) return;
    if (state.syncing) {
      state.again = true;
      return;
    }
    state.syncing = true;
    FS.syncfs(false, function (err) {
      state.syncing = false;
      if (err) unavailable(err.message || err);
      if (Module.onStoragePersisted) Module.onStoragePersisted(!err);
      if (state.again) {
        state.again = false;
        persist();
      }
    });
  }
  // One copy per burst: a save writes its file and its last good copy in the same frame.
  function schedule() {
    if (state.scheduled) return;
    state.scheduled = true;
    setTimeout(function () {
      state.scheduled = false;
      persist();
    }, 0);
  }

  var rename = FS.rename, unlink = FS.unlink, close = FS.close;
  FS.rename = function (from, to) {
    var r = rename.apply(this, arguments);
    if (under(to) || under(from)) schedule();
    return r;
  };
  FS.unlink = function (path) {
    var r = unlink.apply(this, arguments);
    if (under(path)) schedule();
    return r;
  };
  FS.close = function (stream) {
    var wrote = stream && (stream.flags & 3) !== 0 && under(stream.path);
    var r = close.apply(this, arguments);
    if (wrote) schedule();
    return r;
  };

  try {
    FS.mkdirTree(root);
    if (typeof indexedDB === 'undefined' || !indexedDB) throw new Error('no IndexedDB');
    FS.mount(IDBFS, {}, root);
  } catch (e) {
    unavailable(e.message || e);
    return;
  }
  addRunDependency('orb-storage');
  FS.syncfs(true, function (err) {
    if (err) {
      unavailable(err.message || err);
    } else {
      state.mounted = true;
    }
    removeRunDependency('orb-storage');
  });
});

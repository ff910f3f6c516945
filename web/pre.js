// Runs before the game in the page: Data/ (the best score, the key file) lives in IndexedDB.
// It is read in before main starts, read back and saved under a lock shared by the page's tabs;
// the page hears of every read and write there through Module.onDataChanged. A page watching a run
// (Module.stonestompWatchUrl) fetches it first, and keeps Data/ in memory: the player's saves are
// neither read nor touched by another's game.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/Data');
  if (Module.stonestompWatchUrl) {
    addRunDependency('stonestomp-watch');
    fetch(Module.stonestompWatchUrl).then(function (response) {
      if (!response.ok) throw new Error('the board answered ' + response.status);
      return response.text();
    }).then(function (text) {
      Module.stonestompWatchRun = text;
      removeRunDependency('stonestomp-watch');
    }).catch(function (error) {
      if (Module.onWatchFailed) Module.onWatchFailed('the run could not be fetched: ' + error.message);
    });
    return;
  }
  FS.mount(IDBFS, {}, '/Data');
  // Without IndexedDB (or when it does not answer) the game still starts, but then never saves:
  // writing its fresh files back would replace the best kept there.
  var loaded = false;
  var waiting = true;
  function ready(error) {
    if (!waiting) return;
    waiting = false;
    loaded = !error;
    if (error) console.warn('StoneStomp: saved data could not be read, so nothing is saved:', error);
    removeRunDependency('stonestomp-data');
    if (Module.onDataChanged) Module.onDataChanged();
  }
  addRunDependency('stonestomp-data');
  setTimeout(function () { ready('IndexedDB did not answer'); }, 5000);
  FS.syncfs(true, function (error) { ready(error); });

  // Data/ is only written under a lock held across the tabs of the browser (the Web Locks API),
  // asked for by the game (platform/system/data_lock_web.cpp) around each read-compare-write: once held, Data/ is
  // read back from IndexedDB, so the game compares with what other tabs stored; what it wrote is
  // saved to IndexedDB before the lock is let go. No tab writes an older view over a newer one.
  // States: 0 free, 1 waiting for the lock (or reading back), 2 held, 3 saving.
  var changed = false;
  var lock = Module.stonestompLock = { state: 0, turn: 0 };
  Module.stonestompSaves = 0;
  function readBack(turn, release) {
    FS.syncfs(true, function (error) {
      if (lock.turn !== turn || lock.state !== 1) return release();  // given up meanwhile
      if (error) {
        console.warn('StoneStomp: saved data could not be read back, so nothing is saved now:', error);
        lock.state = 0;
        return release();
      }
      changed = false;
      lock.release = release;
      lock.state = 2;
    });
  }
  // 1 when asked for; 0 when Data/ was never read in, so nothing may be saved.
  lock.request = function () {
    if (!loaded) return 0;
    var turn = ++lock.turn;
    lock.state = 1;
    if (typeof navigator === 'undefined' || !navigator.locks) {
      if (!lock.warned) console.warn('StoneStomp: no Web Locks here; two tabs of this game may undo each other\'s saves');
      lock.warned = true;
      readBack(turn, function () {});
      return 1;
    }
    var abort = lock.abort = new AbortController();
    navigator.locks.request('stonestomp-data', { signal: abort.signal }, function () {
      return new Promise(function (resolve) { readBack(turn, resolve); });
    }).catch(function (error) {
      if (lock.turn !== turn || lock.state !== 1) return;
      console.warn('StoneStomp: the saved data could not be locked:', error);
      lock.state = 0;
    });
    return 1;
  };
  // Given up after waiting: the lock, should it come, is let go at once.
  lock.cancel = function () {
    if (lock.state !== 1) return;
    lock.turn++;
    lock.state = 0;
    if (lock.abort) lock.abort.abort();
  };
  lock.unlock = function () {
    if (lock.state !== 2) return;
    var release = lock.release;
    if (!changed) {
      lock.state = 0;
      return release();
    }
    lock.state = 3;
    FS.syncfs(false, function (error) {
      if (error) console.warn('StoneStomp: data could not be saved:', error);
      else Module.stonestompSaves++;
      changed = false;
      lock.state = 0;
      release();
    });
  };
  var inData = function (path) { return /(^|\/)Data\//.test(String(path)); };
  function written() {
    changed = true;
    if (Module.onDataChanged) Module.onDataChanged();
  }
  var rename = FS.rename;
  FS.rename = function (oldPath, newPath) {
    var result = rename.apply(this, arguments);
    if (inData(newPath)) written();
    return result;
  };
  var close = FS.close;
  FS.close = function (stream) {
    var wrote = stream && inData(stream.path) && (stream.flags & 3) !== 0;
    var result = close.apply(this, arguments);
    if (wrote) written();
    return result;
  };
});

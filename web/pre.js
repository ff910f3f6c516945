// Runs before the game in the page: Data/ (the best score, the key file) lives in IndexedDB.
// It is read in before main starts and saved back after every file written or renamed there;
// the page hears of every read and write there through Module.onDataChanged.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/Data');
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

  // One save at a time; writes during a save are saved by one more afterwards.
  var saving = false;
  var again = false;
  Module.stonestompSaves = 0;
  function save() {
    if (Module.onDataChanged) Module.onDataChanged();
    if (!loaded) return;
    if (saving) {
      again = true;
      return;
    }
    saving = true;
    FS.syncfs(false, function (error) {
      saving = false;
      if (error) console.warn('StoneStomp: data could not be saved:', error);
      else Module.stonestompSaves++;
      if (again) {
        again = false;
        save();
      }
    });
  }
  var inData = function (path) { return /(^|\/)Data\//.test(String(path)); };
  var rename = FS.rename;
  FS.rename = function (oldPath, newPath) {
    var result = rename.apply(this, arguments);
    if (inData(newPath)) save();
    return result;
  };
  var close = FS.close;
  FS.close = function (stream) {
    var written = stream && inData(stream.path) && (stream.flags & 3) !== 0;
    var result = close.apply(this, arguments);
    if (written) save();
    return result;
  };
});

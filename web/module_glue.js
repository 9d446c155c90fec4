// Inside the game's module (linked with --pre-js): the player's files live
// in the browser's IndexedDB. They are loaded before the game starts and
// written back after every save (the game saves by renaming a finished file
// into place); the data folder is made read-only, so the game keeps the
// player's files in $XDG_DATA_HOME/ombrast as an installed copy does.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  var page = Module['ombrastPage'];
  ENV['XDG_DATA_HOME'] = '/player';
  FS.mkdir('/player');
  try {
    FS.mount(IDBFS, {}, '/player');
  } catch (refused) {
    page.storageRefused();
    return;
  }
  addRunDependency('player-files');
  FS.syncfs(true, function (error) {
    if (error) page.storageRefused();
    removeRunDependency('player-files');
  });

  var writing = false;
  var again = false;
  function persist() {
    if (writing) { again = true; return; }
    writing = true;
    FS.syncfs(false, function (error) {
      writing = false;
      if (error) page.storageRefused();
      if (again) { again = false; persist(); }
    });
  }
  // After the game's call has returned: nothing here may fail its save.
  function saved(path) {
    if (!path || path.indexOf('/player/') !== 0) return;
    setTimeout(function () {
      var shot = /\/Screens\/(Screen_\d+\.png)$/.exec(path);
      if (shot) page.offerDownload(shot[1], FS.readFile(path));
      persist();
    }, 0);
  }
  // A save replaces its file by a rename; a screenshot is a new file,
  // written and closed.
  var rename = FS.rename;
  FS.rename = function (from, to) {
    rename.call(FS, from, to);
    saved(to);
  };
  var close = FS.close;
  FS.close = function (stream) {
    var path = stream.path;
    var written = (stream.flags & 3) !== 0;  // O_WRONLY or O_RDWR
    close.call(FS, stream);
    if (written && /\/Screens\/Screen_\d+\.png$/.test(path || '')) saved(path);
  };
});
var ombrastInitialized = Module['onRuntimeInitialized'];
Module['onRuntimeInitialized'] = function () {
  FS.chmod('/Data', 365);  // 0555: read and enter only
  if (ombrastInitialized) ombrastInitialized();
};

// The game's module in the page: the video driver it is to use, the files the
// browser's storage keeps (read back before the game starts, written through
// by web.cpp after every replaced file).
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  ENV['SDL_VIDEODRIVER'] = 'emscripten';
  addRunDependency('drayvane-storage');
  Module['drayvaneStorage'].restore().catch(function () {
    // No storage (a private window, or none allowed): no saved designs.
  }).then(function () {
    removeRunDependency('drayvane-storage');
  });
});

Module['drayvaneStorage'] = (function () {
  var databaseName = 'drayvane31';
  var storeName = 'files';
  var opened = null;

  function open() {
    if (!opened) {
      opened = new Promise(function (resolve, reject) {
        var request = indexedDB.open(databaseName, 1);
        request.onupgradeneeded = function () {
          request.result.createObjectStore(storeName);
        };
        request.onsuccess = function () { resolve(request.result); };
        request.onerror = function () { reject(request.error); };
      });
      opened.catch(function () { opened = null; });
    }
    return opened;
  }

  return {
    // Every kept file back into the page's file system, under its own name.
    restore: function () {
      return open().then(function (db) {
        return new Promise(function (resolve, reject) {
          var files = [];
          var cursor = db.transaction(storeName, 'readonly').objectStore(storeName).openCursor();
          cursor.onsuccess = function () {
            var at = cursor.result;
            if (!at) {
              files.forEach(function (file) {
                FS.mkdirTree(file.name.substring(0, file.name.lastIndexOf('/')) || '/');
                FS.writeFile(file.name, file.bytes);
              });
              resolve(files.length);
              return;
            }
            files.push({ name: at.key, bytes: new Uint8Array(at.value) });
            at.continue();
          };
          cursor.onerror = function () { reject(cursor.error); };
        });
      });
    },
    // One kept file's bytes (a Uint8Array), or null when none is kept.
    read: function (name) {
      return open().then(function (db) {
        return new Promise(function (resolve, reject) {
          var request = db.transaction(storeName, 'readonly').objectStore(storeName).get(name);
          request.onsuccess = function () {
            resolve(request.result === undefined ? null : new Uint8Array(request.result));
          };
          request.onerror = function () { reject(request.error); };
        });
      });
    },
    // The name slot 1 to 5's file is kept under (the art folder of the page).
    slotFile: function (slot) {
      return '/game/IronholdArt/saved' + slot + '.sdx';
    },
    // Resolves true once the bytes are stored for good (strict: on the disk,
    // not only handed to the system), false if refused.
    keep: function (name, bytes) {
      return open().then(function (db) {
        return new Promise(function (resolve) {
          var transaction = db.transaction(storeName, 'readwrite', { durability: 'strict' });
          transaction.oncomplete = function () { resolve(true); };
          transaction.onabort = function () { resolve(false); };
          transaction.onerror = function () { resolve(false); };
          try {
            transaction.objectStore(storeName).put(bytes.buffer, name);
          } catch (e) {
            resolve(false);
          }
        });
      }, function () { return false; });
    }
  };
})();

// The game's turns (web.cpp): the next animation frame, at most 60 a second;
// a turn for the page's waiting tasks, without a timer's delay; and the
// game's work in the last frames, in milliseconds, for the figures.
Module['drayvaneTurns'] = {
  lastFrame: undefined,
  frameWork: [],
  nextFrame: async function () {
    if (this.lastFrame === undefined && typeof performance === 'object')
      performance.mark('drayvane-first-frame'); // for the page's figures
    var gap = 1000 / 60 - 2; // the browser's frame times wobble a little
    for (;;) {
      var time = await new Promise(function (resolve) { requestAnimationFrame(resolve); });
      if (this.lastFrame === undefined || time - this.lastFrame >= gap) {
        this.lastFrame = time;
        return;
      }
    }
  },
  yieldNow: function () {
    return new Promise(function (resolve) {
      var channel = new MessageChannel();
      channel.port1.onmessage = function () { resolve(); };
      channel.port2.postMessage(0);
    });
  },
  noteFrameWork: function (ms) {
    this.frameWork.push(ms);
    if (this.frameWork.length > 600)
      this.frameWork.shift();
  }
};

Module['onRuntimeInitialized'] = function () {
  if (typeof performance === 'object')
    performance.mark('drayvane-main'); // the game's start-up begins
};

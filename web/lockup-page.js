// The page around the game: its command line from the address, the save folder kept in the
// browser's IndexedDB, the back gesture, and the figures the browser test reads (lockupPage).
"use strict";
(function () {
  var status = document.getElementById("status");
  var canvas = document.getElementById("canvas");
  var page = window.lockupPage = {
    log: [],            // every line the game printed
    firstFrameMs: null, // ms from the page's start to the game's first drawn frame
    frames: 0,          // frames the game drew
    saveSyncs: 0,       // copies of the save to IndexedDB finished
    saving: false,      // a copy is under way
    saveState: "loading",
    ended: false,
  };

  // ?autoplay=3&seed=1&level=1_2 -> --soak 3 --seed 1 --level 1_2 (the bots play in the window).
  function Arguments() {
    var args = ["--data-dir", "/save", "--host", "web"];
    new URLSearchParams(location.search).forEach(function (value, key) {
      if (!/^[a-z][a-z-]*$/.test(key)) return;
      args.push(key === "autoplay" ? "--soak" : "--" + key);
      if (value !== "") args.push(value);
    });
    return args;
  }

  function Print(text) {
    page.log.push(text);
    console.log(text);
  }

  // The save folder: loaded from IndexedDB before the game starts, copied back after each commit.
  // A copy is one IndexedDB transaction, so it holds the commits made before it began and none
  // half; commits made while one runs go with the next.
  var syncing = false, again = false;
  function SyncSave() {
    if (syncing) { again = true; return; }
    syncing = page.saving = true;
    FS.syncfs(false, function (error) {
      syncing = page.saving = false;
      if (error) Print("Save: cannot copy it to the browser's storage (" + error + "); will retry at the next commit");
      else page.saveSyncs++;
      if (again) { again = false; SyncSave(); page.saving = syncing; }
    });
  }

  window.Module = {
    canvas: canvas,
    arguments: Arguments(),
    print: Print,
    printErr: Print,
    preRun: [function () {
      FS.mkdir("/save");
      FS.mount(IDBFS, {}, "/save");
      addRunDependency("save");
      FS.syncfs(true, function (error) {
        if (error) {
          page.saveState = "unreadable";
          Print("Save: the browser's storage cannot be read (" + error + "); playing without a kept save");
        } else {
          var found = false;
          try { found = FS.analyzePath("/save/prefs.db").exists; } catch (e) {}
          page.saveState = found ? "found" : "none";
          if (!found) Print("Save: none in this browser yet; starting fresh");
        }
        removeRunDependency("save");
      });
    }],
    saveCommitted: function () { SyncSave(); },
    onGameEnded: function () { page.ended = true; status.textContent = "The game has ended. Reload the page to play again."; status.style.display = ""; },
    setStatus: function (text) { if (text) status.textContent = text; },
    onRuntimeInitialized: function () { status.style.display = "none"; },
    // Each frame the game drew: the first one's time and the frame rate, read by the browser test.
    onGameFrame: function () {
      if (page.firstFrameMs === null) page.firstFrameMs = performance.now();
      page.frames++;
    },
  };

  window.addEventListener("error", function (e) { Print("Page error: " + e.message); });

  // The browser's back gesture is the game's back key; the page stays.
  history.pushState({ lockup: true }, "");
  window.addEventListener("popstate", function () {
    history.pushState({ lockup: true }, "");
    if (Module._lockup_back) Module._lockup_back();
  });
  // A tap gives the canvas the keyboard (Escape is the back key too).
  canvas.addEventListener("pointerdown", function () { canvas.focus(); });
})();

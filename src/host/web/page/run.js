// The runs of the program: it downloads once, and each run gets the page's side of it, which
// page_library.js calls as `Module.page`: its events, its canvas, its console and its keys.
import { addKey, clearKeys, showColours } from "./on_screen_keys.js";

const canvas = document.getElementById("screen");
const consoleText = document.getElementById("console");
const statusLine = document.getElementById("status");
const save = document.getElementById("save");

// The program's module, compiled, once the script that runs it has loaded too (`load`).
let loaded = null;
// A module that does not compile or link is this browser's lack, which no reload mends; anything
// else kept a file from coming.
function showNotLoaded(error) {
  const isTheBrowsers = error instanceof WebAssembly.CompileError ||
    error instanceof WebAssembly.LinkError;
  statusLine.textContent = isTheBrowsers
    ? "PENTRAIL cannot run in this browser, whose WebAssembly lacks what it needs: a newer browser runs it."
    : "PENTRAIL could not be loaded. Check the connection and reload the page.";
  statusLine.hidden = false;
  canvas.hidden = true;
  save.hidden = true;
  firstShown();
}

// One run of the program: the page's side of it, which page_library.js calls.
function newRun(typedAheadCharacters) {
  const context = canvas.getContext("2d");
  const run = {
    canvas,
    context,
    events: [],
    // The link's characters that the program has not taken yet.
    typedAhead: typedAheadCharacters.values(),
    ended: false,
    sleeping: null,
    frame: 0,

    // The program sleeps until an event is queued, or the next frame when it wants one.
    sleep(wakeUp, wantsFrame) {
      run.sleeping = wakeUp;
      if (wantsFrame) {
        run.frame = requestAnimationFrame(() => {
          run.frame = 0;
          run.resume(true);
        });
      }
    },
    resume(frameCame) {
      const wakeUp = run.sleeping;
      if (!wakeUp) {
        return;
      }
      run.sleeping = null;
      cancelAnimationFrame(run.frame);
      run.frame = 0;
      run.wake(wakeUp, frameCame);
    },
    // The program runs on until it sleeps again, or ends: its end unwinds to here.
    wake(wakeUp, frameCame) {
      try {
        wakeUp(frameCame);
      } catch (error) {
        if (!run.ended) {
          throw error;
        }
      }
    },
    queue(event) {
      run.events.push(event);
      run.resume(false);
    },

    shown() {
      if (performance.getEntriesByName("pentrail-first-frame").length === 0) {
        performance.mark("pentrail-first-frame");
        firstShown();
      }
    },
    toggleFullScreen() {
      if (document.fullscreenElement) {
        document.exitFullscreen().catch(() => {});
      } else {
        document.documentElement.requestFullscreen().catch(() => {});
      }
    },
    writeConsole(character) {
      if (character !== 13) {
        consoleText.textContent += String.fromCharCode(character);
        consoleText.hidden = false;
        firstShown();
      }
    },
    blankConsole() {
      consoleText.textContent = "";
      consoleText.hidden = true;
    },
    clearKeys,
    addKey,
    showColours,
    savePicture(image, name) {
      const picture = document.createElement("canvas");
      picture.width = image.width;
      picture.height = image.height;
      picture.getContext("2d").putImageData(image, 0, 0);
      // Saved at once, within the key press or click that asked for it, as browsers want.
      const link = document.createElement("a");
      link.href = picture.toDataURL("image/png");
      link.download = name;
      link.click();
    },
    end() {
      run.ended = true;
      statusLine.textContent = "PENTRAIL has ended. Press a key or click to start it again.";
      statusLine.hidden = false;
      save.hidden = true;
    },
  };
  canvas.hidden = !context;
  save.hidden = !context;
  return run;
}

let run = null;

// Each run runs the program's module `program`, a promise of it, which settles once it is
// compiled and the script that runs it (createPentrail) has loaded.
export function load(program) {
  loaded = program;
}

// Settles when the page first shows the program's picture or console, or that it could not be
// loaded: what only installing the page and keeping it offline need waits until then, so as
// not to share the link with what the picture needs.
let firstShown;
export const shownFirst = new Promise((settle) => {
  firstShown = settle;
});

// Starts a fresh run, which first types `typedAheadCharacters` (code points).
export function start(typedAheadCharacters) {
  statusLine.hidden = true;
  const page = newRun(typedAheadCharacters);
  run = page;
  loaded.then((module) => createPentrail({
    page,
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(module, imports).then(receive, showNotLoaded);
      return {};
    },
    print() {},
    printErr() {},
  }), showNotLoaded);
}

// Whether the run has ended: then a key or a click starts the next.
export function hasEnded() {
  return run.ended;
}

// Hands the run an event, while it runs.
export function queue(event) {
  if (run && !run.ended) {
    run.queue(event);
  }
}

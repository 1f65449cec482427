// The served page's script: it runs the program, whose module index.html hands it, with the
// page's keys, canvas and console, and starts a fresh program when a key or a click comes after
// its end; once it has shown the first picture, it makes the page installable and kept for use
// without a network. Every module of the page is named here, from where the build bundles them
// into this one script.
import { load, queue, shownFirst, start } from "./run.js";
import "./on_screen_keys.js";
import "./keyboard.js";
import "./touch_pad.js";
import "./resize.js";

// A fragment longer than this types nothing.
const longestFragment = 1 << 20;
const keysPrefix = "#keys=";

// The characters of the link's `#keys=` fragment, as code points; none when the fragment is
// missing, malformed or overlong.
function typedAhead() {
  const fragment = location.hash;
  if (!fragment.startsWith(keysPrefix) || fragment.length > longestFragment) {
    return [];
  }
  try {
    const characters = decodeURIComponent(fragment.slice(keysPrefix.length));
    return Array.from(characters, (character) => character.codePointAt(0));
  } catch {
    return [];
  }
}

// The manifest that makes the page installable, and the service worker that keeps the page's
// files for use without a network once it has been served, which downloads those that the page
// did not.
function makeInstallable() {
  const manifest = document.createElement("link");
  manifest.rel = "manifest";
  manifest.href = "manifest.webmanifest";
  document.head.append(manifest);
  if ("serviceWorker" in navigator) {
    navigator.serviceWorker.register("service-worker.js").catch(() => {});
  }
}
shownFirst.then(makeInstallable);

// The text that the first picture did not need is laid out from the frame after it on, which
// shows that picture without waiting for fonts.
shownFirst.then(() => requestAnimationFrame(() => {
  document.documentElement.classList.remove("starting");
}));

const save = document.getElementById("save");
save.addEventListener("pointerdown", (event) => event.preventDefault());
save.addEventListener("click", () => queue({ kind: "savePicture" }));

// Runs the program of the module `program`, a promise of it, which settles once index.html has
// compiled it as it downloaded and loaded the script that runs it.
export function run(program) {
  load(program);
  start(typedAhead());
  document.getElementById("screen").focus();
}

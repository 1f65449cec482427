// The canvas has as many pixels as the screen shows of it, so that it is painted sharp: a run
// hears of every change, as the browser clears the canvas with it.
import { queue } from "./run.js";

const canvas = document.getElementById("screen");

function fitCanvas(width, height) {
  if (width > 0 && height > 0 && (canvas.width !== width || canvas.height !== height)) {
    canvas.width = width;
    canvas.height = height;
    queue({ kind: "resized" });
  }
}
function fitCanvasToItsBox() {
  const box = canvas.getBoundingClientRect();
  fitCanvas(Math.round(box.width * devicePixelRatio), Math.round(box.height * devicePixelRatio));
}
// The device-pixel box is exact where the browser snaps the canvas to device pixels; where it
// disagrees with the CSS box at the device pixel ratio (an emulated ratio), the latter holds.
new ResizeObserver((entries) => {
  const entry = entries[entries.length - 1];
  const box = entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
  const width = Math.round(entry.contentRect.width * devicePixelRatio);
  const height = Math.round(entry.contentRect.height * devicePixelRatio);
  const isExact = box && Math.abs(box.inlineSize - width) <= 1 &&
    Math.abs(box.blockSize - height) <= 1;
  fitCanvas(isExact ? box.inlineSize : width, isExact ? box.blockSize : height);
}).observe(canvas, { box: "device-pixel-content-box" });
// A new device pixel ratio (zoom, another screen) changes the device pixels alone.
function watchPixelRatio() {
  matchMedia(`(resolution: ${devicePixelRatio}dppx)`).addEventListener("change", () => {
    fitCanvasToItsBox();
    watchPixelRatio();
  }, { once: true });
}
watchPixelRatio();
fitCanvasToItsBox();

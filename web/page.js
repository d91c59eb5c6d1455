// The page around the game: loading, the keyboard and pointer kept for the
// game, and what the page says when the game ends.
'use strict';
(function () {
  const canvas = document.getElementById('canvas');
  const message = document.getElementById('message');
  const text = document.getElementById('text');
  const progress = document.getElementById('progress');
  const again = document.getElementById('again');

  function say(sentence, offerRestart) {
    text.textContent = sentence;
    progress.hidden = true;
    again.hidden = !offerRestart;
    message.hidden = false;
    if (offerRestart)
      again.focus();
  }

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    say('Drayvane 31 needs a browser that runs WebAssembly, and this one does not.', false);
    return;
  }
  again.addEventListener('click', () => location.reload());

  // Saved designs live in the browser's storage: asked to keep it for good, so
  // that the browser does not clear it when the disk runs low. A refusal (or a
  // browser without the question) leaves the game as it is.
  if (navigator.storage && typeof navigator.storage.persist === 'function')
    navigator.storage.persist().catch(() => false);

  // Keys that would scroll, move the focus or go back belong to the game.
  const gameKeys = new Set([' ', 'Enter', 'Tab', 'Backspace', 'ArrowUp', 'ArrowDown', 'ArrowLeft',
    'ArrowRight', 'PageUp', 'PageDown', 'Home', 'End']);
  function keepKey(event) {
    if (message.hidden && gameKeys.has(event.key))
      event.preventDefault();
  }
  window.addEventListener('keydown', keepKey);
  window.addEventListener('keyup', keepKey);
  // Button 2 opens a palette, not the browser's menu.
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());
  canvas.addEventListener('mousedown', () => canvas.focus());
  canvas.focus();

  // The game's end unwinds the module with its exit status: no error.
  const isExit = (thrown) => thrown && thrown.name === 'ExitStatus';
  window.addEventListener('error', (event) => isExit(event.error) && event.preventDefault());
  window.addEventListener('unhandledrejection', (event) => isExit(event.reason) &&
    event.preventDefault());

  // The canvas holds exactly the screen pixels it covers, also at a
  // fractional pixel ratio (1.25, 1.5), so the browser never stretches the
  // game's even pixels. Only the page sizes it: SDL's sizes (the CSS size
  // times the ratio, cut off) go unheeded.
  const canvasWidth = Object.getOwnPropertyDescriptor(HTMLCanvasElement.prototype, 'width');
  const canvasHeight = Object.getOwnPropertyDescriptor(HTMLCanvasElement.prototype, 'height');
  const pixels = { width: 1, height: 1 };
  function sizeCanvas(width, height) {
    pixels.width = Math.max(1, width);
    pixels.height = Math.max(1, height);
    // A canvas given a size loses its picture, even the same size.
    if (canvasWidth.get.call(canvas) !== pixels.width)
      canvasWidth.set.call(canvas, pixels.width);
    if (canvasHeight.get.call(canvas) !== pixels.height)
      canvasHeight.set.call(canvas, pixels.height);
  }
  Object.defineProperty(canvas, 'width', { get: () => canvasWidth.get.call(canvas),
    set: () => sizeCanvas(pixels.width, pixels.height) });
  Object.defineProperty(canvas, 'height', { get: () => canvasHeight.get.call(canvas),
    set: () => sizeCanvas(pixels.width, pixels.height) });
  // Where the browser cannot tell the covered pixels (WebKit): the window's
  // size (in fractions of a CSS pixel) times the ratio, rounded, and the
  // canvas shown at exactly that.
  function sizeFromWindow() {
    const ratio = window.devicePixelRatio || 1;
    canvas.style.width = canvas.style.height = '';
    const box = canvas.getBoundingClientRect();
    const width = Math.round(box.width * ratio);
    const height = Math.round(box.height * ratio);
    canvas.style.width = `${width / ratio}px`;
    canvas.style.height = `${height / ratio}px`;
    sizeCanvas(width, height);
  }
  // A window moved to a screen of another ratio, without a resize.
  function followRatio() {
    const query = matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
    if (typeof query.addEventListener === 'function')
      query.addEventListener('change', () => {
        sizeFromWindow();
        followRatio();
      }, { once: true });
  }
  if (typeof ResizeObserverEntry === 'function' &&
      'devicePixelContentBoxSize' in ResizeObserverEntry.prototype) {
    new ResizeObserver((entries) => {
      const entry = entries[entries.length - 1];
      const box = entry.devicePixelContentBoxSize[0];
      const css = entry.contentBoxSize[0];
      const ratio = window.devicePixelRatio || 1;
      // A ratio only emulated (the browser's developer tools) leaves this box
      // in CSS pixels: the CSS size times the ratio then.
      const near = (pixels, cssPixels) => Math.abs(pixels - cssPixels * ratio) < 1;
      if (near(box.inlineSize, css.inlineSize) && near(box.blockSize, css.blockSize))
        sizeCanvas(box.inlineSize, box.blockSize);
      else
        sizeCanvas(Math.round(css.inlineSize * ratio), Math.round(css.blockSize * ratio));
    }).observe(canvas, { box: 'device-pixel-content-box' });
    const ratio = window.devicePixelRatio || 1; // until its first answer
    sizeCanvas(Math.round(canvas.clientWidth * ratio), Math.round(canvas.clientHeight * ratio));
  } else {
    sizeFromWindow();
    window.addEventListener('resize', sizeFromWindow);
    followRatio();
  }

  window.Module = {
    canvas: canvas,
    // The game's error stream (and an abort's text) as the console's errors.
    printErr: (text) => console.error(text),
    setStatus: (status) => {
      // "Downloading data... (loaded/total)" while the art comes in.
      const parts = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(status);
      if (parts) {
        progress.max = Number(parts[2]);
        progress.value = Number(parts[1]);
      }
      if (status === '' && message.dataset.ended === undefined)
        message.hidden = true; // the game runs
    },
    // The exit status stays on the page: 0 is a clean end (Escape).
    onExit: (status) => {
      message.dataset.ended = String(status);
      canvas.hidden = true;
      say(status === 0 ? 'The game has ended.' : 'The game stopped because of an error.', true);
    },
    onAbort: () => {
      message.dataset.ended = 'abort';
      say('The game stopped because of an error.', true);
    },
  };
  const script = document.createElement('script');
  script.src = 'index.js';
  script.onerror = () => say('The game could not be loaded.', true);
  document.body.appendChild(script);
})();

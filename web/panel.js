// The designs panel: a slot's file saved out of the browser, and a file the
// player picks stored as a slot's file, as a desktop player copies files in
// and out of the art folder. It sits beside "Play again" once the game has
// ended, and while the game runs only in a band the frame leaves free beside
// it (a wide window, until the screen is touched), so it never draws over the game or its key
// caps. A file is taken only when the game would load it: a slot file's
// exact length and a trailer the game makes.
'use strict';
(function () {
  const message = document.getElementById('message');
  const again = document.getElementById('again');
  // A slot file: 600,003 little-endian 32-bit integers; the last three are
  // the ship shown (0 or 1), the grid's columns (0 to 39) and rows (0 to 24).
  const slotBytes = 2400012;
  const trailerAt = slotBytes - 12;
  // The least room beside the 4:3 frame, in CSS pixels, for the panel there.
  const besideRoom = 220;

  const style = document.createElement('style');
  style.textContent = `
    #designs { display: flex; flex-wrap: wrap; gap: 0.5em; align-items: center;
      justify-content: center; max-width: 40em; font-size: 0.85em; }
    #designs[hidden], #designsAsk[hidden] { display: none; }
    #designs button, #designs select { font: inherit; min-height: 48px; padding: 0 0.8em; }
    #designsSay { flex-basis: 100%; margin: 0; }
    #designsSay:empty { display: none; }
    #designs.beside { position: fixed; right: 8px; top: 50%; transform: translateY(-50%);
      flex-direction: column; align-items: stretch; text-align: center; z-index: 1; }`;
  document.head.appendChild(style);

  const panel = document.createElement('div');
  panel.id = 'designs';
  panel.setAttribute('role', 'group');
  panel.setAttribute('aria-label', 'Designs');
  panel.hidden = true;
  panel.innerHTML = `
    <label>Designs: <select id="designsSlot">
      <option>1</option><option>2</option><option>3</option><option>4</option><option>5</option>
    </select></label>
    <button id="designsSave" type="button"></button>
    <button id="designsLoad" type="button"></button>
    <input id="designsFile" type="file" accept=".sdx" hidden>
    <p id="designsSay" role="status"></p>
    <span id="designsAsk" hidden><button id="designsReplace" type="button">Replace it</button>
      <button id="designsKeep" type="button">Keep it</button></span>`;
  message.insertBefore(panel, again.nextSibling);
  const pick = (id) => document.getElementById(id);
  const slotChoice = pick('designsSlot');
  const saveButton = pick('designsSave');
  const loadButton = pick('designsLoad');
  const fileInput = pick('designsFile');
  const say = pick('designsSay');
  const ask = pick('designsAsk');

  const slot = () => Number(slotChoice.value);
  let pending = null; // a file waiting for the player's answer
  function label() {
    saveButton.textContent = `Save slot ${slot()} to a file`;
    loadButton.textContent = `Load a file into slot ${slot()}`;
  }
  slotChoice.addEventListener('change', () => {
    label();
    say.textContent = '';
    ask.hidden = true;
    pending = null;
  });
  label();

  const storage = () => window.Module && window.Module.drayvaneStorage;

  // Where the game runs and where it has ended. A touch puts key caps beside
  // the frame: the panel then waits for the game's end.
  const touchFirst = matchMedia('(any-pointer: coarse)').matches &&
    !matchMedia('(any-pointer: fine)').matches;
  let touched = false;
  const ended = () => !message.hidden && message.dataset.ended !== undefined && !!storage();
  const running = () => message.hidden && message.dataset.ended === undefined && !!storage();
  function follow() {
    const band = (window.innerWidth - window.innerHeight * 4 / 3) / 2;
    const beside = running() && !touchFirst && !touched && band >= besideRoom;
    const shown = beside || ended();
    if (beside && panel.parentNode !== document.body)
      document.body.appendChild(panel);
    else if (!beside && panel.parentNode !== message)
      message.insertBefore(panel, again.nextSibling);
    panel.classList.toggle('beside', beside);
    panel.style.width = beside ? `${Math.floor(band) - 16}px` : '';
    if (shown && panel.hidden) {
      say.textContent = '';
      ask.hidden = true;
      pending = null;
    }
    panel.hidden = !shown;
  }
  new MutationObserver(follow).observe(message, { attributes: true,
    attributeFilter: ['hidden', 'data-ended'] });
  window.addEventListener('resize', follow);
  window.addEventListener('pointerdown', (event) => {
    if (event.pointerType === 'touch' && !touched) {
      touched = true;
      follow();
    }
  }, true);
  follow();
  // Keys typed in the panel are the panel's, not the game's. (Keys sent to
  // the window itself have a target that is no element.)
  for (const type of ['keydown', 'keyup', 'keypress'])
    window.addEventListener(type, (event) => {
      if (event.target instanceof Node && panel.contains(event.target))
        event.stopImmediatePropagation();
    }, true);

  saveButton.addEventListener('click', async () => {
    const n = slot();
    ask.hidden = true;
    let bytes = null;
    try {
      bytes = await storage().read(storage().slotFile(n));
    } catch (e) {
      say.textContent = `Slot ${n} could not be read from the browser's storage.`;
      return;
    }
    if (!bytes) {
      say.textContent = `Slot ${n} holds no design yet: press Q, W, E, R or T on the design ` +
        'screen to save one.';
      return;
    }
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    link.download = `saved${n}.sdx`;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    say.textContent = `Slot ${n} is saved as saved${n}.sdx.`;
  });

  loadButton.addEventListener('click', () => {
    ask.hidden = true;
    fileInput.value = '';
    fileInput.click();
  });

  // Why a file cannot be a slot file, or null. Only the first bytes past a
  // slot file's length are read, however long the file.
  async function problem(file) {
    if (file.size === 0)
      return 'it is empty';
    let bytes;
    try {
      bytes = await readBytes(file.slice(0, slotBytes + 1));
    } catch (e) {
      return 'it could not be read';
    }
    if (bytes.byteLength !== slotBytes)
      return `it is ${file.size.toLocaleString('en')} bytes long, and a design file is exactly ` +
        `${slotBytes.toLocaleString('en')} bytes`;
    const view = new DataView(bytes);
    const ship = view.getInt32(trailerAt, true);
    const columns = view.getInt32(trailerAt + 4, true);
    const rows = view.getInt32(trailerAt + 8, true);
    if (ship < 0 || ship > 1 || columns < 0 || columns > 39 || rows < 0 || rows > 24)
      return 'its ship and grid size at the end are not ones the game makes';
    return null;
  }
  function readBytes(blob) {
    if (typeof blob.arrayBuffer === 'function')
      return blob.arrayBuffer();
    return new Promise((resolve, reject) => { // older WebKit
      const reader = new FileReader();
      reader.onload = () => resolve(reader.result);
      reader.onerror = () => reject(reader.error);
      reader.readAsArrayBuffer(blob);
    });
  }

  async function store(n, file, bytes) {
    ask.hidden = true;
    pending = null;
    const name = storage().slotFile(n);
    // Kept first, as the game keeps its saves: a refusal changes nothing.
    const kept = await storage().keep(name, new Uint8Array(bytes));
    const live = kept && running() && window.FS;
    if (live)
      window.FS.writeFile(name, new Uint8Array(bytes)); // the running game's copy
    say.textContent = !kept
      ? `“${file.name}” was not stored: the browser's storage refused it, and slot ${n} is as it was.`
      : live ? `“${file.name}” is now slot ${n}: press ${n} on the design screen to load it.`
        : `“${file.name}” is now slot ${n}: play again and press ${n} on the design screen to load it.`;
  }

  fileInput.addEventListener('change', async () => {
    const file = fileInput.files && fileInput.files[0];
    if (!file)
      return;
    const n = slot();
    const why = await problem(file);
    if (why) {
      say.textContent = `“${file.name}” cannot be a design, as ${why}; slot ${n} keeps what it had.`;
      return;
    }
    const bytes = await readBytes(file.slice(0, slotBytes));
    let held = null;
    try {
      held = await storage().read(storage().slotFile(n));
    } catch (e) {
      // Nothing readable there: nothing to lose.
    }
    if (!held) {
      await store(n, file, bytes);
      return;
    }
    pending = { n, file, bytes };
    say.textContent = `Slot ${n} holds a design: replace it with “${file.name}”?`;
    ask.hidden = false;
    pick('designsKeep').focus();
  });
  pick('designsReplace').addEventListener('click', () => pending &&
    store(pending.n, pending.file, pending.bytes));
  pick('designsKeep').addEventListener('click', () => {
    if (pending)
      say.textContent = `Slot ${pending.n} keeps its design.`;
    pending = null;
    ask.hidden = true;
  });
})();

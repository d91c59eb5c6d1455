// The web build played in headless Chromium: its frames equal the headless
// game's golden frames (at fractional pixel ratios too), a whole game from the
// grid size to Escape and its exit status, saves kept across reloads (and
// refused saves leaving the old slot), nothing on the game's error stream, and
// a page that answers its own scripts in every loop of the game.
// Environment: DRAYVANE_SITE (the built site folder), DRAYVANE_REPLAY (the
// headless replay driver, for the battle's message lines; window_probe beside
// it fits frames to other screen sizes), DRAYVANE_GOLDEN, DRAYVANE_SCRATCH.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import {
  battleOutcomes, cssViewport, differing, frames, key, launch, place, placeEquip, placeStructure, press, readPng,
  scratchFolder, serve, shot, stillPicture, storageHolds, waitForPicture,
} from './support.mjs';

const site = process.env.DRAYVANE_SITE;
const replay = process.env.DRAYVANE_REPLAY;
const goldenDir = process.env.DRAYVANE_GOLDEN;
const golden = (name) => ({ [name]: readPng(path.join(goldenDir, `${name}.png`)) });

let server;
let chromium;
let work;
let scratch;

before(async () => {
  assert.ok(site && replay && goldenDir, 'DRAYVANE_SITE, DRAYVANE_REPLAY and DRAYVANE_GOLDEN');
  scratch = scratchFolder('browser');
  work = path.join(scratch, 'work');
  fs.mkdirSync(work, { recursive: true });
  server = await serve(site);
  chromium = await launch(scratch);
});

after(async () => {
  await chromium?.close();
  server?.stop();
  if (work)
    fs.rmSync(work, { recursive: true, force: true });
});

// A new page whose script errors and error lines (the game's error stream,
// an abort's text) are collected: a test expects none.
async function newPage(options = {}) {
  const page = await (options.browser || chromium.browser).newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  page.on('console', (message) => message.type() === 'error' && errors.push(message.text()));
  if (options.viewport)
    await page.setViewport(options.viewport);
  if (options.cssViewport)
    await cssViewport(page, options.cssViewport.width, options.cssViewport.height);
  if (options.beforeLoad)
    await page.evaluateOnNewDocument(options.beforeLoad);
  await page.goto(server.url, { waitUntil: 'domcontentloaded' });
  return { page, errors };
}

async function openGame(options = {}) {
  const { page, errors } = await newPage(options);
  await page.mouse.move(300, 200);
  await waitForPicture(page, golden('setup_columns_tens'));
  return { page, errors };
}

async function typeGridSize(page) {
  for (const digit of ['1', '2', '1', '0'])
    await key(page, digit);
  await waitForPicture(page, golden('design_screen_12x10'));
}

// Longest time for the page to run a script of its own, over a few tries.
async function slowestAnswerMs(page, tries) {
  let slowest = 0;
  for (let i = 0; i < tries; ++i) {
    const start = performance.now();
    await page.evaluate(() => document.title.length);
    slowest = Math.max(slowest, performance.now() - start);
  }
  return slowest;
}

// The game's exit status once it has ended ('abort' for an abort).
async function exitStatus(page) {
  await page.waitForFunction(() => document.getElementById('message').dataset.ended !== undefined,
    { timeout: 30000 });
  return page.$eval('#message', (message) => message.dataset.ended);
}

async function pageSays(page, sentence) {
  await page.waitForFunction((text) => {
    const message = document.getElementById('message');
    return !message.hidden && message.textContent.includes(text);
  }, { timeout: 30000 }, sentence);
}

test('the first prompt and the design screen equal the headless frames, keypad digits are no digits, ' +
  'a refused persistent storage changes nothing', async () => {
    // The browser refuses to keep the storage for good: the game plays on.
    const { page, errors } = await openGame({
      beforeLoad: () => {
        window.persistAsked = 0;
        navigator.storage.persist = () => {
          window.persistAsked += 1;
          return Promise.reject(new DOMException('Not now.', 'NotAllowedError'));
        };
      },
    });
    assert.equal(await page.title(), 'Drayvane 31');
    assert.equal(await page.evaluate(() => window.persistAsked), 1, 'persistent storage asked for');
    // The keypad's digits type nothing into the grid size.
    await key(page, 'Numpad1');
    await key(page, 'Numpad2');
    await frames(page, 10);
    await waitForPicture(page, golden('setup_columns_tens'));
    await typeGridSize(page);
    // The browser's own reactions to the game's keys and button 2 are held back.
    const kept = await page.evaluate(() => {
      const keys = [' ', 'Enter', 'ArrowDown', 'Tab'].map((k) => {
        const event = new KeyboardEvent('keydown', { key: k, bubbles: true, cancelable: true });
        window.dispatchEvent(event);
        return event.defaultPrevented;
      });
      const menu = new MouseEvent('contextmenu', { bubbles: true, cancelable: true, button: 2 });
      document.getElementById('canvas').dispatchEvent(menu);
      return [...keys, menu.defaultPrevented, document.activeElement.id];
    });
    assert.deepEqual(kept, [true, true, true, true, true, 'canvas']);
    // The licence is a link of the page, outside the game's frame, to the
    // licence beside it.
    const licence = await page.$eval('#licence', (link) =>
      fetch(link.href).then((answer) => (answer.ok ? answer.text() : `HTTP ${answer.status}`)));
    assert.match(licence, /^MIT License/, 'the page\'s licence link');
    assert.deepEqual(errors, []);
    await page.close();
  });

// Where the frame lies on a screen of that many pixels, as the game fits it:
// whole multiples while two or more fit, else as large as its shape allows.
function frameFit(screenW, screenH) {
  const whole = Math.min(Math.floor(screenW / 1024), Math.floor(screenH / 768));
  let w, h;
  if (whole >= 2 || (whole === 1 && (screenW === 1024 || screenH === 768))) {
    [w, h] = [whole * 1024, whole * 768];
  } else if (screenW * 768 <= screenH * 1024) {
    [w, h] = [screenW, Math.floor(screenW * 768 / 1024)];
  } else {
    [w, h] = [Math.floor(screenH * 1024 / 768), screenH];
  }
  return { x: Math.floor((screenW - w) / 2), y: Math.floor((screenH - h) / 2), w, h };
}

// Window sizes in CSS pixels at device pixel ratios: a whole ratio as the
// browser's developer tools emulate it, the fractional ones of a desktop's
// scaling or a zoom at odd sizes, and one without devicePixelContentBoxSize,
// as in WebKit.
const ratioCases = [
  { name: 'ratio 2 emulated at 1124 x 818', width: 1124, height: 818, ratio: 2, emulated: true },
  { name: 'ratio 1.25 at 1001 x 767', width: 1001, height: 767, ratio: 1.25 },
  { name: 'ratio 1.5 at 1283 x 853', width: 1283, height: 853, ratio: 1.5 },
  // A browser zoomed to 110 %, where SDL's own canvas size falls a row short.
  { name: 'ratio 1.1 at 1001 x 767', width: 1001, height: 767, ratio: 1.1 },
  { name: 'ratio 1.1 at 1001 x 767 without devicePixelContentBoxSize', width: 1001, height: 767,
    ratio: 1.1, withoutDevicePixelBox: true },
];

// The first prompt, the design screen and a palette opened by a click, each
// equal to the frame fitted to the page's screen pixels.
async function showsEvenPixels(c, { page, errors }) {
  // The screen's own pixels, as a screenshot has them; the frame fitted to
  // them by the game's scaler (window_probe's), black around it.
  const screen = await shot(page);
  const fit = frameFit(screen.width, screen.height);
  const probe = path.join(path.dirname(replay), 'window_probe');
  const shown = (name) => {
    const out = path.join(work, `${name}-${screen.width}x${screen.height}.png`);
    const run = spawnSync(probe, ['scale', path.join(goldenDir, `${name}.png`),
      String(screen.width), String(screen.height), out], { encoding: 'utf8' });
    assert.equal(run.status, 0, `window_probe scale: ${run.stderr}`);
    return { [`${name} at ${screen.width}x${screen.height}`]: readPng(out) };
  };
  // Frame pixels to CSS pixels: the middle of the screen pixels drawn for it.
  const at = ([x, y]) => [(fit.x + (x + 0.5) * fit.w / 1024) / c.ratio,
    (fit.y + (y + 0.5) * fit.h / 768) / c.ratio];
  await page.mouse.move(...at([300, 200]));
  await waitForPicture(page, shown('setup_columns_tens'));
  for (const digit of ['1', '2', '1', '0'])
    await key(page, digit);
  await waitForPicture(page, shown('design_screen_12x10'));
  await press(page, at(place.structureButton));
  await waitForPicture(page, shown('palette_structure'));
  assert.deepEqual(errors, []);
  await page.close();
}

for (const c of ratioCases)
  test(`the frame fills the window in even pixels between black bars, clicks land where drawn: ${c.name}`,
    async () => {
      const own = c.emulated ? null : await launch(scratch, c.ratio);
      try {
        await showsEvenPixels(c, await newPage({
          browser: own?.browser,
          viewport: c.emulated ? { width: c.width, height: c.height, deviceScaleFactor: c.ratio }
            : undefined,
          cssViewport: c.emulated ? undefined : { width: c.width, height: c.height },
          beforeLoad: c.withoutDevicePixelBox
            ? () => delete ResizeObserverEntry.prototype.devicePixelContentBoxSize : undefined,
        }));
      } finally {
        await own?.close();
      }
    });


test('a whole game: both ships, a save, a battle, a reload that loads the save, Escape', async () => {
  const outcomes = battleOutcomes(replay, path.join(path.dirname(replay), 'IronholdArt'), work);
  const { page, errors } = await openGame();
  await typeGridSize(page);

  // The player's ship, through both palettes, as in the real-window smoke test.
  await press(page, place.structureButton);
  await waitForPicture(page, golden('palette_structure'));
  // The page runs its own scripts while button 1 is held on a palette.
  await page.mouse.move(...place.structurePicture(96));
  await page.mouse.down();
  const whileHeld = await slowestAnswerMs(page, 20);
  await page.mouse.up();
  await frames(page, 6);
  await press(page, place.cell(1, 1));
  await placeStructure(page, 24, 2, 1);
  await placeStructure(page, 47, 1, 2);
  await placeStructure(page, 2, 2, 2);
  await placeStructure(page, 37, 3, 1);
  await placeStructure(page, 99, 3, 2);
  await press(page, place.equipButton);
  await waitForPicture(page, golden('palette_equip'));
  await press(page, place.equipPicture(13));
  await press(page, place.cell(1, 1));
  await placeEquip(page, 55, 3, 2);
  // A row of armour 5 from one choice: Space keeps the item carried.
  await key(page, 'Space');
  await press(page, place.structureButton);
  await press(page, place.structurePicture(5));
  await press(page, place.cell(1, 3));
  await press(page, place.cell(2, 3));
  await press(page, place.cell(3, 3));
  await key(page, 'Space');

  // The enemy's ship, in the main grid after an exchange.
  await press(page, place.swapButton);
  await placeStructure(page, 90, 0, 0);
  await placeStructure(page, 16, 1, 0);
  await placeStructure(page, 50, 2, 0);
  await placeEquip(page, 3, 0, 0);
  await press(page, place.swapButton);
  await page.mouse.move(...place.cell(1, 1));
  await waitForPicture(page, golden('design_both_ships'));

  // Save into slot 1, then the battle to its end, the page answering throughout.
  await key(page, 'q');
  await storageHolds(page, '/game/IronholdArt/saved1.sdx');
  await page.mouse.move(...place.endButton);
  await frames(page, 3);
  await page.mouse.down();
  await frames(page, 3);
  await page.mouse.up();
  let duringBattle = 0;
  let result = null;
  const until = Date.now() + 120000;
  while (!result && Date.now() < until) {
    duringBattle = Math.max(duringBattle, await slowestAnswerMs(page, 5));
    const now = await shot(page);
    for (const [outcome, picture] of Object.entries(outcomes))
      if (differing(now, picture, 'message').count === 0)
        result = outcome;
  }
  assert.ok(result, 'the message line said neither won nor lost within two minutes');
  assert.deepEqual(errors, []);
  await page.close();

  // A new visit finds the saved design: key 1 loads it.
  const again = await openGame();
  await typeGridSize(again.page);
  await key(again.page, '1');
  await again.page.mouse.move(...place.cell(1, 1));
  await waitForPicture(again.page, golden('design_both_ships'), 'all-but-message');

  // Escape ends the game cleanly, and the page says so and offers another.
  await key(again.page, 'Escape');
  assert.equal(await exitStatus(again.page), '0', 'the exit status of the game after Escape');
  await pageSays(again.page, 'The game has ended.');
  assert.equal(await again.page.$eval('#again', (button) => button.hidden), false);
  assert.deepEqual(again.errors, []);
  await again.page.close();

  console.log(`page answered within ${whileHeld.toFixed(1)} ms with button 1 held on a palette, ` +
    `${duringBattle.toFixed(1)} ms during the battle (${result})`);
  assert.ok(whileHeld < 1000, `the page took ${whileHeld} ms to answer with button 1 held`);
  assert.ok(duringBattle < 1000, `the page took ${duringBattle} ms to answer during the battle`);
});

test('a save the browser\'s storage refuses leaves the saved design as it was', async () => {
  // A one-gun design in slot 2.
  // Every write asks for strict durability: stored means on the disk.
  const first = await openGame({
    beforeLoad: () => {
      window.writeDurability = [];
      const transaction = IDBDatabase.prototype.transaction;
      IDBDatabase.prototype.transaction = function (stores, mode, options) {
        if (mode === 'readwrite')
          window.writeDurability.push(options?.durability);
        return transaction.apply(this, arguments);
      };
    },
  });
  await typeGridSize(first.page);
  await placeStructure(first.page, 96, 1, 1);
  await first.page.mouse.move(...place.cell(4, 4));
  const designed = await stillPicture(first.page);
  await key(first.page, 'w');
  await storageHolds(first.page, '/game/IronholdArt/saved2.sdx');
  assert.deepEqual(await first.page.evaluate(() => window.writeDurability), ['strict']);
  await first.page.close();

  // The storage now refuses every write: an empty design saved over slot 2
  // fails, and slot 2 still loads the gun, now and after a reload.
  const refusing = await openGame({
    beforeLoad: () => {
      window.refusedWrites = 0;
      IDBObjectStore.prototype.put = function () {
        window.refusedWrites += 1;
        throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
      };
    },
  });
  await typeGridSize(refusing.page);
  await key(refusing.page, 'w');
  // The save reached the storage and was refused there, once.
  await refusing.page.waitForFunction(() => window.refusedWrites > 0, { timeout: 30000 })
    .catch(() => assert.fail('the save of slot 2 never reached the browser\'s storage'));
  await key(refusing.page, '2');
  await refusing.page.mouse.move(...place.cell(4, 4));
  await waitForPicture(refusing.page, { designed }, 'all-but-message');
  assert.equal(await refusing.page.evaluate(() => window.refusedWrites), 1, 'refused writes');
  await refusing.page.close();

  const later = await openGame();
  await typeGridSize(later.page);
  await key(later.page, '2');
  await later.page.mouse.move(...place.cell(4, 4));
  await waitForPicture(later.page, { designed }, 'all-but-message');
  assert.deepEqual([...first.errors, ...refusing.errors, ...later.errors], []);
  await later.page.close();
});

test('an unchanged screen is neither uploaded nor drawn again while the game runs on', async () => {
  const { page, errors } = await openGame({
    beforeLoad: () => {
      // Every picture handed to WebGL and every draw, whichever context.
      window.glCalls = { uploads: 0, draws: 0 };
      for (const context of [window.WebGLRenderingContext, window.WebGL2RenderingContext]) {
        if (!context)
          continue;
        for (const [name, kind] of [['texImage2D', 'uploads'], ['texSubImage2D', 'uploads'],
          ['drawArrays', 'draws'], ['drawElements', 'draws']]) {
          const call = context.prototype[name];
          context.prototype[name] = function () {
            window.glCalls[kind] += 1;
            return call.apply(this, arguments);
          };
        }
      }
    },
  });
  await typeGridSize(page);
  await page.mouse.move(...place.cell(4, 4));
  await stillPicture(page);
  // The game's own frames, counted as it hands each one over.
  const counts = () => page.evaluate(() => ({ ...window.glCalls, frames: window.gameFrames }));
  await page.evaluate(() => {
    window.gameFrames = 0;
    const turns = Module.drayvaneTurns;
    const note = turns.noteFrameWork;
    turns.noteFrameWork = function (ms) {
      window.gameFrames += 1;
      return note.call(this, ms);
    };
  });
  const before = await counts();
  await frames(page, 40);
  const idle = await counts();
  assert.ok(idle.frames - before.frames >= 20, `the game ran ${idle.frames - before.frames} frames`);
  assert.deepEqual([idle.uploads - before.uploads, idle.draws - before.draws], [0, 0],
    'uploads and draws of an unchanged screen');

  // A changed screen (a gun placed) is uploaded and drawn at once.
  await placeStructure(page, 96, 1, 1);
  await page.waitForFunction((seen) => window.glCalls.uploads > seen.uploads &&
    window.glCalls.draws > seen.draws, { timeout: 30000 }, idle)
    .catch(() => assert.fail('a changed screen was never uploaded and drawn'));
  assert.deepEqual(errors, []);
  await page.close();
});

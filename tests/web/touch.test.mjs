// The web build by touch alone in headless Chromium, as a tablet and as a
// phone held wide and upright, each in a browser whose screen has the
// device's pixel ratio: the grid size typed on the key caps, the screen then
// equal to the headless golden of the caps beside the design screen, caps of
// at least 48 CSS pixels, a tap on a button of the frame acting, Escape
// ending the game only when held, and a page that neither scrolls nor zooms;
// then a whole game by taps: both ships from both palettes, a save on the Q
// cap, a reload where the 1 cap loads it, a battle and the held Escape.
// Environment: as browser.test.mjs.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { after, before, test } from 'node:test';
import fs from 'node:fs';
import {
  PNG, battleOutcomes, launch, place, readPng, scratchFolder, serve, shot,
} from './support.mjs';

const site = process.env.DRAYVANE_SITE;
const replay = process.env.DRAYVANE_REPLAY;
const goldenDir = process.env.DRAYVANE_GOLDEN;

let server;
let scratch;
let work;

before(async () => {
  assert.ok(site && replay && goldenDir, 'DRAYVANE_SITE, DRAYVANE_REPLAY and DRAYVANE_GOLDEN');
  scratch = scratchFolder('touch');
  work = path.join(scratch, 'work');
  fs.mkdirSync(work, { recursive: true });
  server = await serve(site);
});

after(() => {
  server?.stop();
  if (work)
    fs.rmSync(work, { recursive: true, force: true });
});

// A page of a browser whose screen has the device's pixel ratio (an emulated
// ratio stretches the page's whole pixels at a fractional one), sized in CSS
// pixels and touched, with no mouse.
async function touchDevicePage(browser, device) {
  const page = await browser.newPage();
  const session = await page.createCDPSession();
  await session.send('Emulation.setDeviceMetricsOverride', { width: device.width,
    height: device.height, deviceScaleFactor: 0, mobile: true });
  await session.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  await session.send('Emulation.setUserAgentOverride',
    { userAgent: 'Mozilla/5.0 (Linux; Android 13; touch) Mobile' });
  return page;
}

// Where the headless game lays out the frame and the caps on a screen.
function layOut(width, height, ratio) {
  const layout = { frame: null, caps: new Map() };
  for (const line of execFileSync(replay, ['--key-caps', width, height, ratio].map(String))
    .toString().trim().split('\n')) {
    const [kind, ...numbers] = line.split(' ');
    const n = numbers.map(Number);
    if (kind === 'frame')
      layout.frame = { x: n[0], y: n[1], w: n[2], h: n[3] };
    else
      layout.caps.set(n[0], { x: n[1], y: n[2], w: n[3], h: n[4] });
  }
  return layout;
}

// Whether a screen pixel counts: all, all but a rectangle, or that alone.
function inRegion(region, x, y) {
  if (!region)
    return true;
  const r = region.rect;
  const inside = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
  return region.only ? inside : !inside;
}

function differingIn(a, b, region) {
  let count = 0;
  let first = null;
  for (let y = 0; y < b.height; ++y)
    for (let x = 0; x < b.width; ++x) {
      const i = (y * a.width + x) * 4;
      const j = (y * b.width + x) * 4;
      if (inRegion(region, x, y) && (a.data[i] !== b.data[j] || a.data[i + 1] !== b.data[j + 1] ||
          a.data[i + 2] !== b.data[j + 2]) && count++ === 0)
        first = `(${x},${y})`;
    }
  return { count, first };
}

// Polls until the screen's top-left pixels equal one of the pictures (in the
// region given); returns that picture's name. A long wait looks less often:
// each look costs the page a picture of every screen pixel.
async function screenEquals(page, expected, region = null, limitMs = 30000, everyMs = 100) {
  const pictures = expected.width ? { golden: expected } : expected;
  const until = Date.now() + limitMs;
  for (;;) {
    const now = await shot(page);
    const reports = [];
    for (const [name, picture] of Object.entries(pictures)) {
      const d = now.width < picture.width || now.height < picture.height
        ? { count: Infinity, first: `a screen of ${now.width}x${now.height}` }
        : differingIn(now, picture, region);
      if (d.count === 0)
        return name;
      reports.push(`${name}: ${d.count} pixels differ, first at ${d.first}`);
    }
    if (Date.now() > until)
      assert.fail(`the screen never showed ${Object.keys(pictures).join(' or ')}: ${reports.join('; ')}`);
    await new Promise((resolve) => setTimeout(resolve, everyMs));
  }
}

const devices = [
  { name: 'tablet_2048x1536', width: 1024, height: 768, ratio: 2, pixels: [2048, 1536] },
  { name: 'phone_2402x1082', width: 915, height: 412, ratio: 2.625, pixels: [2402, 1082] },
  { name: 'phone_upright_1082x2402', width: 412, height: 915, ratio: 2.625, pixels: [1082, 2402] },
];

for (const device of devices) {
  test(`the game set up by touch alone on a ${device.name}`, async () => {
    const chromium = await launch(scratch, device.ratio);
    const page = await touchDevicePage(chromium.browser, device);
    try {
      await page.goto(server.url, { waitUntil: 'domcontentloaded' });
      await page.waitForFunction(() => document.getElementById('message').hidden);
      const canvas = await page.evaluate(() => {
        const c = document.getElementById('canvas');
        return { width: c.width, height: c.height };
      });
      const golden = readPng(path.join(goldenDir, `touch_caps_${device.name}.png`));
      assert.deepEqual(canvas, { width: golden.width, height: golden.height }, 'canvas size');
      const layout = layOut(canvas.width, canvas.height, device.ratio);
      for (const cap of layout.caps.values())
        assert.ok(Math.min(cap.w, cap.h) / device.ratio >= 48, 'a cap under 48 CSS pixels');
      const tap = async (x, y) => {
        await page.touchscreen.tap(x / device.ratio, y / device.ratio);
        await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() =>
          requestAnimationFrame(resolve))));
      };
      const tapCap = (code) => {
        const c = layout.caps.get(code);
        return tap(c.x + c.w / 2, c.y + c.h / 2);
      };
      for (const digit of '1210')
        await tapCap(digit.charCodeAt(0));
      // The grid-lines button of the frame, tapped: the lattice goes.
      const f = layout.frame;
      const onFrame = (x, y) => [f.x + ((x + 0.5) * f.w) / 1024, f.y + ((y + 0.5) * f.h) / 768];
      const [lx, ly] = onFrame(5, 30).map(Math.floor);
      // Light or dark: on a phone the browser blends the line a little (below).
      const latticeIs = async (shown, what) => {
        const until = Date.now() + 30000;
        for (;;) {
          const s = await shot(page);
          const i = (ly * s.width + lx) * 4;
          const [r, g, b] = s.data.subarray(i, i + 3);
          if (shown ? Math.min(r, g, b) >= 128 : Math.max(r, g, b) <= 32)
            return;
          assert.ok(Date.now() < until, what);
          await new Promise((resolve) => setTimeout(resolve, 100));
        }
      };
      await latticeIs(true, 'no design screen with its lattice after the grid size');
      await screenEquals(page, golden);
      await tap(...onFrame(190, 750));
      await latticeIs(false, 'the tap on the grid-lines button did not act');
      // Escape ends the game only when its cap is held half a second.
      const esc = layout.caps.get(27);
      const [ex, ey] = [(esc.x + esc.w / 2) / device.ratio, (esc.y + esc.h / 2) / device.ratio];
      await tapCap(27);
      await page.evaluate(() => new Promise((resolve) => {
        let n = 0;
        const next = () => (++n >= 30 ? resolve() : requestAnimationFrame(next));
        requestAnimationFrame(next);
      }));
      assert.ok(await page.evaluate(() => document.getElementById('message').hidden),
        'a short tap on Escape ended the game');
      const held = await page.touchscreen.touchStart(ex, ey);
      // The hold is the input itself.
      await new Promise((resolve) => setTimeout(resolve, 800));
      await held.end();
      await page.waitForFunction(() => !document.getElementById('message').hidden &&
        document.getElementById('text').textContent === 'The game has ended.');
      const still = await page.evaluate(() => ({ x: scrollX, y: scrollY,
        scale: visualViewport.scale, left: visualViewport.offsetLeft, top: visualViewport.offsetTop }));
      assert.deepEqual(still, { x: 0, y: 0, scale: 1, left: 0, top: 0 }, 'the page moved');
    } finally {
      await chromium.close();
    }
  });
}

// The screen a touch device shows for a frame picture: the frame scaled into
// its place beside the caps, as the headless game composes it.
function capsScreen(device, framePicture, name) {
  const file = path.join(work, `${name}-${device.name}.png`);
  fs.writeFileSync(path.join(work, `${name}.png`), PNG.sync.write(framePicture));
  execFileSync(replay, ['--key-caps', device.pixels[0], device.pixels[1], device.ratio,
    path.join(work, `${name}.png`), file].map(String));
  return readPng(file);
}

// A touch device's page driven by taps: on the caps, and on the frame at
// frame pixels (the middle of the screen pixels drawn for them).
function fingers(page, device, layout) {
  const f = layout.frame;
  const settle = () => page.evaluate(() => new Promise((resolve) => {
    let n = 0;
    const next = () => (++n >= 4 ? resolve() : requestAnimationFrame(next));
    requestAnimationFrame(next);
  }));
  const tapAt = async (x, y) => {
    await page.touchscreen.tap(x / device.ratio, y / device.ratio);
    await settle();
  };
  const capMiddle = (code) => {
    const c = layout.caps.get(code);
    return [c.x + c.w / 2, c.y + c.h / 2];
  };
  return {
    cap: (code) => tapAt(...capMiddle(typeof code === 'string' ? code.charCodeAt(0) : code)),
    frame: ([x, y]) => tapAt(f.x + ((x + 0.5) * f.w) / 1024, f.y + ((y + 0.5) * f.h) / 768),
    hold: async (code, ms) => {
      const [x, y] = capMiddle(code);
      const held = await page.touchscreen.touchStart(x / device.ratio, y / device.ratio);
      await new Promise((resolve) => setTimeout(resolve, ms)); // the hold is the input itself
      await held.end();
    },
    // The frame's message line on the screen, a few pixels wider for the scaler's blend.
    messageLine: {
      x: Math.floor(f.x + (590 * f.w) / 1024) - 3, y: Math.floor(f.y + (729 * f.h) / 768) - 3,
      w: Math.ceil((434 * f.w) / 1024) + 6, h: Math.ceil((18 * f.h) / 768) + 6,
    },
  };
}

for (const device of devices) {
  test(`a whole game by touch on a ${device.name}: both palettes, the Q cap saves, a reload, ` +
    'the 1 cap loads, a battle, Escape held', async () => {
    const frameGolden = (name) => readPng(path.join(goldenDir, `${name}.png`));
    const outcomes = battleOutcomes(replay, path.join(path.dirname(replay), 'IronholdArt'),
      fs.mkdtempSync(path.join(work, 'battle-')));
    const screens = {
      bothShips: capsScreen(device, frameGolden('design_both_ships'), 'design_both_ships'),
      lost: capsScreen(device, outcomes.lost, 'lost'),
      won: capsScreen(device, outcomes.won, 'won'),
    };
    const layout = layOut(...device.pixels, device.ratio);
    const chromium = await launch(scratch, device.ratio);
    try {
      const open = async () => {
        const page = await touchDevicePage(chromium.browser, device);
        const errors = [];
        page.on('pageerror', (error) => errors.push(String(error)));
        page.on('console', (message) => message.type() === 'error' && errors.push(message.text()));
        await page.goto(server.url, { waitUntil: 'domcontentloaded' });
        await page.waitForFunction(() => document.getElementById('message').hidden);
        const touch = fingers(page, device, layout);
        for (const digit of '1210')
          await touch.cap(digit);
        await screenEquals(page, readPng(path.join(goldenDir, `touch_caps_${device.name}.png`)));
        return { page, errors, touch };
      };
      const { page, errors, touch } = await open();
      const placeFrom = async (button, picture, cell) => {
        await touch.frame(button);
        await touch.frame(picture);
        await touch.frame(cell);
      };
      const structure = (n, c, r) => placeFrom(place.structureButton, place.structurePicture(n), place.cell(c, r));
      const equip = (n, c, r) => placeFrom(place.equipButton, place.equipPicture(n), place.cell(c, r));
      // The player's ship as in the browser's whole game, every item carried by taps.
      await structure(96, 1, 1);
      await structure(24, 2, 1);
      await structure(47, 1, 2);
      await structure(2, 2, 2);
      await structure(37, 3, 1);
      await structure(99, 3, 2);
      await equip(13, 1, 1);
      await equip(55, 3, 2);
      // A row of armour 5 from one choice: the Space cap keeps the item carried.
      await touch.cap(32);
      await structure(5, 1, 3);
      await touch.frame(place.cell(2, 3));
      await touch.frame(place.cell(3, 3));
      await touch.cap(32);
      await touch.frame(place.swapButton);
      await structure(90, 0, 0);
      await structure(16, 1, 0);
      await structure(50, 2, 0);
      await equip(3, 0, 0);
      await touch.frame(place.swapButton);
      // A tap with nothing carried leaves the finger's place over the first gun.
      await touch.frame(place.cell(1, 1));
      await screenEquals(page, screens.bothShips, { rect: touch.messageLine });
      await touch.cap('Q');
      await page.waitForFunction(() => new Promise((resolve) => {
        const request = indexedDB.open('drayvane31');
        request.onsuccess = () => {
          const get = request.result.transaction('files').objectStore('files')
            .get('/game/IronholdArt/saved1.sdx');
          get.onsuccess = () => resolve(get.result !== undefined);
          get.onerror = () => resolve(false);
        };
        request.onerror = () => resolve(false);
      }), { timeout: 30000, polling: 200 });
      assert.deepEqual(errors, []);
      await page.close();

      // A new visit: the 1 cap loads the saved design.
      const again = await open();
      await again.touch.cap('1');
      await again.touch.frame(place.cell(1, 1));
      await screenEquals(again.page, screens.bothShips, { rect: again.touch.messageLine });
      // The battle to its end, then Escape held ends the game cleanly.
      await again.touch.frame(place.endButton);
      const result = await screenEquals(again.page, { lost: screens.lost, won: screens.won },
        { rect: again.touch.messageLine, only: true }, 240000, 1000);
      await again.touch.hold(27, 800);
      await again.page.waitForFunction(() => document.getElementById('message').dataset.ended !== undefined,
        { timeout: 30000 });
      assert.equal(await again.page.$eval('#message', (m) => m.dataset.ended), '0', 'the exit status');
      assert.deepEqual(again.errors, []);
      console.log(`${device.name}: the battle was ${result}`);
    } finally {
      await chromium.close();
    }
  });
}

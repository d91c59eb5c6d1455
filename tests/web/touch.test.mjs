// The web build by touch alone in headless Chromium, as a tablet and as a
// phone held wide and upright: the grid size typed on the key caps, the
// screen then equal to the headless golden of the caps beside the design
// screen, caps of at least 48 CSS pixels, a tap on a button of the frame
// acting, Escape ending the game only when held, and a page that neither
// scrolls nor zooms.
// Environment: as browser.test.mjs.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { PNG, differing, launch, readPng, scratchFolder, serve, shot } from './support.mjs';

const site = process.env.DRAYVANE_SITE;
const replay = process.env.DRAYVANE_REPLAY;
const goldenDir = process.env.DRAYVANE_GOLDEN;

let server;
let scratch;

before(async () => {
  assert.ok(site && replay && goldenDir, 'DRAYVANE_SITE, DRAYVANE_REPLAY and DRAYVANE_GOLDEN');
  scratch = scratchFolder('touch');
  server = await serve(site);
});

after(() => server?.stop());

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

// The top-left width x height pixels of a picture.
function crop(picture, width, height) {
  const out = new PNG({ width, height });
  for (let y = 0; y < height; ++y)
    picture.data.copy(out.data, y * width * 4, y * picture.width * 4, (y * picture.width + width) * 4);
  return out;
}

async function screenEquals(page, expected, width, height, limitMs = 30000) {
  const until = Date.now() + limitMs;
  for (;;) {
    const d = differing(crop(await shot(page), width, height), expected);
    if (d.count === 0)
      return;
    if (Date.now() > until)
      assert.fail(`the screen differs from the golden in ${d.count} pixels, first at ${d.first}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

const devices = [
  { name: 'tablet_2048x1536', width: 1024, height: 768, ratio: 2 },
  { name: 'phone_2402x1082', width: 915, height: 412, ratio: 2.625 },
  { name: 'phone_upright_1082x2402', width: 412, height: 915, ratio: 2.625 },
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
      await screenEquals(page, golden, canvas.width, canvas.height);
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

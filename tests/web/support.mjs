// What the browser tests share: a local server for the built site, the
// system's Chromium, the canvas as a picture and its comparison with the
// golden frames, and the game driven by the pointer and the keyboard.
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';

// The npm packages come from the folder scripts/web_test_packages.sh fills
// (build/web-test-node unless DRAYVANE_TEST_PACKAGES says otherwise).
const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const packages = process.env.DRAYVANE_TEST_PACKAGES || path.join(root, 'build/web-test-node');
if (!fs.existsSync(path.join(packages, 'node_modules/.package-lock.json')))
  throw new Error(`no npm packages in ${packages}: run scripts/web_test_packages.sh ` +
    '(scripts/deps.sh test runs it)');
const required = createRequire(path.join(packages, 'package.json'));
// PNG: for tests that build pictures of their own.
export const { PNG } = required('pngjs');
const puppeteer = required('puppeteer-core');

export const chromium = process.env.DRAYVANE_CHROMIUM || '/usr/bin/chromium';

// The folder for what a run leaves (the browser's profile, the pictures of a
// failure): DRAYVANE_SCRATCH, in the build folder, else one made for the run.
export function scratchFolder(name) {
  const base = process.env.DRAYVANE_SCRATCH;
  if (!base)
    return fs.mkdtempSync(path.join(root, 'build', `${name}-`));
  const folder = path.join(base, name);
  fs.mkdirSync(folder, { recursive: true });
  return folder;
}
let failurePictures = null; // where waitForPicture leaves its last picture

// The site folder served over HTTP on 127.0.0.1 (a file:// page cannot load
// its module); resolves with the address and a way to stop.
export async function serve(site) {
  const server = spawn('/usr/bin/python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1',
    '--directory', site], { stdio: ['ignore', 'pipe', 'pipe'] });
  const port = await new Promise((resolve, reject) => {
    let seen = '';
    const timer = setTimeout(() => reject(new Error('the web server did not start')), 30000);
    server.stdout.on('data', (chunk) => {
      seen += chunk;
      const found = /port (\d+)/.exec(seen);
      if (found) {
        clearTimeout(timer);
        resolve(Number(found[1]));
      }
    });
    server.on('exit', () => reject(new Error('the web server ended: ' + seen)));
  });
  server.stderr.resume(); // its request log
  return { url: `http://127.0.0.1:${port}/`, stop: () => server.kill() };
}

// Headless Chromium with WebGL drawn in software, a 1024 x 768 page at one
// pixel per CSS pixel, and a profile of its own (where the saves are kept) in
// the scratch folder, removed on close and when the launch fails. With a
// device scale factor, a browser whose screen really has that many pixels per
// CSS pixel (an emulated ratio leaves some of the page's measures in CSS
// pixels); its pages are sized with cssViewport. Given a profile folder, the
// browser opens that one (as a browser restarted) and leaves it on close.
export async function launch(scratch, deviceScaleFactor = 0, keptProfile = null) {
  failurePictures = scratch;
  const profile = keptProfile || fs.mkdtempSync(path.join(scratch, 'chromium-profile-'));
  const remove = () => keptProfile || fs.rmSync(profile, { recursive: true, force: true });
  let browser;
  try {
    browser = await puppeteer.launch({
      executablePath: chromium,
      headless: true,
      userDataDir: profile,
      args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
        '--window-size=1024,768',
        ...(deviceScaleFactor ? [`--force-device-scale-factor=${deviceScaleFactor}`] : [])],
      defaultViewport: deviceScaleFactor ? null : { width: 1024, height: 768, deviceScaleFactor: 1 },
    });
  } catch (error) {
    remove();
    throw error;
  }
  return {
    browser,
    close: async () => {
      await browser.close();
      remove();
    },
  };
}

// A page's size in CSS pixels at the browser's own device scale factor.
export async function cssViewport(page, width, height) {
  const session = await page.createCDPSession();
  await session.send('Emulation.setDeviceMetricsOverride',
    { width, height, deviceScaleFactor: 0, mobile: false });
}

export function readPng(file) {
  return PNG.sync.read(fs.readFileSync(file));
}

// The page as the player sees it, at one pixel per frame pixel.
export async function shot(page) {
  return PNG.sync.read(Buffer.from(await page.screenshot({ type: 'png' })));
}

// Parts of the screen compared: the whole, or all but the design screen's
// message line (whose text depends on a battle), or that line alone.
const messageLine = { x: 590, y: 729, w: 434, h: 18 };
function inPart(part, x, y) {
  const m = messageLine;
  const inLine = x >= m.x && x < m.x + m.w && y >= m.y && y < m.y + m.h;
  return part === 'whole' || (part === 'message' ? inLine : !inLine);
}

// The pixels that differ (colour only; the page is opaque), and the first one.
export function differing(a, b, part = 'whole') {
  if (a.width !== b.width || a.height !== b.height)
    return { count: Infinity, first: `sizes ${a.width}x${a.height} and ${b.width}x${b.height}` };
  let count = 0;
  let first = null;
  for (let y = 0; y < a.height; ++y)
    for (let x = 0; x < a.width; ++x) {
      if (!inPart(part, x, y))
        continue;
      const i = (y * a.width + x) * 4;
      if (a.data[i] !== b.data[i] || a.data[i + 1] !== b.data[i + 1] || a.data[i + 2] !== b.data[i + 2]) {
        if (count++ === 0)
          first = `(${x},${y})`;
      }
    }
  return { count, first };
}

// Polls the page until its picture equals one of the expected pictures in
// the part given; returns that picture's name. Fails after the limit with
// the last difference, and leaves the last picture beside the work folder.
export async function waitForPicture(page, expected, part = 'whole', limitMs = 30000) {
  const until = Date.now() + limitMs;
  let last = null;
  let report = '';
  for (;;) {
    last = await shot(page);
    const reports = [];
    for (const [name, picture] of Object.entries(expected)) {
      const d = differing(last, picture, part);
      if (d.count === 0)
        return name;
      reports.push(`${name}: ${d.count} pixels differ, first at ${d.first}`);
    }
    report = reports.join('; ');
    if (Date.now() > until)
      break;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  const keep = path.join(failurePictures || scratchFolder('browser-failures'),
    `${Object.keys(expected).join('-')}.actual.png`);
  fs.writeFileSync(keep, PNG.sync.write(last));
  throw new Error(`the page never showed ${Object.keys(expected).join(' or ')} (${part}): ${report}; ` +
    `last picture in ${keep}`);
}

// Waits for the page to draw a number of animation frames: the game, paced
// by the same frames, has had as many turns to act.
export async function frames(page, count) {
  await page.evaluate((n) => new Promise((resolve) => {
    let seen = 0;
    const next = () => (++seen >= n ? resolve() : requestAnimationFrame(next));
    requestAnimationFrame(next);
  }), count);
}

// Places on the design screen, as in the real-window smoke test.
export const place = {
  equipButton: [28, 750],
  structureButton: [80, 750],
  swapButton: [130, 750],
  endButton: [298, 750],
  cell: (column, row) => [17 + 25 * column, 17 + 25 * row],
  equipPicture: (n) => [20 * (n % 10) + 10, 20 * Math.floor(n / 10) + 10],
  structurePicture: (n) => [25 * (n % 10) + 12, 25 * Math.floor(n / 10) + 12],
};

// A press of the left button held over a few frames, then frames for the
// game to act on its release.
export async function press(page, [x, y]) {
  await page.mouse.move(x, y);
  await frames(page, 3);
  await page.mouse.down();
  await frames(page, 3);
  await page.mouse.up();
  await frames(page, 6);
}

export async function placeStructure(page, item, column, row) {
  await press(page, place.structureButton);
  await press(page, place.structurePicture(item));
  await press(page, place.cell(column, row));
}

export async function placeEquip(page, item, column, row) {
  await press(page, place.equipButton);
  await press(page, place.equipPicture(item));
  await press(page, place.cell(column, row));
}

// The page once it has stopped changing (markers that fade, for one).
export async function stillPicture(page, limitMs = 30000) {
  const until = Date.now() + limitMs;
  let last = await shot(page);
  for (;;) {
    await frames(page, 20);
    const now = await shot(page);
    if (differing(now, last).count === 0)
      return now;
    if (Date.now() > until)
      throw new Error('the page never stopped changing');
    last = now;
  }
}

export async function key(page, name) {
  await page.keyboard.down(name);
  await frames(page, 3);
  await page.keyboard.up(name);
  await frames(page, 6);
}

// The message lines of a sure loss and a sure win, drawn by the headless game.
export function battleOutcomes(replay, art, work) {
  const game = path.join(work, 'game');
  fs.mkdirSync(path.join(game, 'IronholdArt'), { recursive: true });
  for (const file of fs.readdirSync(art).filter((f) => f.endsWith('.png')))
    fs.copyFileSync(path.join(art, file), path.join(game, 'IronholdArt', file));
  const setup = ['0 move 300 200', '4 tap 1', '6 tap 2', '8 tap 1', '10 tap 0'];
  const scripts = {
    lost: [...setup, '12 move 298 750', '14 buttondown 1', '18 buttonup 1', '40 end'],
    won: [...setup, '12 move 80 750', '14 buttondown 1', '18 buttonup 1',
      `26 move ${place.structurePicture(96).join(' ')}`, '28 buttondown 1', '32 buttonup 1',
      `40 move ${place.cell(1, 1).join(' ')}`, '42 buttondown 1', '46 buttonup 1',
      '54 move 298 750', '56 buttondown 1', '60 buttonup 1', '90 end'],
  };
  const pictures = {};
  for (const [outcome, lines] of Object.entries(scripts)) {
    const script = path.join(work, `${outcome}.script`);
    const framesDir = path.join(work, outcome);
    fs.writeFileSync(script, lines.join('\n') + '\n');
    fs.mkdirSync(framesDir, { recursive: true });
    const run = spawnSync(replay, [script, '--frames', framesDir, '--program-folder', game],
      { encoding: 'utf8' });
    const state = outcome === 'won' ? 2 : 3;
    if (run.status !== 3 || !run.stdout.split('\n').includes(`messageState=${state}`))
      throw new Error(`the headless ${outcome} battle did not run as planned: ${run.stdout}${run.stderr}`);
    const number = (name) => Number(/^frame-(\d+)\.png$/.exec(name)[1]);
    const last = fs.readdirSync(framesDir).sort((a, b) => number(a) - number(b)).pop();
    pictures[outcome] = readPng(path.join(framesDir, last));
  }
  return pictures;
}

// Waits until the browser's storage holds a file of the game's.
export async function storageHolds(page, name) {
  await page.waitForFunction((file) => new Promise((resolve) => {
    const open = indexedDB.open('drayvane31');
    open.onsuccess = () => {
      const get = open.result.transaction('files').objectStore('files').get(file);
      get.onsuccess = () => resolve(get.result !== undefined);
      get.onerror = () => resolve(false);
    };
    open.onerror = () => resolve(false);
  }), { timeout: 30000, polling: 200 }, name)
    .catch(() => { throw new Error(`the browser's storage never held ${name}`); });
}

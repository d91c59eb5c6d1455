// Designs out of the page and into it: a slot file the Linux game saved,
// loaded into a slot from the designs panel, shows the design as on Linux and
// comes back out byte for byte; files that cannot be slot files are refused
// with a sentence naming them and the slot keeps its design; replacing a
// design asks first. The panel shows over no game: beside the frame in a wide
// window, else once the game has ended.
// Environment: DRAYVANE_SITE, DRAYVANE_REPLAY (the Linux game's headless
// replay driver, with its art folder beside it), DRAYVANE_GOLDEN, DRAYVANE_SCRATCH.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import {
  frames, key, launch, place, readPng, scratchFolder, serve, storageHolds, waitForPicture,
} from './support.mjs';

const site = process.env.DRAYVANE_SITE;
const replay = process.env.DRAYVANE_REPLAY;
const goldenDir = process.env.DRAYVANE_GOLDEN;
const golden = (name) => ({ [name]: readPng(path.join(goldenDir, `${name}.png`)) });
const slotBytes = 2400012;

let scratch;
let server;
let chromium;
before(async () => {
  assert.ok(site && replay && goldenDir, 'DRAYVANE_SITE, DRAYVANE_REPLAY and DRAYVANE_GOLDEN');
  scratch = scratchFolder('designs');
  server = await serve(site);
  chromium = await launch(scratch);
});
after(async () => {
  await chromium?.close();
  server?.stop();
});

// An empty design whose last three integers are these.
function withTrailer(ship, columns, rows) {
  const bytes = Buffer.alloc(slotBytes);
  bytes.writeInt32LE(ship, slotBytes - 12);
  bytes.writeInt32LE(columns, slotBytes - 8);
  bytes.writeInt32LE(rows, slotBytes - 4);
  return bytes;
}

// A program folder for the Linux game: its art, and these slot files.
function linuxFolder(name, slots = {}) {
  const game = path.join(scratch, name, 'game');
  const art = path.join(game, 'IronholdArt');
  fs.mkdirSync(art, { recursive: true });
  const ownArt = path.join(path.dirname(replay), 'IronholdArt');
  for (const file of fs.readdirSync(ownArt).filter((f) => f.endsWith('.png')))
    fs.copyFileSync(path.join(ownArt, file), path.join(art, file));
  for (const [file, bytes] of Object.entries(slots))
    fs.writeFileSync(path.join(art, file), bytes);
  return game;
}

// A 15 x 12 grid with two items, saved into slot 1 and loaded again by the
// Linux game over its headless backend: the slot file and the last frame.
let linuxRun = null;
function linuxDesign() {
  linuxRun = linuxRun || runLinuxDesign();
  return linuxRun;
}
function runLinuxDesign() {
  const work = path.join(scratch, 'linux');
  const game = linuxFolder('linux');
  const lines = ['0 move 300 200', '4 tap 1', '6 tap 5', '8 tap 1', '10 tap 2',
    '12 move 80 750', '14 buttondown 1', '18 buttonup 1',
    `26 move ${place.structurePicture(96).join(' ')}`, '28 buttondown 1', '32 buttonup 1',
    `40 move ${place.cell(13, 10).join(' ')}`, '42 buttondown 1', '46 buttonup 1',
    '60 tap Q', '64 tap 1', `66 move ${place.cell(2, 2).join(' ')}`, '300 end'];
  const script = path.join(work, 'design.script');
  fs.writeFileSync(script, lines.join('\n') + '\n');
  const framesDir = path.join(work, 'frames');
  fs.mkdirSync(framesDir, { recursive: true });
  const run = spawnSync(replay, [script, '--frames', framesDir, '--only', '299', '--program-folder', game],
    { encoding: 'utf8' });
  assert.equal(run.status, 3, `the Linux game's run: ${run.stdout}${run.stderr}`);
  assert.match(run.stdout, /gridColumns=15/);
  return {
    file: path.join(game, 'IronholdArt', 'saved1.sdx'),
    picture: readPng(path.join(framesDir, 'frame-299.png')),
  };
}

// The bytes the browser's storage keeps for a slot, as a digest (or 'none').
async function slotDigest(page, slot) {
  const bytes = await page.evaluate(async (n) => {
    const kept = await window.Module.drayvaneStorage.read(`/game/IronholdArt/saved${n}.sdx`);
    return kept ? Array.from(kept) : null;
  }, slot);
  return bytes ? crypto.createHash('sha256').update(Buffer.from(bytes)).digest('hex') : 'none';
}
const digestOf = (file) => crypto.createHash('sha256').update(fs.readFileSync(file)).digest('hex');

async function panelSays(page, sentence) {
  await page.waitForFunction((text) => document.getElementById('designsSay').textContent === text,
    { timeout: 30000 }, sentence).catch(async () => assert.fail(`the panel said ` +
      `"${await page.$eval('#designsSay', (say) => say.textContent)}", not "${sentence}"`));
}

async function chooseSlot(page, slot) {
  await page.select('#designsSlot', String(slot));
}

async function pickFile(page, file) {
  const [chooser] = await Promise.all([page.waitForFileChooser({ timeout: 10000 }),
    page.click('#designsLoad')]);
  await chooser.accept([file]);
}

// The game started, the grid set, and its design screen shown.
async function designScreen(page) {
  await page.mouse.move(300, 200);
  await waitForPicture(page, golden('setup_columns_tens'));
  for (const digit of ['1', '2', '1', '0'])
    await key(page, digit);
  await waitForPicture(page, golden('design_screen_12x10'));
}

async function endGame(page) {
  await key(page, 'Escape');
  await page.waitForSelector('#designs:not([hidden])', { timeout: 30000 });
}

test('a Linux slot file loaded from the panel shows its design as on Linux and goes out byte for byte; ' +
  'bad files are refused and the slot kept', async () => {
  const linux = linuxDesign();
  const downloads = path.join(scratch, 'downloads');
  fs.mkdirSync(downloads, { recursive: true });
  const browserSession = await chromium.browser.target().createCDPSession();
  await browserSession.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });

  const page = await chromium.browser.newPage();
  // The largest piece of a picked file the page asked to read.
  await page.evaluateOnNewDocument(() => {
    window.largestRead = 0;
    const note = (blob) => { window.largestRead = Math.max(window.largestRead, blob.size); };
    const arrayBuffer = Blob.prototype.arrayBuffer;
    Blob.prototype.arrayBuffer = function () { note(this); return arrayBuffer.call(this); };
    const readAs = FileReader.prototype.readAsArrayBuffer;
    FileReader.prototype.readAsArrayBuffer = function (blob) { note(blob); return readAs.call(this, blob); };
  });
  await page.goto(server.url, { waitUntil: 'domcontentloaded' });
  await designScreen(page);
  assert.equal(await page.$eval('#designs', (panel) => panel.hidden), true, 'no panel over a running game');
  // Slot 1 holds the page's own empty design.
  await key(page, 'q');
  await storageHolds(page, '/game/IronholdArt/saved1.sdx');
  await endGame(page);
  const before = await slotDigest(page, 1);
  assert.notEqual(before, 'none');

  // Files that cannot be slot files, each refused with its reason.
  const bad = (name, bytes) => {
    const file = path.join(scratch, name);
    fs.writeFileSync(file, bytes);
    return file;
  };
  const huge = path.join(scratch, 'huge.sdx');
  fs.closeSync(fs.openSync(huge, 'w'));
  fs.truncateSync(huge, 2 ** 31); // sparse: no room taken on the disk
  const linuxBytes = fs.readFileSync(linux.file);
  const picture = path.join(goldenDir, 'design_screen_12x10.png');
  const refused = [
    { file: bad('empty.sdx', Buffer.alloc(0)), why: 'it is empty' },
    { file: bad('short.sdx', linuxBytes.subarray(0, slotBytes - 4)),
      why: 'it is 2,400,008 bytes long, and a design file is exactly 2,400,012 bytes' },
    { file: bad('long.sdx', Buffer.concat([linuxBytes, Buffer.from([0])])),
      why: 'it is 2,400,013 bytes long, and a design file is exactly 2,400,012 bytes' },
    { file: picture,
      why: `it is ${fs.statSync(picture).size.toLocaleString('en')} ` +
        'bytes long, and a design file is exactly 2,400,012 bytes' },
    { file: huge, why: 'it is 2,147,483,648 bytes long, and a design file is exactly 2,400,012 bytes' },
    { file: bad('wide.sdx', withTrailer(0, 40, 10)),
      why: 'its ship and grid size at the end are not ones the game makes' },
    { file: bad('third-ship.sdx', withTrailer(2, 12, 10)),
      why: 'its ship and grid size at the end are not ones the game makes' },
    { file: bad('negative.sdx', withTrailer(0, 12, -1)),
      why: 'its ship and grid size at the end are not ones the game makes' },
  ];
  await chooseSlot(page, 1);
  for (const c of refused) {
    await page.evaluate(() => { document.getElementById('designsSay').textContent = ''; });
    await pickFile(page, c.file);
    await panelSays(page, `“${path.basename(c.file)}” cannot be a design, as ${c.why}; ` +
      'slot 1 keeps what it had.');
    assert.equal(await slotDigest(page, 1), before, `slot 1 after ${path.basename(c.file)}`);
  }
  assert.ok(await page.evaluate(() => window.largestRead) <= slotBytes + 1,
    'no more of a file read than a slot file and a byte');

  // A design in the slot: the page asks, and keeps it when told so.
  await pickFile(page, linux.file);
  await panelSays(page, 'Slot 1 holds a design: replace it with “saved1.sdx”?');
  await page.click('#designsKeep');
  await panelSays(page, 'Slot 1 keeps its design.');
  assert.equal(await slotDigest(page, 1), before, 'slot 1 kept');
  await pickFile(page, linux.file);
  await page.click('#designsReplace');
  await panelSays(page,
    '“saved1.sdx” is now slot 1: play again and press 1 on the design screen to load it.');
  assert.equal(await slotDigest(page, 1), digestOf(linux.file));
  // An empty slot takes a file without a question.
  await chooseSlot(page, 3);
  await pickFile(page, linux.file);
  await panelSays(page,
    '“saved1.sdx” is now slot 3: play again and press 3 on the design screen to load it.');
  assert.equal(await slotDigest(page, 3), digestOf(linux.file));

  // Played again: 1 loads the Linux design as Linux shows it; Q saves it
  // again, and the file saved out from the panel is the Linux file.
  await page.click('#again');
  await designScreen(page);
  await key(page, '1');
  await page.mouse.move(...place.cell(2, 2));
  await waitForPicture(page, { 'the Linux design screen': linux.picture });
  await key(page, 'q');
  await frames(page, 10);
  await endGame(page);
  await chooseSlot(page, 1);
  await page.focus('#designsSave'); // by the keyboard
  await page.keyboard.press('Enter');
  await panelSays(page, 'Slot 1 is saved as saved1.sdx.');
  const out = path.join(downloads, 'saved1.sdx');
  const until = Date.now() + 30000;
  while (!(fs.existsSync(out) && fs.statSync(out).size === slotBytes) && Date.now() < until)
    await new Promise((resolve) => setTimeout(resolve, 100));
  assert.ok(fs.readFileSync(out).equals(linuxBytes), 'the file saved out is the Linux file');
  // A slot with nothing in it says so rather than saving an empty file.
  await chooseSlot(page, 5);
  await page.click('#designsSave');
  await panelSays(page,
    'Slot 5 holds no design yet: press Q, W, E, R or T on the design screen to save one.');
  await page.close();
});

test('in a wide window the panel sits beside the running game: a file taken in loads with its key at once, ' +
  'and keys typed in the panel stay out of the game', async () => {
  const linux = linuxDesign();
  const context = await chromium.browser.createBrowserContext(); // storage of its own
  try {
    const page = await context.newPage();
    await page.setViewport({ width: 1600, height: 800, deviceScaleFactor: 1 });
    await page.goto(server.url, { waitUntil: 'domcontentloaded' });
    await page.waitForSelector('#designs.beside:not([hidden])', { timeout: 60000 });
    // The frame, 4:3 in the middle, ends at x = 800 + 800 * 4 / 3 / 2.
    const left = await page.$eval('#designs', (panel) => panel.getBoundingClientRect().left);
    assert.ok(left >= 800 + 800 * 2 / 3, `the panel starts at x = ${left}, over the frame`);
    await frames(page, 30);
    for (const digit of ['1', '2', '1', '0'])
      await key(page, digit);

    // Q typed on the slot choice is no save.
    await page.focus('#designsSlot');
    await key(page, 'q');
    await frames(page, 10);
    assert.equal(await slotDigest(page, 1), 'none', 'slot 1 after Q typed in the panel');

    await chooseSlot(page, 2);
    await pickFile(page, linux.file);
    await panelSays(page, '“saved1.sdx” is now slot 2: press 2 on the design screen to load it.');
    // 2 loads it into the running game, R saves what it loaded into slot 4.
    await page.focus('#canvas');
    await key(page, '2');
    await key(page, 'r');
    await storageHolds(page, '/game/IronholdArt/saved4.sdx');
    assert.equal(await slotDigest(page, 4), digestOf(linux.file), 'the design the game loaded with 2');
    await page.close();
  } finally {
    await context.close();
  }
});

// Whether the Linux game loads a slot file with these last three integers.
function linuxLoads(name, bytes) {
  const game = linuxFolder(`trailer-${name}`, { 'saved1.sdx': bytes });
  const script = path.join(game, '..', 'load.script');
  fs.writeFileSync(script, ['0 move 300 200', '4 tap 1', '6 tap 2', '8 tap 1', '10 tap 0', '14 tap 1',
    '20 end'].join('\n') + '\n');
  const run = spawnSync(replay, [script, '--program-folder', game], { encoding: 'utf8' });
  assert.equal(run.status, 3, `the Linux game's run: ${run.stdout}${run.stderr}`);
  const columns = bytes.readInt32LE(slotBytes - 8);
  const rows = bytes.readInt32LE(slotBytes - 4);
  return run.stdout.includes(`gridColumns=${columns}\n`) && run.stdout.includes(`gridRows=${rows}\n`);
}

test('the panel takes a slot file exactly when the Linux game loads it, at the edges of its trailer',
  async () => {
    // Ship, columns and rows; none of them the 12 x 10 the game is set to.
    const cases = [[1, 39, 24], [0, 0, 0], [0, 40, 10], [0, 15, 25], [2, 15, 10], [-1, 15, 10],
      [0, -1, 10], [0, 15, -1]];
    const context = await chromium.browser.createBrowserContext();
    try {
      const page = await context.newPage();
      await page.setViewport({ width: 1600, height: 800, deviceScaleFactor: 1 });
      await page.goto(server.url, { waitUntil: 'domcontentloaded' });
      await page.waitForSelector('#designs.beside:not([hidden])', { timeout: 60000 });
      for (const [ship, columns, rows] of cases) {
        const name = `trailer_${ship}_${columns}_${rows}.sdx`;
        const bytes = withTrailer(ship, columns, rows);
        const file = path.join(scratch, name);
        fs.writeFileSync(file, bytes);
        await page.evaluate(() => { document.getElementById('designsSay').textContent = ''; });
        await pickFile(page, file);
        await page.waitForFunction(() => document.getElementById('designsSay').textContent !== '',
          { timeout: 30000 });
        const said = await page.$eval('#designsSay', (say) => say.textContent);
        if (said.startsWith('Slot 1 holds a design'))
          await page.click('#designsKeep');
        const taken = !said.includes('cannot be a design');
        assert.equal(taken, linuxLoads(name, bytes), `${name}: the panel said "${said}"`);
      }
      await page.close();
    } finally {
      await context.close();
    }
  });


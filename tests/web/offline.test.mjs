// The page a phone keeps: its app manifest and icons as the browser reads
// them, a whole game offline after one visit in a browser restarted with the
// network cut, and a new build taken whole, only once no page of the old one
// is open, and not at all while the server holds a mix of two builds.
// Environment: DRAYVANE_SITE (the built site folder), DRAYVANE_GOLDEN,
// DRAYVANE_SCRATCH.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import {
  frames, key, launch, place, placeStructure, readPng, scratchFolder, serve, stillPicture,
  storageHolds, waitForPicture,
} from './support.mjs';

const site = process.env.DRAYVANE_SITE;
const goldenDir = process.env.DRAYVANE_GOLDEN;
const golden = (name) => ({ [name]: readPng(path.join(goldenDir, `${name}.png`)) });
const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');

let scratch;
before(() => {
  assert.ok(site && goldenDir, 'DRAYVANE_SITE and DRAYVANE_GOLDEN');
  scratch = scratchFolder('offline');
});

const opened = []; // browsers and servers still to close, should a test fail
after(async () => {
  for (const close of opened.reverse())
    await close();
});
async function started(thing) {
  opened.push(thing.close || thing.stop);
  return thing;
}

async function firstPrompt(page, url) {
  await page.goto(url, { waitUntil: 'domcontentloaded' });
  await page.mouse.move(300, 200);
  await waitForPicture(page, golden('setup_columns_tens'));
}

// Resolves once the page's offline worker has stored the site and is in charge.
async function workerReady(page) {
  await page.waitForFunction(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    return registration?.active?.state === 'activated';
  }, { timeout: 60000, polling: 200 }).catch(() => assert.fail('the offline worker never took over'));
}

test('the manifest names the game, its folder and black colours; every icon has the size it says',
  async () => {
    const manifest = JSON.parse(fs.readFileSync(path.join(site, 'manifest.webmanifest'), 'utf8'));
    assert.equal(manifest.name, 'Drayvane 31');
    assert.ok(manifest.short_name && manifest.short_name.length <= 12, 'a short name under the icon');
    // Relative: the site works from whatever folder a server puts it in.
    assert.equal(manifest.start_url, './');
    assert.equal(manifest.scope, './');
    assert.equal(manifest.display, 'fullscreen');
    assert.deepEqual(manifest.display_override, ['fullscreen', 'standalone']);
    assert.equal(manifest.background_color, '#000000');
    assert.equal(manifest.theme_color, '#000000');

    const html = fs.readFileSync(path.join(site, 'index.html'), 'utf8');
    const linked = (rel) => new RegExp(`<link rel="${rel}"[^>]* href="([^"]+)"`).exec(html)?.[1];
    assert.equal(linked('manifest'), 'manifest.webmanifest');
    const icons = [
      ...manifest.icons.map((icon) => ({ ...icon, purpose: icon.purpose || 'any' })),
      { src: linked('icon'), sizes: '64x64', purpose: 'page' },
      { src: linked('apple-touch-icon'), sizes: '180x180', purpose: 'maskable' },
    ];
    for (const purpose of ['any 192', 'any 512', 'maskable 512'])
      assert.ok(icons.some((icon) => `${icon.purpose} ${icon.sizes.split('x')[0]}` === purpose),
        `an icon for ${purpose}`);
    for (const icon of icons) {
      const picture = readPng(path.join(site, icon.src));
      assert.equal(`${picture.width}x${picture.height}`, icon.sizes, `${icon.src}'s size`);
      let drawn = 0;
      for (let y = 0; y < picture.height; ++y)
        for (let x = 0; x < picture.width; ++x) {
          const i = (y * picture.width + x) * 4;
          const p = picture.data;
          const lit = p[i + 3] > 0 && p[i] + p[i + 1] + p[i + 2] > 0;
          drawn += lit;
          if (icon.purpose !== 'maskable')
            continue;
          // A launcher may cut away all but the middle circle, 80 % across,
          // and shows the rest of the square: opaque, the art inside.
          assert.equal(p[i + 3], 255, `${icon.src} is opaque at (${x},${y})`);
          const r = Math.hypot(x + 0.5 - picture.width / 2, y + 0.5 - picture.height / 2);
          assert.ok(!lit || r <= 0.4 * picture.width,
            `${icon.src}: the art outside the circle at (${x},${y})`);
        }
      // The art fills a good part of the icon, not a speck in a corner.
      assert.ok(drawn > picture.width * picture.height / 20, `${icon.src} shows the art (${drawn} pixels)`);
    }
  });

test('after one visit the game plays offline in the browser restarted: first prompt, a design saved, ' +
  'reloaded and loaded with 1', async () => {
  const server = await started(await serve(site));
  const profile = fs.mkdtempSync(path.join(scratch, 'chromium-profile-'));
  opened.push(async () => fs.rmSync(profile, { recursive: true, force: true }));
  let chromium = await started(await launch(scratch, 0, profile));
  let page = await chromium.browser.newPage();
  await firstPrompt(page, server.url);
  await workerReady(page);
  // The browser finds the page installable: its manifest and worker as it reads them.
  const session = await page.createCDPSession();
  const { errors: manifestErrors } = await session.send('Page.getAppManifest');
  assert.deepEqual(manifestErrors, [], 'the browser\'s reading of the manifest');
  const { installabilityErrors } = await session.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, [], 'what would keep the page from installing');
  await chromium.close();

  // No server and no network: only what the browser kept.
  server.stop();
  chromium = await started(await launch(scratch, 0, profile));
  page = await chromium.browser.newPage();
  await page.setOfflineMode(true);
  await firstPrompt(page, server.url);
  for (const digit of ['1', '2', '1', '0'])
    await key(page, digit);
  await waitForPicture(page, golden('design_screen_12x10'));
  await placeStructure(page, 90, 0, 0);
  await placeStructure(page, 5, 1, 0);
  await page.mouse.move(...place.cell(1, 1));
  const design = await stillPicture(page);
  await key(page, 'q');
  await storageHolds(page, '/game/IronholdArt/saved1.sdx');

  await page.reload({ waitUntil: 'domcontentloaded' });
  await page.mouse.move(300, 200);
  await waitForPicture(page, golden('setup_columns_tens'));
  for (const digit of ['1', '2', '1', '0'])
    await key(page, digit);
  await waitForPicture(page, golden('design_screen_12x10'));
  await key(page, '1');
  await page.mouse.move(...place.cell(1, 1));
  await waitForPicture(page, { 'the design saved offline': design }, 'all-but-message');
  await chromium.close();
});

// A copy of the site as another build: its page, script and module marked
// with the build's letter, its worker written for its files as the build
// writes it.
function build(letter) {
  const folder = path.join(scratch, `build-${letter}`);
  fs.rmSync(folder, { recursive: true, force: true });
  fs.cpSync(site, folder, { recursive: true });
  const html = path.join(folder, 'index.html');
  fs.writeFileSync(html, fs.readFileSync(html, 'utf8').replace('<title>', `<title data-build="${letter}">`));
  fs.appendFileSync(path.join(folder, 'index.js'), `\nwindow.scriptBuild = '${letter}';\n`);
  // A custom section at the module's end: id 0, its size, its name, the letter.
  const name = Buffer.from('testbuild');
  fs.appendFileSync(path.join(folder, 'index.wasm'),
    Buffer.concat([Buffer.from([0, name.length + 2, name.length]), name, Buffer.from(letter)]));
  const run = spawnSync('cmake', [`-DSITE=${folder}`, `-DTEMPLATE=${path.join(root, 'web/sw.js')}`, '-P',
    path.join(root, 'cmake/web_site_worker.cmake')], { encoding: 'utf8' });
  assert.equal(run.status, 0, `the worker for build ${letter}: ${run.stderr}`);
  // Uploaded at its own time: the server's dates (whole seconds) tell the
  // builds apart, as the browser's check of the worker needs.
  const uploaded = new Date(Date.UTC(2026, 0, 1, 0, letter.charCodeAt(0) - 64));
  for (const file of fs.readdirSync(folder, { recursive: true }))
    fs.utimesSync(path.join(folder, file), uploaded, uploaded);
  return folder;
}

// Notes the letter of the module the page compiles, however the game's
// script hands it over.
function noteModuleBuild() {
  const note = (bytes) => {
    const tail = new Uint8Array(bytes instanceof ArrayBuffer ? bytes : bytes.buffer).slice(-10);
    const text = String.fromCharCode(...tail);
    window.moduleBuild = text.startsWith('testbuild') ? text[9] : 'unmarked';
  };
  const instantiate = WebAssembly.instantiate;
  WebAssembly.instantiate = (source, imports) => {
    if (source instanceof ArrayBuffer || ArrayBuffer.isView(source))
      note(source);
    return instantiate(source, imports);
  };
  const streaming = WebAssembly.instantiateStreaming;
  WebAssembly.instantiateStreaming = async (response, imports) => {
    const answer = await response;
    note(await answer.clone().arrayBuffer());
    return streaming(answer, imports);
  };
}

async function visit(browser, url) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(noteModuleBuild);
  await firstPrompt(page, url);
  return page;
}

// The builds of the page, script and module the page runs.
async function builds(page) {
  await frames(page, 2);
  return page.evaluate(() => `page ${document.querySelector('title').dataset.build}, ` +
    `script ${window.scriptBuild}, module ${window.moduleBuild}`);
}
const whole = (letter) => `page ${letter}, script ${letter}, module ${letter}`;

test('a new build is taken whole, once no page of the old build is open, and never from a mixed server',
  async () => {
    const served = path.join(scratch, 'served');
    const serveBuild = (folder) => {
      fs.rmSync(served, { force: true });
      fs.symlinkSync(folder, served);
    };
    const first = build('A');
    const second = build('B');
    // Build C's worker over a server where the module is still build B's,
    // as in an upload that stopped half-way.
    const mixed = build('C');
    fs.copyFileSync(path.join(second, 'index.wasm'), path.join(mixed, 'index.wasm'));

    serveBuild(first);
    const server = await started(await serve(served));
    const chromium = await started(await launch(scratch));
    const browser = chromium.browser;
    let page = await visit(browser, server.url);
    assert.equal(await builds(page), whole('A'), 'the first visit');
    await workerReady(page);
    await page.close();

    serveBuild(second);
    page = await visit(browser, server.url);
    assert.equal(await builds(page), whole('A'), 'the visit that finds build B on the server');
    // Build B stored whole meanwhile, waiting for build A's pages to go
    // (or, wrongly, in charge already).
    await page.evaluate(async () => {
      window.firstWorker = (await navigator.serviceWorker.getRegistration()).active;
    });
    await page.waitForFunction(async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      return registration.waiting?.state === 'installed' || registration.active !== window.firstWorker;
    }, { timeout: 60000, polling: 200 }).catch(() => assert.fail('build B was never stored'));
    await page.reload({ waitUntil: 'domcontentloaded' });
    await waitForPicture(page, golden('setup_columns_tens'));
    assert.equal(await builds(page), whole('A'), 'a reload while a page of build A is open');
    await page.close();

    page = await visit(browser, server.url);
    assert.equal(await builds(page), whole('B'), 'the visit after build A\'s pages closed');

    serveBuild(mixed);
    const failed = await page.evaluate(async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      try {
        await registration.update();
      } catch (error) {
        return String(error);
      }
      // An install that fails leaves nothing waiting.
      while (registration.installing)
        await new Promise((resolve) => setTimeout(resolve, 100));
      return registration.waiting ? 'build C waiting' : 'nothing waiting';
    });
    assert.notEqual(failed, 'build C waiting', 'a build with a file of another build');
    await page.close();
    page = await visit(browser, server.url);
    assert.equal(await builds(page), whole('B'), 'the visit after the mixed server');
    await page.close();
  });

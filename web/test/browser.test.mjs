// The browser build in a real browser: Debian's chromium, headless, driven by playwright-core,
// against the page served on 127.0.0.1. Checks by pixels (screenshots decoded in the browser)
// and by the page's hook (window.veltranix: the run's report, steps, drawn frames). Also runs
// the WebAssembly build headless under node and compares its seeded report with the desktop
// build's, byte for byte. Prints the budgets (sizes, load time, steps per second). A failing
// test leaves a screenshot in the build folder (build/web/test-failures/).
// Usage: node --test web/test/browser.test.mjs, with VELTRANIX_WEB_PAGE (the built page folder)
// and VELTRANIX_DESKTOP (the desktop executable) set; scripts/test sets both.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync, execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { gzipSync } from 'node:zlib';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = dirname(fileURLToPath(import.meta.url));
const pageDir = resolve(process.env.VELTRANIX_WEB_PAGE || join(here, '../../build/web/page'));
const desktop = process.env.VELTRANIX_DESKTOP || '';
const failDir = join(pageDir, '..', 'test-failures');

let server;
let base;
let browser;

function which(name) {
  const r = spawnSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' });
  return r.status === 0 ? r.stdout.trim() : '';
}

before(async () => {
  rmSync(failDir, { recursive: true, force: true });
  server = spawn(process.execPath, [join(here, '..', 'serve.mjs'), pageDir, '--port', '0'], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  base = await new Promise((res, rej) => {
    let out = '';
    server.stdout.on('data', (d) => {
      out += d;
      const m = /serving (http:\/\/\S+)/.exec(out);
      if (m) res(m[1]);
    });
    server.on('exit', (c) => rej(new Error(`the server stopped (${c})`)));
  });
  const executablePath = which('chromium');
  assert.ok(executablePath, 'chromium is not on PATH');
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'];
  // Root cannot run chromium's sandbox; everyone else keeps it.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  // playwright gives every launch a fresh profile (--user-data-dir in a new temporary folder).
  browser = await chromium.launch({ executablePath, headless: true, args });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.kill();
});

// --- helpers ---------------------------------------------------------------------------------

// Every AudioContext's script processors are watched: blocks out, and blocks with sound in them.
function watchAudio() {
  window.__audio = { blocks: 0, loud: 0, peak: 0 };
  const make = AudioContext.prototype.createScriptProcessor;
  AudioContext.prototype.createScriptProcessor = function (...a) {
    const node = make.apply(this, a);
    let handler = null;
    Object.defineProperty(node, 'onaudioprocess', {
      get: () => handler,
      set: (fn) => {
        handler = (e) => {
          fn(e);
          let peak = 0;
          for (let c = 0; c < e.outputBuffer.numberOfChannels; ++c) {
            const d = e.outputBuffer.getChannelData(c);
            for (let i = 0; i < d.length; ++i) peak = Math.max(peak, Math.abs(d[i]));
          }
          window.__audio.blocks++;
          if (peak > 1e-3) window.__audio.loud++;
          window.__audio.peak = Math.max(window.__audio.peak, peak);
        };
        node.addEventListener('audioprocess', handler);
      },
    });
    return node;
  };
}

async function open(t, { viewport = { width: 540, height: 960 }, args = '', phone = false, context } = {}) {
  const ctx = context || (await browser.newContext(phone
    ? { viewport, deviceScaleFactor: 3, isMobile: true, hasTouch: true }
    : { viewport }));
  const page = await ctx.newPage();
  await page.addInitScript(watchAudio);
  const logs = [];
  page.on('console', (m) => logs.push(m.text()));
  page.on('pageerror', (e) => logs.push(`pageerror: ${e.message}`));
  t.after(async () => {
    if (t.passed === false || process.exitCode) await keepScreenshot(page, t.name);
    if (!context) await ctx.close();
  });
  const url = base + (args ? `?args=${encodeURIComponent(args)}` : '');
  const t0 = Date.now();
  await page.goto(url);
  return { page, ctx, logs, t0 };
}

async function keepScreenshot(page, name) {
  try {
    mkdirSync(failDir, { recursive: true });
    await page.screenshot({ path: join(failDir, name.replace(/[^\w-]+/g, '_') + '.png') });
  } catch {
    // the page may be gone
  }
}

const report = (page) => page.evaluate(() => window.veltranix.report && window.veltranix.report());

async function waitFor(page, what, predicate, timeoutMs = 20000) {
  const t0 = Date.now();
  for (;;) {
    const r = await report(page).catch(() => null);
    if (r && predicate(r)) return r;
    if (Date.now() - t0 > timeoutMs) {
      const hook = await page.evaluate(() => JSON.stringify({ error: window.veltranix.error })).catch(() => '?');
      throw new Error(`timed out waiting for ${what}; last report ${JSON.stringify(r)?.slice(0, 400)}; ${hook}`);
    }
    await page.waitForTimeout(50);
  }
}

const sceneNames = (r) => r.scenes.map((s) => s.name);

// Brightness statistics of regions of a screenshot (fractions of its width and height), the
// picture decoded by the browser itself: the share of lit pixels, the darkest and the brightest.
async function regions(page, boxes) {
  const png = (await page.screenshot()).toString('base64');
  const probe = await browser.newPage();
  try {
    return await probe.evaluate(async ({ b64, boxes }) => {
      const img = new Image();
      img.src = 'data:image/png;base64,' + b64;
      await img.decode();
      const c = new OffscreenCanvas(img.width, img.height);
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      const px = g.getImageData(0, 0, img.width, img.height).data;
      return boxes.map(([x0, y0, x1, y1]) => {
        let lit = 0, n = 0, min = 255, max = 0;
        for (let y = Math.floor(y0 * img.height); y < Math.floor(y1 * img.height); ++y) {
          for (let x = Math.floor(x0 * img.width); x < Math.floor(x1 * img.width); ++x) {
            const i = 4 * (y * img.width + x);
            const l = (px[i] + px[i + 1] + px[i + 2]) / 3;
            if (l > 40) lit++;
            min = Math.min(min, l);
            max = Math.max(max, l);
            n++;
          }
        }
        return { lit: lit / n, min, max };
      });
    }, { b64: png, boxes });
  } finally {
    await probe.close();
  }
}

// The play button sits at (4.5 m, 5.5 m) of the 9 x 16 m design view: half way across, 5.5/16
// up from the bottom.
async function tapPlay(page, viewport, touch) {
  const x = viewport.width / 2, y = viewport.height * (1 - 5.5 / 16);
  if (touch) await touch.tap(x, y);
  else await page.mouse.click(x, y);
}

// Touches through the DevTools protocol: the page sees real touch events, fingers and all.
async function touchscreen(page) {
  const cdp = await page.context().newCDPSession(page);
  const send = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
  return {
    async tap(x, y) {
      await send('touchStart', [{ x, y, id: 1 }]);
      await page.waitForTimeout(60);
      await send('touchEnd', []);
    },
    async hold(points, ms) {
      await send('touchStart', points);
      await page.waitForTimeout(ms);
      await send('touchEnd', []);
    },
  };
}

async function startGame(page, viewport, touch) {
  await waitFor(page, 'the menu', (r) => sceneNames(r).includes('menu'));
  // The first input starts the sound (the menu says "TAP TO START" while it waits for it).
  if (touch) await touch.tap(viewport.width / 2, viewport.height / 2);
  else await page.mouse.click(viewport.width / 2, viewport.height / 2);
  await page.waitForTimeout(200);
  await tapPlay(page, viewport, touch);
  return waitFor(page, 'a game', (r) => sceneNames(r).includes('game') && r.ship);
}

// --- tests -----------------------------------------------------------------------------------

test('the intro, then the menu, are drawn', async (t) => {
  const { page, t0 } = await open(t);
  await page.waitForFunction(() => window.veltranix && window.veltranix.stats && window.veltranix.stats() &&
    window.veltranix.stats().draws > 0, null, { timeout: 20000 });
  const firstFrameMs = Date.now() - t0;
  await waitFor(page, 'the intro', (r) => sceneNames(r)[0] === 'intro');
  await page.waitForTimeout(500);
  const [intro] = await regions(page, [[0, 0, 1, 1]]);
  assert.ok(intro.lit > 0.002, `the intro looks black (${JSON.stringify(intro)})`);
  await waitFor(page, 'the menu', (r) => sceneNames(r).includes('menu'));
  await page.waitForTimeout(500);
  const [menu] = await regions(page, [[0, 0, 1, 1]]);
  assert.ok(menu.lit > 0.01 && menu.max - menu.min > 100, `the menu looks empty (${JSON.stringify(menu)})`);
  console.log(`budget: first frame ${firstFrameMs} ms after navigation`);
});

test('the time to the first menu frame is measured', async (t) => {
  const { page, t0 } = await open(t, { args: '--start menu' });
  await waitFor(page, 'the menu', (r) => sceneNames(r)[0] === 'menu' && r.frames > 0);
  const ms = Date.now() - t0;
  console.log(`budget: first menu frame ${ms} ms after navigation (--start menu; budget 1500 ms)${ms > 1500 ? ' OVER BUDGET' : ''}`);
});

test('mouse: play starts a game, holding the left half flies counter-clockwise, the score grows, audio plays', async (t) => {
  const viewport = { width: 540, height: 960 };
  const { page } = await open(t, { viewport });
  const r0 = await startGame(page, viewport);
  await page.waitForTimeout(300);
  const a0 = (await report(page)).ship.angleDeg;
  await page.mouse.move(viewport.width * 0.2, viewport.height * 0.8);
  await page.mouse.down();
  await page.waitForTimeout(800);
  const held = await report(page);
  await page.mouse.up();
  assert.equal(held.ship.state, 'Left');
  assert.ok(held.ship.angleDeg > a0 + 5, `the ship did not fly counter-clockwise (${a0} -> ${held.ship.angleDeg})`);
  await page.waitForTimeout(1500);
  const later = await report(page);
  assert.ok(later.score > r0.score, `the score did not grow (${r0.score} -> ${later.score})`);
  const audio = await page.evaluate(() => window.__audio);
  assert.ok(audio.loud > 0, `no audible audio block after the first tap (${JSON.stringify(audio)})`);
  console.log(`audio: ${audio.loud} of ${audio.blocks} blocks audible, peak ${audio.peak.toFixed(3)}`);
});

test('a reload keeps the best score', async (t) => {
  const context = await browser.newContext({ viewport: { width: 540, height: 960 } });
  t.after(() => context.close());
  // The wandering player: its game ends in seconds.
  const { page } = await open(t, { args: '--autoplay wander --seed 3 --start game', context });
  const r = await waitFor(page, 'a finished game with a best score', (x) => x.best > 0, 30000);
  // Saved through to the browser's storage (IndexedDB) right after the save, not on a timer.
  await page.waitForFunction(() => !window.veltranix.saving() && (window.veltranix.persisted || 0) > 0,
    null, { timeout: 10000 });
  assert.equal(await page.evaluate(() => window.veltranix.storage), 'ready');
  await page.goto(base + '?args=' + encodeURIComponent('--start menu'));
  const again = await waitFor(page, 'the menu after the reload', (x) => sceneNames(x).includes('menu'));
  assert.ok(again.best >= r.best && again.best > 0, `the best score was lost (${r.best} -> ${again.best})`);
});

test('a landscape window shows the portrait view between bars', async (t) => {
  const viewport = { width: 1280, height: 720 };
  const { page } = await open(t, { viewport, args: '--start menu' });
  await waitFor(page, 'the menu', (r) => sceneNames(r).includes('menu') && r.frames > 30);
  await page.waitForTimeout(300);
  const [left, right, mid] = await regions(page, [[0, 0, 0.2, 1], [0.8, 0, 1, 1], [0.35, 0, 0.65, 1]]);
  // The view is at most 3:4 wide: 540 of 1280 pixels, so a fifth of each side is bar.
  assert.ok(left.max < 20 && right.max < 20, `no bars (${JSON.stringify({ left, right })})`);
  assert.ok(mid.max - mid.min > 100, `no view between the bars (${JSON.stringify(mid)})`);
});

test('a phone (touch only, 3 device pixels per point) plays', async (t) => {
  const viewport = { width: 390, height: 844 };
  const { page } = await open(t, { viewport, phone: true });
  const touch = await touchscreen(page);
  await startGame(page, viewport, touch);
  const canvas = await page.evaluate(() => ({ w: document.getElementById('canvas').width,
    h: document.getElementById('canvas').height, dpr: window.devicePixelRatio }));
  assert.equal(canvas.dpr, 3);
  assert.deepEqual([canvas.w, canvas.h], [390 * 3, 844 * 3], 'the drawable is not sized for the device pixel ratio');
  await page.waitForTimeout(300);
  const a0 = (await report(page)).ship.angleDeg;
  // Two fingers on the left half (one lifts first as far as the game knows: both are held).
  await touch.hold([{ x: 60, y: 600, id: 1 }, { x: 120, y: 700, id: 2 }], 800);
  const a1 = (await report(page)).ship.angleDeg;
  assert.ok(a1 > a0 + 5, `touch did not fly the ship (${a0} -> ${a1})`);
  const scroll = await page.evaluate(() => [window.scrollX, window.scrollY, window.visualViewport.scale]);
  assert.deepEqual(scroll, [0, 0, 1], 'the page scrolled or zoomed');
});

test('game steps keep up with real time in the busiest attack', async (t) => {
  const { page } = await open(t, { args: '--ability Aim --level 15 --start game' });
  await waitFor(page, 'a game', (r) => sceneNames(r).includes('game') && r.frames > 60);
  const s0 = await page.evaluate(() => window.veltranix.stats());
  const t0 = Date.now();
  await page.waitForTimeout(3000);
  const s1 = await page.evaluate(() => window.veltranix.stats());
  const sec = (Date.now() - t0) / 1000;
  const steps = (s1.steps - s0.steps) / sec, draws = (s1.draws - s0.draws) / sec;
  console.log(`budget: ${steps.toFixed(1)} steps/s, ${draws.toFixed(1)} drawn frames/s (--ability Aim at level 15, headless chromium, software GL)`);
  assert.ok(steps > 30, `the game runs at ${steps.toFixed(1)} steps/s`);
});

test('the WebAssembly build is within its size budget', () => {
  const wasm = readFileSync(join(pageDir, 'veltranix.wasm'));
  const gz = gzipSync(wasm, { level: 9 }).length;
  const mb = (n) => (n / 1e6).toFixed(2);
  const data = statSync(join(pageDir, 'veltranix.data')).size;
  console.log(`budget: wasm ${mb(wasm.length)} MB (${mb(gz)} MB gzipped; budget 2.6 / 1.1), assets ${mb(data)} MB`);
  assert.ok(wasm.length <= 2.6e6, `wasm is ${mb(wasm.length)} MB`);
  assert.ok(gz <= 1.1e6, `gzipped wasm is ${mb(gz)} MB`);
});

test('a seeded headless run under node reports exactly what the desktop build does', (t) => {
  if (!desktop) {
    t.skip('VELTRANIX_DESKTOP is not set');
    return;
  }
  const args = ['--headless', '--autoplay', '--seed', '3', '--seconds', '60', '--report', '-', '--quiet'];
  const home = mkdtempSync(join(tmpdir(), 'veltranix-home-'));
  t.after(() => rmSync(home, { recursive: true, force: true }));
  const env = { ...process.env, HOME: home };
  delete env.XDG_DATA_HOME;
  const native = execFileSync(desktop, args, { env, maxBuffer: 1 << 26 });
  const wasm = execFileSync(process.execPath, ['--no-experimental-fetch', join(pageDir, 'veltranix.js'), ...args],
    { env, cwd: pageDir, maxBuffer: 1 << 26 });
  if (!native.equals(wasm)) {
    writeFileSync(join(pageDir, '..', 'report-desktop.json'), native);
    writeFileSync(join(pageDir, '..', 'report-wasm.json'), wasm);
  }
  assert.ok(native.length > 1000, 'the desktop report is empty');
  assert.ok(native.equals(wasm), 'the reports differ (both kept beside the page folder)');
});

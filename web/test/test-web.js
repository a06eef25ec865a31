// The browser build, played in headless Chromium and held to the native game's pictures.
//
//   node web/test/test-web.js PAGE_DIR NATIVE_KORVESSA OUT_DIR
//
// PAGE_DIR holds korvessa.html/.js/.wasm/.data; NATIVE_KORVESSA is the native executable, whose
// headless screenshots are the references; OUT_DIR receives every picture taken, for a look when
// a check fails. Chromium comes from $CHROMIUM or from `chromium` on PATH. Prints one line per
// check and closes with "N passed, N failed"; the exit code is 1 when any check failed.
'use strict';
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const { chromium } = require('playwright-core');
const { serve } = require('../serve.js');

const [pageDir, nativeGame, outDir] = process.argv.slice(2);
if (!pageDir || !nativeGame || !outDir) {
  console.error('usage: test-web.js PAGE_DIR NATIVE_KORVESSA OUT_DIR');
  process.exit(2);
}
fs.mkdirSync(outDir, { recursive: true });

// Generous bounds: the page waits in real time for a software-rendered browser on a busy machine.
const LOAD_TIMEOUT_MS = 120000;
const SETTLE_MS = 2000;

// Pictures match when few pixels differ by more than a little in any channel: the browser draws
// through WebGL, the reference through SDL's software renderer, and the menu's arrows and the
// clouds are where the seeded random and the real-time clock put them.
const PIXEL_THRESHOLD = 40;
const MATCH_FRACTION = 0.06;
const OTHER_SCREEN_FRACTION = 0.3;
// Level 1's ground ahead of the archer (game pixels), from just past where he starts to the
// tower. Standing still, little changes there (now and then a leaf); walking in, he does.
const LANE = { x0: 120, x1: 520, y0: 360, y1: 430 };
const WALKED_IN_PIXELS = 60;

let passed = 0;
let failed = 0;
function check(name, ok, detail) {
  if (ok) {
    passed++;
    console.log(`ok - ${name}${detail ? ` (${detail})` : ''}`);
  } else {
    failed++;
    console.log(`FAIL - ${name}${detail ? `: ${detail}` : ''}`);
  }
  return ok;
}

function findChromium() {
  if (process.env.CHROMIUM) {
    return process.env.CHROMIUM;
  }
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const file = path.join(dir, name);
      try {
        fs.accessSync(file, fs.constants.X_OK);
        return file;
      } catch {
        // not here
      }
    }
  }
  throw new Error('no chromium on PATH (install Debian\'s chromium or set CHROMIUM)');
}

// The native game's picture after update `frame`, headless, with extra options; `script` is
// the text of an input script to replay, if any.
function nativePicture(name, frame, extra, script) {
  if (script) {
    const scriptFile = path.join(outDir, `native-${name}.txt`);
    fs.writeFileSync(scriptFile, script);
    extra = [...extra, '--input', scriptFile];
  }
  const file = path.join(outDir, `native-${name}.png`);
  fs.rmSync(file, { force: true });
  execFileSync(nativeGame, ['--headless', '--frames', String(frame + 1), '--screenshot',
                            `${frame}:${file}`, ...extra], { stdio: 'inherit' });
  return fs.readFileSync(file);
}

async function main() {
  const references = {
    title: nativePicture('title', 120, []),
    levelSelect: nativePicture('level-select', 40, [], '10 key down ENTER\n11 key up ENTER\n'),
    help: nativePicture('help', 50, [],
                        '10 key down DOWN\n11 key up DOWN\n20 key down ENTER\n21 key up ENTER\n'),
    helpGamepad: nativePicture('help-gamepad', 50, [],
                               '10 key down DOWN\n11 key up DOWN\n20 key down ENTER\n' +
                                   '21 key up ENTER\n40 pad connect\n41 pad down X\n42 pad up X\n'),
    level1: nativePicture('level1', 90, ['--level', '1']),
    level2: nativePicture('level2', 90, ['--level', '2']),
    level3: nativePicture('level3', 90, ['--level', '3']),
    black: null,  // a black 160x480 picture, made below
  };

  const server = await serve(pageDir);
  const base = `http://127.0.0.1:${server.address().port}`;
  const isRoot = process.getuid?.() === 0;
  const browser = await chromium.launch({
    executablePath: findChromium(),
    headless: true,
    // Chromium refuses to start as root inside its sandbox; playwright passes --no-sandbox
    // exactly when this is false.
    chromiumSandbox: !isRoot,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync',
           // As a player's browser does: no sound before the first click or key.
           '--autoplay-policy=document-user-activation-required'],
  });
  try {
    const blank = await browser.newPage({ viewport: { width: 160, height: 480 } });
    await blank.setContent('<body style="margin:0;background:#000"></body>');
    references.black = await blank.screenshot();
    await blank.close();
    await run(browser, base, references);
    await runAddressOptions(browser, base, references);
  } finally {
    await browser.close();
    server.close();
  }
}

// Compares two PNG pictures (same size) in a blank page: the fraction of pixels differing by
// more than PIXEL_THRESHOLD, and how many of them lie inside LANE (and between which columns).
async function compare(browser, a, b) {
  if (!compare.page) {
    compare.page = await browser.newPage();
  }
  return compare.page.evaluate(async ([a64, b64, threshold, lane]) => {
    async function pixels(b64png) {
      const img = new Image();
      img.src = 'data:image/png;base64,' + b64png;
      await img.decode();
      const c = new OffscreenCanvas(img.width, img.height);
      const ctx = c.getContext('2d');
      ctx.drawImage(img, 0, 0);
      return ctx.getImageData(0, 0, img.width, img.height);
    }
    const [pa, pb] = await Promise.all([pixels(a64), pixels(b64)]);
    if (pa.width !== pb.width || pa.height !== pb.height) {
      return { error: `sizes differ: ${pa.width}x${pa.height} and ${pb.width}x${pb.height}` };
    }
    let differing = 0;
    let laneChanged = 0;
    let laneMin = Infinity;
    let laneMax = -Infinity;
    for (let y = 0; y < pa.height; y++) {
      for (let x = 0; x < pa.width; x++) {
        const i = 4 * (y * pa.width + x);
        const d = Math.max(Math.abs(pa.data[i] - pb.data[i]),
                           Math.abs(pa.data[i + 1] - pb.data[i + 1]),
                           Math.abs(pa.data[i + 2] - pb.data[i + 2]));
        if (d > threshold) {
          differing++;
          if (y >= lane.y0 && y < lane.y1 && x >= lane.x0 && x < lane.x1) {
            laneChanged++;
            laneMin = Math.min(laneMin, x);
            laneMax = Math.max(laneMax, x);
          }
        }
      }
    }
    return { fraction: differing / (pa.width * pa.height), differing, laneChanged, laneMin,
             laneMax };
  }, [a.toString('base64'), b.toString('base64'), PIXEL_THRESHOLD, LANE]);
}

function pct(f) {
  return `${(100 * f).toFixed(2)} % of pixels differ`;
}

async function run(browser, base, references) {
  const page = await browser.newPage({ viewport: { width: 640, height: 480 } });
  const problems = [];
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('console', (m) => {
    if (m.type() === 'error') {
      problems.push(`console error: ${m.text()}`);
    }
  });
  page.on('requestfailed', (r) => problems.push(`request failed: ${r.url()}`));
  page.on('response', (r) => {
    if (r.status() >= 400) {
      problems.push(`HTTP ${r.status()}: ${r.url()}`);
    }
  });
  const shot = async (name) => {
    const png = await page.screenshot({ clip: { x: 0, y: 0, width: 640, height: 480 } });
    fs.writeFileSync(path.join(outDir, `web-${name}.png`), png);
    return png;
  };
  const audioState = () => page.evaluate(
      () => (window.Module && Module.SDL2 && Module.SDL2.audioContext
                 ? Module.SDL2.audioContext.state : 'none'));
  const hintShown = () => page.evaluate(
      () => getComputedStyle(document.getElementById('start')).display !== 'none');

  // 1. The page loads and the game starts, with nothing going wrong on the way.
  await page.goto(`${base}/korvessa.html`);
  let started = true;
  try {
    await page.waitForFunction(() => window.korvessa && (window.korvessa.running ||
                                                         window.korvessa.errors.length > 0),
                               null, { timeout: LOAD_TIMEOUT_MS, polling: 100 });
  } catch {
    started = false;
  }
  const state = await page.evaluate(() => window.korvessa);
  check('the page loads and the game starts', started && state.running,
        started ? state.errors.join('; ') : `not running after ${LOAD_TIMEOUT_MS} ms`);
  await page.waitForTimeout(SETTLE_MS);
  check('the page loads with no page or console error', problems.length === 0,
        problems.join('; '));
  const title = await page.evaluate(() => document.title);
  check('the page is titled "Korvessa"', title === 'Korvessa', `"${title}"`);
  const canvas = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
  check('the canvas fills the window', canvas[0] === 640 && canvas[1] === 480,
        `${canvas[0]}x${canvas[1]}`);

  // 2. Sound waits for the player: a hint over the title until the first click, then it runs.
  // (Whether sound is held before it is the browser's choice: Chromium nearly always holds it
  // with this policy, but not always, so that state is only reported.)
  const before = await audioState();
  check('before any gesture the "click to start" hint shows', await hintShown(),
        `audio ${before}`);
  await page.mouse.click(4, 4);  // an empty corner of the title menu
  let after = await audioState();
  for (let i = 0; i < 50 && after !== 'running'; i++) {
    await page.waitForTimeout(100);
    after = await audioState();
  }
  check('after a click the hint is gone and sound runs', !(await hintShown()) && after === 'running',
        `hint ${await hintShown()}, audio ${after}`);

  // 3. The title menu looks like the native one, and moves.
  const menu1 = await shot('title');
  const vsNative = await compare(browser, menu1, references.title);
  check('the title menu matches the native picture', vsNative.fraction < MATCH_FRACTION,
        vsNative.error || pct(vsNative.fraction));
  await page.waitForTimeout(500);
  const menu2 = await shot('title-later');
  const moved = await compare(browser, menu1, menu2);
  check('the title menu animates', moved.differing > 50, `${moved.differing} pixels changed`);

  // 4. ENTER twice: the level select, then level 1.
  await page.keyboard.press('Enter');
  await page.waitForTimeout(SETTLE_MS);
  const select = await shot('level-select');
  const selectVsNative = await compare(browser, select, references.levelSelect);
  const selectVsTitle = await compare(browser, select, references.title);
  check('ENTER on the title opens the level select, matching the native picture',
        selectVsNative.fraction < MATCH_FRACTION && selectVsTitle.fraction > MATCH_FRACTION,
        `${pct(selectVsNative.fraction)}; against the title ${pct(selectVsTitle.fraction)}`);
  await page.keyboard.press('Enter');
  await page.waitForTimeout(SETTLE_MS);
  const level = await shot('level1');
  const levelVsNative = await compare(browser, level, references.level1);
  const levelVsTitle = await compare(browser, level, references.title);
  check('ENTER twice opens level 1, matching the native picture',
        levelVsNative.fraction < MATCH_FRACTION && levelVsTitle.fraction > OTHER_SCREEN_FRACTION,
        `${pct(levelVsNative.fraction)}; against the title ${pct(levelVsTitle.fraction)}`);

  // 5. A held D walks the archer to the right, onto the ground ahead of him, where the same time
  // without a key changes next to nothing.
  await page.waitForTimeout(SETTLE_MS);
  const still = await shot('level1-idle');
  const idle = await compare(browser, level, still);
  await page.keyboard.down('d');
  await page.waitForTimeout(SETTLE_MS);
  await page.keyboard.up('d');
  await page.waitForTimeout(300);
  const walked = await shot('level1-walked');
  const walk = await compare(browser, still, walked);
  check('a held D moves the archer',
        idle.laneChanged < WALKED_IN_PIXELS && walk.laneChanged >= WALKED_IN_PIXELS,
        `${walk.laneChanged} pixels ahead of him changed with D (x ${walk.laneMin}-` +
        `${walk.laneMax}), ${idle.laneChanged} without`);

  // 6. A wider window: the canvas follows it, and the picture keeps its size with black bars.
  await page.setViewportSize({ width: 960, height: 480 });
  await page.waitForTimeout(SETTLE_MS);
  const wide = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
  const wideShot = await page.screenshot();
  fs.writeFileSync(path.join(outDir, 'web-level1-wide.png'), wideShot);
  const middle = await page.screenshot({ clip: { x: 160, y: 0, width: 640, height: 480 } });
  const bars = await compare(browser, await page.screenshot({ clip: { x: 0, y: 0, width: 160,
                                                                      height: 480 } }),
                             references.black);
  const rightBar = await compare(browser, await page.screenshot({ clip: { x: 800, y: 0,
                                                                          width: 160,
                                                                          height: 480 } }),
                                 references.black);
  const centred = await compare(browser, middle, references.level1);
  check('in a wider window the picture keeps its scale between black bars',
        wide[0] === 960 && wide[1] === 480 && bars.differing === 0 && rightBar.differing === 0 &&
            centred.fraction < MATCH_FRACTION,
        `canvas ${wide[0]}x${wide[1]}; bars: ${bars.differing + rightBar.differing} pixels not ` +
        `black; middle against the native level 1: ${pct(centred.fraction)}`);

  check('nothing went wrong while playing', problems.length === 0, problems.join('; '));
}

// The page's address carries --level: a good level starts, a bad one is a clear message.
async function runAddressOptions(browser, base, references) {
  // DOWN and ENTER on the title: the instructions; then a gamepad comes and its X is pressed,
  // and the controller's panel shows. The pad is the browser's Gamepad API with a standard
  // mapping, played by the page's script as a real pad's driver would.
  {
    const page = await browser.newPage({ viewport: { width: 640, height: 480 } });
    await page.addInitScript(() => {
      const pad = { id: 'Test pad (standard mapping)', index: 0, connected: true,
                    mapping: 'standard', timestamp: 1, axes: [0, 0, 0, 0],
                    buttons: Array.from({ length: 17 },
                                        () => ({ pressed: false, touched: false, value: 0 })) };
      let plugged = false;
      navigator.getGamepads = () => [plugged ? pad : null, null, null, null];
      window.testPad = {
        connect() {
          plugged = true;
          const ev = new Event('gamepadconnected');
          Object.defineProperty(ev, 'gamepad', { value: pad });
          window.dispatchEvent(ev);
        },
        button(i, down) {
          pad.buttons[i] = { pressed: down, touched: down, value: down ? 1 : 0 };
          pad.timestamp++;
        },
      };
    });
    await page.goto(`${base}/korvessa.html`);
    await page.waitForFunction(() => window.korvessa && window.korvessa.running, null,
                               { timeout: LOAD_TIMEOUT_MS, polling: 100 });
    await page.waitForTimeout(SETTLE_MS);
    await page.mouse.click(4, 4);
    await page.keyboard.press('ArrowDown');
    await page.waitForTimeout(500);
    await page.keyboard.press('Enter');
    await page.waitForTimeout(SETTLE_MS);
    const png = await page.screenshot({ clip: { x: 0, y: 0, width: 640, height: 480 } });
    fs.writeFileSync(path.join(outDir, 'web-help.png'), png);
    const same = await compare(browser, png, references.help);
    const notTitle = await compare(browser, png, references.title);
    check('DOWN and ENTER open the instructions, matching the native picture',
          same.fraction < MATCH_FRACTION && notTitle.fraction > MATCH_FRACTION,
          `${pct(same.fraction)}; against the title ${pct(notTitle.fraction)}`);

    const X = 2;  // the standard mapping's left face button
    await page.evaluate(() => window.testPad.connect());
    await page.waitForTimeout(300);
    await page.evaluate((b) => window.testPad.button(b, true), X);
    await page.waitForTimeout(200);
    await page.evaluate((b) => window.testPad.button(b, false), X);
    await page.waitForTimeout(1000);
    const padPng = await page.screenshot({ clip: { x: 0, y: 0, width: 640, height: 480 } });
    fs.writeFileSync(path.join(outDir, 'web-help-gamepad.png'), padPng);
    const withPad = await compare(browser, padPng, references.helpGamepad);
    const withoutPad = await compare(browser, padPng, references.help);
    check('a gamepad in use adds the controller panel, matching the native picture',
          withPad.fraction < MATCH_FRACTION && withoutPad.fraction > MATCH_FRACTION,
          `${pct(withPad.fraction)}; against the screen without a pad ` +
              `${pct(withoutPad.fraction)}`);
    await page.close();
  }

  // The mouse, through the scaling: in a window twice the game's size, a click on the title's
  // "Instructions" button (80x20 at 280,420 in game pixels) opens them.
  {
    const page = await browser.newPage({ viewport: { width: 1280, height: 960 } });
    await page.goto(`${base}/korvessa.html`);
    await page.waitForFunction(() => window.korvessa && window.korvessa.running, null,
                               { timeout: LOAD_TIMEOUT_MS, polling: 100 });
    await page.waitForTimeout(SETTLE_MS);
    await page.mouse.click(2 * 320, 2 * 430);
    await page.waitForTimeout(SETTLE_MS);
    await page.setViewportSize({ width: 640, height: 480 });
    await page.waitForTimeout(SETTLE_MS);
    const png = await page.screenshot({ clip: { x: 0, y: 0, width: 640, height: 480 } });
    fs.writeFileSync(path.join(outDir, 'web-help-by-mouse.png'), png);
    const same = await compare(browser, png, references.help);
    const notTitle = await compare(browser, png, references.title);
    check('a click on "Instructions" in a window twice the size opens them',
          same.fraction < MATCH_FRACTION && notTitle.fraction > MATCH_FRACTION,
          `${pct(same.fraction)}; against the title ${pct(notTitle.fraction)}`);
    await page.close();
  }

  for (const n of [2, 3]) {
    const page = await browser.newPage({ viewport: { width: 640, height: 480 } });
    await page.goto(`${base}/korvessa.html?level=${n}`);
    await page.waitForFunction(() => window.korvessa && window.korvessa.running, null,
                               { timeout: LOAD_TIMEOUT_MS, polling: 100 });
    await page.waitForTimeout(SETTLE_MS);
    await page.mouse.click(4, 4);
    await page.waitForTimeout(300);
    const png = await page.screenshot({ clip: { x: 0, y: 0, width: 640, height: 480 } });
    fs.writeFileSync(path.join(outDir, `web-level${n}.png`), png);
    const same = await compare(browser, png, references[`level${n}`]);
    const notOne = await compare(browser, png, references.level1);
    check(`?level=${n} starts in level ${n}, matching the native picture`,
          same.fraction < MATCH_FRACTION && notOne.fraction > MATCH_FRACTION,
          `${pct(same.fraction)}; against level 1 ${pct(notOne.fraction)}`);
    await page.close();
  }

  const bad = await browser.newPage({ viewport: { width: 640, height: 480 } });
  bad.on('console', () => {});  // the error is expected here
  await bad.goto(`${base}/korvessa.html?level=7`);
  await bad.waitForFunction(() => window.korvessa && window.korvessa.errors.length > 0, null,
                            { timeout: LOAD_TIMEOUT_MS, polling: 100 });
  const shown = await bad.evaluate(() => {
    const box = document.getElementById('message');
    return { visible: getComputedStyle(box).display !== 'none', text: box.textContent,
             running: window.korvessa.running };
  });
  check('?level=7 shows the error instead of a game',
        shown.visible && !shown.running &&
            shown.text === "error: --level: '7' is not a level number (1 to 3)",
        `"${shown.text}"`);
  await bad.close();

  // On a slow line the progress bar fills as the data comes in, and goes once the game starts.
  const slow = await browser.newPage({ viewport: { width: 640, height: 480 } });
  const cdp = await slow.context().newCDPSession(slow);
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions',
                 { offline: false, latency: 20, downloadThroughput: 1.5e6, uploadThroughput: 1e6 });
  const readings = [];
  await slow.exposeFunction('reportProgress', (value, max) => readings.push([value, max]));
  await slow.addInitScript(() => {
    setInterval(() => {
      const bar = document.getElementById('progress');
      if (bar && window.reportProgress) {
        window.reportProgress(bar.value, bar.max);
      }
    }, 50);
  });
  await slow.goto(`${base}/korvessa.html`);
  await slow.waitForFunction(() => window.korvessa && window.korvessa.running, null,
                             { timeout: LOAD_TIMEOUT_MS, polling: 100 });
  const dataSize = fs.statSync(path.join(pageDir, 'korvessa.data')).size;
  const partial = readings.filter(([v, m]) => m === dataSize && v > 0 && v < m).length;
  const gone = await slow.evaluate(() => getComputedStyle(document.getElementById('loading')).display);
  check('a progress bar fills while the data downloads, then goes',
        partial >= 2 && gone === 'none',
        `${partial} readings part-way to ${dataSize} bytes; the bar's panel: ${gone}`);
  await slow.close();

  // A browser that cannot run the game says why, instead of a black page.
  const lacking = [
    ['without WebAssembly', () => { delete window.WebAssembly; }, /cannot run WebAssembly/],
    ['without WebGL or a 2D canvas', () => {
      HTMLCanvasElement.prototype.getContext = () => null;
    }, /cannot draw on a canvas/],
  ];
  for (const [what, takeAway, expected] of lacking) {
    const p = await browser.newPage({ viewport: { width: 640, height: 480 } });
    await p.addInitScript(takeAway);
    let fetchedGame = false;
    p.on('request', (req) => {
      fetchedGame ||= /korvessa\.(js|wasm|data)$/.test(req.url());
    });
    await p.goto(`${base}/korvessa.html`);
    await p.waitForTimeout(1000);
    const seen = await p.evaluate(() => {
      const box = document.getElementById('message');
      return { visible: getComputedStyle(box).display !== 'none', text: box.textContent };
    });
    check(`a browser ${what} gets a clear message`,
          seen.visible && expected.test(seen.text) && !fetchedGame,
          `"${seen.text}"${fetchedGame ? ', and the game was fetched all the same' : ''}`);
    await p.close();
  }
}

main().then(() => {
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
}, (err) => {
  console.error(`test-web: error: ${err.stack || err}`);
  console.log(`${passed} passed, ${failed + 1} failed`);
  process.exit(1);
});

// The browser build, played in headless Chromium and held to the native game's pictures; then
// as players meet it: phones held both ways and played by touch, another site's frame, a hidden
// tab, a gamepad, the page's storage and buttons, files that fail to load, and a slow line.
// The game's own state is read from its ?trace lines in the console.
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
// Nothing here waits for a time to pass: every wait is on the game (its updates, its screen, the
// browser's frames given to it) or on the page, and these only bound how long that may take.
const LOAD_TIMEOUT_MS = 120000;
const WAIT_MS = 60000;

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

// --- Waiting on the game, not on the clock ---
// The page's window.korvessa says how far the game has got (shell.html): `updates` run, `turns`
// (the browser's frames given to it), `screen` (the state shown) and `away` (paused). A target
// is a page or a frame. Each wait returns whether what it waited for came; when it does not, it
// says so, and the check that needed it fails with its own detail.

// Waits until test(arg) holds in the target, tried on each of the browser's frames.
async function waitFor(target, what, test, arg) {
  try {
    await target.waitForFunction(test, arg, { timeout: WAIT_MS, polling: 'raf' });
    return true;
  } catch (e) {
    console.log(`# gave up waiting for ${what} after ${WAIT_MS} ms: ${e.message.split('\n')[0]}`);
    return false;
  }
}

async function progress(target) {
  return target.evaluate(() => ({ ...window.korvessa }));
}

// Until the game has run update `n` (counted from the start, as the native game's frames are).
async function waitUntilUpdate(target, n) {
  return waitFor(target, `update ${n}`, (want) => window.korvessa.updates >= want, n);
}

// Until n more updates have run. Input sent before this call is seen by the first of them: the
// page's count moves at the end of a browser frame, and each frame takes the input in before it
// runs its updates.
async function waitUpdates(target, n) {
  const from = (await progress(target)).updates;
  return waitFor(target, `${n} more updates after update ${from}`,
                 (want) => window.korvessa.updates >= want, from + n);
}

// Until the browser has given the game n more frames, whether it ran updates in them or not
// (a paused game runs none).
async function waitTurns(target, n) {
  const from = (await progress(target)).turns;
  return waitFor(target, `${n} more frames after frame ${from}`,
                 (want) => window.korvessa.turns >= want, from + n);
}

// Until the game has taken in the page's input twice since now and run at least one update: a
// pad plugged in is opened at the first look, its buttons read from then on.
async function waitInputSeen(target) {
  const from = await progress(target);
  return waitFor(target, `the input taken in after update ${from.updates}`,
                 ([turns, updates]) => window.korvessa.turns >= turns &&
                                       window.korvessa.updates > updates,
                 [from.turns + 2, from.updates]);
}

// Until the game shows a screen (its state's name, as the trace writes it).
async function waitScreen(target, screen) {
  return waitFor(target, `the ${screen} screen`, (want) => window.korvessa.screen === want,
                 screen);
}

// Until the canvas has the size (after the page's was changed) and a picture is drawn at it.
async function canvasSized(target, w, h) {
  return await waitFor(target, `a ${w}x${h} canvas`,
                       ([w, h]) => Module.canvas.width === w && Module.canvas.height === h,
                       [w, h]) &&
         waitUpdates(target, 2);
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
    // The instructions after a tap on "Instructions": the touch screen's panel shows.
    helpTouch: nativePicture('help-touch', 50, [], '10 touch down 0 320 430\n12 touch up 0\n'),
    level2: nativePicture('level2', 90, ['--level', '2']),
    level3: nativePicture('level3', 90, ['--level', '3']),
    black: null,  // a black 160x480 picture, made below
  };

  // Served as a host should (gzipped code and data), and from a second origin for the portal
  // page around the game's frame.
  const server = await serve(pageDir);
  const base = `http://127.0.0.1:${server.address().port}`;
  const portalDir = fs.mkdtempSync(path.join(outDir, 'portal-'));
  const portalServer = await serve(portalDir);
  const portal = { dir: portalDir, base: `http://127.0.0.1:${portalServer.address().port}` };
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
    await runPhones(browser, base, references);
    await runPortal(browser, base, portal);
    await runHiddenTabAndSound(browser, base);
    await runStickFirstPush(browser, base);
    await runStorage(browser, base);
    await runLoadErrors(browser, base);
    await runHintPlacement(browser, base);
    await runSlowStart(browser, base);
  } finally {
    await browser.close();
    server.close();
    portalServer.close();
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
  // The native title picture is of update 120.
  await waitUntilUpdate(page, 120);
  check('the page loads with no page or console error', problems.length === 0,
        problems.join('; '));
  const title = await page.evaluate(() => document.title);
  check('the page is titled "Korvessa"', title === 'Korvessa', `"${title}"`);
  const canvas = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
  check('the canvas fills the window', canvas[0] === 640 && canvas[1] === 480,
        `${canvas[0]}x${canvas[1]}`);
  // The pictures below are of the game alone, without the page's buttons over its corner.
  await page.addStyleTag({ content: '#buttons { visibility: hidden !important; }' });

  // 2. Sound waits for the player: a hint over the title until the first click, then it runs.
  // (Whether sound is held before it is the browser's choice: Chromium nearly always holds it
  // with this policy, but not always, so that state is only reported.)
  const before = await audioState();
  check('before any gesture the "click to start" hint shows', await hintShown(),
        `audio ${before}`);
  await page.mouse.click(4, 4);  // an empty corner of the title menu
  await waitFor(page, 'the sound to run',
                () => window.Module && Module.SDL2 && Module.SDL2.audioContext &&
                      Module.SDL2.audioContext.state === 'running');
  const after = await audioState();
  check('after a click the hint is gone and sound runs', !(await hintShown()) && after === 'running',
        `hint ${await hintShown()}, audio ${after}`);

  // 3. The title menu looks like the native one, and moves.
  const menu1 = await shot('title');
  const vsNative = await compare(browser, menu1, references.title);
  check('the title menu matches the native picture', vsNative.fraction < MATCH_FRACTION,
        vsNative.error || pct(vsNative.fraction));
  await waitUpdates(page, 30);
  const menu2 = await shot('title-later');
  const moved = await compare(browser, menu1, menu2);
  check('the title menu animates', moved.differing > 50, `${moved.differing} pixels changed`);

  // 4. ENTER twice: the level select, then level 1, each pictured as many updates after it
  // opened as the native picture is.
  await page.keyboard.press('Enter');
  await waitScreen(page, 'LevelSelect');
  await waitUpdates(page, 30);
  const select = await shot('level-select');
  const selectVsNative = await compare(browser, select, references.levelSelect);
  const selectVsTitle = await compare(browser, select, references.title);
  check('ENTER on the title opens the level select, matching the native picture',
        selectVsNative.fraction < MATCH_FRACTION && selectVsTitle.fraction > MATCH_FRACTION,
        `${pct(selectVsNative.fraction)}; against the title ${pct(selectVsTitle.fraction)}`);
  await page.keyboard.press('Enter');
  await waitScreen(page, 'PlayState');
  await waitUpdates(page, 90);
  const level = await shot('level1');
  const levelVsNative = await compare(browser, level, references.level1);
  const levelVsTitle = await compare(browser, level, references.title);
  check('ENTER twice opens level 1, matching the native picture',
        levelVsNative.fraction < MATCH_FRACTION && levelVsTitle.fraction > OTHER_SCREEN_FRACTION,
        `${pct(levelVsNative.fraction)}; against the title ${pct(levelVsTitle.fraction)}`);

  // 5. A held D walks the archer to the right, onto the ground ahead of him, where the same
  // number of updates without a key changes next to nothing.
  await waitUpdates(page, 120);
  const still = await shot('level1-idle');
  const idle = await compare(browser, level, still);
  await page.keyboard.down('d');
  await waitUpdates(page, 120);
  await page.keyboard.up('d');
  await waitUpdates(page, 18);
  const walked = await shot('level1-walked');
  const walk = await compare(browser, still, walked);
  check('a held D moves the archer',
        idle.laneChanged < WALKED_IN_PIXELS && walk.laneChanged >= WALKED_IN_PIXELS,
        `${walk.laneChanged} pixels ahead of him changed with D (x ${walk.laneMin}-` +
        `${walk.laneMax}), ${idle.laneChanged} without`);

  // 6. A wider window: the canvas follows it, and the picture keeps its size with black bars.
  await page.setViewportSize({ width: 960, height: 480 });
  await canvasSized(page, 960, 480);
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
    await page.addInitScript(fakePad);
    await page.goto(`${base}/korvessa.html`);
    await page.waitForFunction(() => window.korvessa && window.korvessa.running, null,
                               { timeout: LOAD_TIMEOUT_MS, polling: 100 });
    // As the native picture's script: DOWN at update 10, ENTER 10 updates later, the picture
    // 30 updates after that.
    await waitUntilUpdate(page, 10);
    await page.mouse.click(4, 4);
    await page.keyboard.press('ArrowDown');
    await waitUpdates(page, 10);
    await page.keyboard.press('Enter');
    await waitScreen(page, 'HelpState');
    await waitUpdates(page, 30);
    const png = await page.screenshot({ clip: { x: 0, y: 0, width: 640, height: 480 } });
    fs.writeFileSync(path.join(outDir, 'web-help.png'), png);
    const same = await compare(browser, png, references.help);
    const notTitle = await compare(browser, png, references.title);
    check('DOWN and ENTER open the instructions, matching the native picture',
          same.fraction < MATCH_FRACTION && notTitle.fraction > MATCH_FRACTION,
          `${pct(same.fraction)}; against the title ${pct(notTitle.fraction)}`);

    const X = 2;  // the standard mapping's left face button
    await page.evaluate(() => window.testPad.connect());
    await waitInputSeen(page);
    await page.evaluate((b) => window.testPad.button(b, true), X);
    await waitInputSeen(page);
    await page.evaluate((b) => window.testPad.button(b, false), X);
    await waitUpdates(page, 8);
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
    await waitUntilUpdate(page, 10);
    await page.mouse.click(2 * 320, 2 * 430);
    await waitScreen(page, 'HelpState');
    await waitUpdates(page, 30);
    await page.setViewportSize({ width: 640, height: 480 });
    await canvasSized(page, 640, 480);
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
    // The native picture is of update 90.
    await waitUntilUpdate(page, 72);
    await page.mouse.click(4, 4);
    await waitUpdates(page, 18);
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
    // The message, and then nothing more asked of the server (none of the game's files).
    await waitFor(p, 'the message', () => getComputedStyle(document.getElementById('message'))
                                              .display !== 'none');
    await p.waitForLoadState('networkidle', { timeout: WAIT_MS }).catch(() => {});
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

// --- Helpers for the pages below ---

// A page of the game with its console read: `trace` collects the ?trace lines as objects.
async function openGame(browser, url, options = {}) {
  const context = await browser.newContext({
    viewport: options.viewport || { width: 640, height: 480 },
    hasTouch: !!options.touch, isMobile: !!options.touch,
  });
  const page = await context.newPage();
  const g = { context, page, game: page, trace: [], waiting: [], problems: [], warnings: [] };
  readTrace(g, (text) => g.problems.push(`console error: ${text}`));
  page.on('pageerror', (e) => g.problems.push(`page error: ${e.message}`));
  if (options.initScript) {
    await page.addInitScript(options.initScript);
  }
  if (url) {
    await page.goto(url);
    await page.waitForFunction(() => window.korvessa && (window.korvessa.running ||
                                                         window.korvessa.errors.length > 0),
                               null, { timeout: LOAD_TIMEOUT_MS, polling: 100 });
  }
  return g;
}

// Collects g.page's ?trace lines in g.trace as they come, and hands each to the waits on it;
// `error` gets the text of any other console error.
function readTrace(g, error) {
  g.page.on('console', (m) => {
    const text = m.text();
    if (text.startsWith('{"frame"')) {
      const line = JSON.parse(text);
      g.trace.push(line);
      for (const w of [...g.waiting]) {
        if (w.test(line)) {
          w.done(line);
        }
      }
    } else if (m.type() === 'error') {
      error(text);
    }
  });
}

function last(g) {
  return g.trace[g.trace.length - 1] || {};
}

// Waits until a trace line passes the test, the lines so far included; returns it, or null
// (saying so) when none came within WAIT_MS.
function traceUntil(g, test, what) {
  const seen = g.trace.find(test);
  if (seen) {
    return Promise.resolve(seen);
  }
  return new Promise((resolve) => {
    const w = {
      test,
      done: (line) => {
        clearTimeout(w.timer);
        g.waiting.splice(g.waiting.indexOf(w), 1);
        resolve(line);
      },
      timer: setTimeout(() => {
        console.log(`# gave up waiting for ${what} in the trace after ${WAIT_MS} ms`);
        w.done(null);
      }, WAIT_MS),
    };
    g.waiting.push(w);
  });
}

// The trace line of n updates after now (g.game's count: the page, or the game's frame), or
// null. With n = 0, the line of the game as it is now.
async function traceUpdates(g, n) {
  const from = (await progress(g.game)).updates;
  return traceUntil(g, (t) => t.frame >= from + n, `update ${from + n}`);
}

// Where game pixel (x, y) is in the page, for a page whose canvas fills its viewport.
async function pagePoint(page, x, y) {
  const box = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return { w: r.width, h: r.height, left: r.left, top: r.top };
  });
  const scale = Math.min(box.w / 640, box.h / 480);
  return { x: box.left + (box.w - 640 * scale) / 2 + (x + 0.5) * scale,
           y: box.top + (box.h - 480 * scale) / 2 + (y + 0.5) * scale, scale };
}

// The box of pixels that are not black, in a PNG.
async function litBox(browser, png) {
  if (!compare.page) {
    compare.page = await browser.newPage();
  }
  return compare.page.evaluate(async (b64) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = new OffscreenCanvas(img.width, img.height);
    const ctx = c.getContext('2d');
    ctx.drawImage(img, 0, 0);
    const d = ctx.getImageData(0, 0, img.width, img.height).data;
    let x0 = Infinity, y0 = Infinity, x1 = -1, y1 = -1;
    for (let y = 0; y < img.height; y++) {
      for (let x = 0; x < img.width; x++) {
        const i = 4 * (y * img.width + x);
        if (Math.max(d[i], d[i + 1], d[i + 2]) > 24) {
          x0 = Math.min(x0, x); y0 = Math.min(y0, y); x1 = Math.max(x1, x); y1 = Math.max(y1, y);
        }
      }
    }
    return { x: x0, y: y0, w: x1 - x0 + 1, h: y1 - y0 + 1 };
  }, png.toString('base64'));
}

// The page's own buttons and hint hidden, for a picture of the game alone.
async function gameOnly(page) {
  await page.addStyleTag({ content: '#buttons, #start { visibility: hidden !important; }' });
}

// A 4:3 box as large as fits in W x H, with bars: the picture must fill it, within a pixel.
function fitsAsLargeAsItCan(box, w, h) {
  const scale = Math.min(w / 640, h / 480);
  const want = { w: 640 * scale, h: 480 * scale };
  return Math.abs(box.w - want.w) <= 2 && Math.abs(box.h - want.h) <= 2 &&
         Math.abs(box.x - (w - want.w) / 2) <= 2 && Math.abs(box.y - (h - want.h) / 2) <= 2;
}

// Touch events on the canvas as a browser fires them: `changed` are the fingers going down,
// moving or coming up, `touching` all fingers on the screen after it (page pixels, with ids).
async function fingers(page, type, changed, touching) {
  await page.evaluate(([type, changed, touching]) => {
    const canvas = document.getElementById('canvas');
    const make = (p) => new Touch({ identifier: p.id, target: canvas, clientX: p.x, clientY: p.y,
                                    pageX: p.x, pageY: p.y, radiusX: 4, radiusY: 4, force: 1 });
    canvas.dispatchEvent(new TouchEvent(type, {
      bubbles: true, cancelable: true, touches: touching.map(make),
      targetTouches: touching.map(make), changedTouches: changed.map(make) }));
  }, [type, changed, touching]);
}

// Fingers on the touch screen, through the browser's own touch events: `points` are the fingers
// touching after this step, in page pixels, each with an id.
async function touch(cdp, type, points) {
  await cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: points.map((p) => ({ x: p.x, y: p.y, id: p.id, radiusX: 4, radiusY: 4,
                                            force: 1 })),
  });
}

// --- Phones: the picture at any page size, and play by touch alone ---
async function runPhones(browser, base, references) {
  for (const [name, viewport] of [['portrait', { width: 390, height: 844 }],
                                  ['landscape', { width: 844, height: 390 }]]) {
    const g = await openGame(browser, `${base}/korvessa.html?level=1&trace`,
                             { viewport, touch: true });
    await waitUntilUpdate(g.page, 60);
    await gameOnly(g.page);
    const png = await g.page.screenshot();
    fs.writeFileSync(path.join(outDir, `web-phone-${name}.png`), png);
    const canvas = await g.page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
    const box = await litBox(browser, png);
    check(`a ${viewport.width} x ${viewport.height} phone shows a 4:3 picture as large as fits`,
          canvas[0] === viewport.width && canvas[1] === viewport.height &&
              fitsAsLargeAsItCan(box, viewport.width, viewport.height),
          `canvas ${canvas[0]}x${canvas[1]}, picture ${box.w}x${box.h} at ${box.x},${box.y}`);
    const noTouchYet = !('touch' in last(g));

    const cdp = await g.context.newCDPSession(g.page);
    const padAt = await pagePoint(g.page, 84, 392);
    const startX = ((await traceUpdates(g, 0)) || last(g)).player.x;
    if (name === 'landscape') {
      // The thumb on the pad pushes right; a second finger holds the picture ahead and up,
      // drawing the bow while he walks; letting go of it looses the arrow.
      const aimAt = await pagePoint(g.page, 420, 200);
      const aim = { id: 2, x: aimAt.x, y: aimAt.y };
      const pad = { id: 1, x: padAt.x + 30 * padAt.scale, y: padAt.y };
      await touch(cdp, 'touchStart', [pad]);
      await traceUpdates(g, 18);
      await touch(cdp, 'touchEnd', []);
      await fingers(g.page, 'touchstart', [pad], [pad]);
      await fingers(g.page, 'touchstart', [aim], [pad, aim]);
      const both = await traceUntil(g, (t) => t.touch && t.touch.right && t.touch.pointer &&
                                             t.bow && t.bow.charging, 'walking and drawing');
      const drawn = ((await traceUpdates(g, 42)) || last(g)).bow.power;
      await fingers(g.page, 'touchend', [aim], [pad]);
      const loosed = await traceUntil(g, (t) => t.arrows && t.arrows.length > 0, 'an arrow');
      const stillWalking = loosed && loosed.touch.right;
      await traceUpdates(g, 18);
      await fingers(g.page, 'touchend', [pad], []);
      const after = (await traceUpdates(g, 18)) || last(g);
      check('on a phone the thumb pad walks while another finger draws the bow, loosed on ' +
            'letting go',
            noTouchYet && !!both && drawn > 0 && !!loosed && stillWalking &&
                after.player.x > startX + 40 &&
                loosed.arrows[0].vx > 0 && loosed.arrows[0].vy < 0 && !after.touch.pad,
            `walked ${Math.round(after.player.x - startX)} px; drawn to ${drawn} %; arrow ` +
                (loosed ? `vx ${Math.round(loosed.arrows[0].vx)} vy ${Math.round(loosed.arrows[0].vy)}`
                        : 'none'));
      const shown = await g.page.screenshot();
      fs.writeFileSync(path.join(outDir, 'web-phone-controls.png'), shown);
    } else {
      // Held upright: the jump button's finger goes on the bar below the picture, right half.
      const jumpAt = await pagePoint(g.page, 560, 560);
      await touch(cdp, 'touchStart', [{ id: 3, x: jumpAt.x, y: Math.min(jumpAt.y, 830) }]);
      const jumped = await traceUntil(g, (t) => t.player && t.player.jumping, 'a jump');
      await touch(cdp, 'touchEnd', []);
      // Then, once he has landed, the pad from the bar below the picture's left half: a push up
      // and to the left.
      const below = await pagePoint(g.page, 100, 560);
      if (jumped) {
        await traceUntil(g, (t) => t.frame > jumped.frame && !t.player.jumping, 'the landing');
      }
      await touch(cdp, 'touchStart', [{ id: 4, x: below.x, y: below.y }]);
      await touch(cdp, 'touchMove', [{ id: 4, x: below.x + 40, y: below.y }]);
      const walking = await traceUntil(g, (t) => t.touch && t.touch.right && t.player.vx > 0,
                                       'a walk to the right');
      await touch(cdp, 'touchEnd', []);
      check('held upright, a finger below the picture jumps (right) or walks (left)',
            noTouchYet && !!jumped && !!walking, `jumped: ${!!jumped}; walked: ${!!walking}`);
    }
    check(`the ${name} phone plays with no page or console error`, g.problems.length === 0,
          g.problems.join('; '));
    await g.context.close();
  }

  // A tap on "Instructions" is a click, and the instructions show the touch panel.
  {
    const g = await openGame(browser, `${base}/korvessa.html`,
                             { viewport: { width: 640, height: 480 }, touch: true });
    // As the native picture's script: the tap at update 10, the picture at 50.
    await waitUntilUpdate(g.page, 10);
    await g.page.touchscreen.tap(320, 430);
    await waitScreen(g.page, 'HelpState');
    await waitUpdates(g.page, 38);
    await gameOnly(g.page);
    const png = await g.page.screenshot();
    fs.writeFileSync(path.join(outDir, 'web-help-touch.png'), png);
    const same = await compare(browser, png, references.helpTouch);
    const plain = await compare(browser, png, references.help);
    check('a tap opens the instructions, with the touch panel, matching the native picture',
          same.fraction < MATCH_FRACTION && plain.fraction > MATCH_FRACTION / 6,
          `${pct(same.fraction)}; against the screen without it ${pct(plain.fraction)}`);
    await g.context.close();
  }
}

// --- A portal: the game in another site's frame ---
async function runPortal(browser, base, portal) {
  // A tall portal page, the game's frame below its fold, no allow="fullscreen".
  fs.writeFileSync(path.join(portal.dir, 'korvessa.html'), `<!doctype html>
<head><link rel="icon" href="data:,"></head>
<body style="margin:0;background:#335">
<input id="search" style="position:fixed;top:4px;left:4px;width:300px;height:30px">
<div style="height:1200px"></div>
<iframe id="game" src="${base}/korvessa.html?level=1&trace" width="600" height="400"
        style="border:0;display:block"></iframe>
<div style="height:600px"></div>
</body>`);
  const context = await browser.newContext({ viewport: { width: 800, height: 600 } });
  const page = await context.newPage();
  const g = { trace: [], waiting: [], problems: [], page };
  readTrace(g, (text) => g.problems.push(text));
  await page.goto(`${portal.base}/korvessa.html`);
  const frameElement = await page.waitForSelector('#game');
  const frame = await frameElement.contentFrame();
  g.game = frame;
  await frame.waitForFunction(() => window.korvessa && window.korvessa.running, null,
                              { timeout: LOAD_TIMEOUT_MS, polling: 100 });
  // Below the fold the browser gives the frame no frames of its own, so the game runs no update
  // yet: what could scroll the page (the game taking the focus as it starts) has happened; two
  // of the portal's own frames lay out whatever it did.
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  const scrolled = await page.evaluate(() => window.scrollY);
  const crossOrigin = await frame.evaluate(() => {
    try {
      return window.parent.document === undefined;
    } catch {
      return true;
    }
  });
  check('the game in another site\'s frame starts without scrolling the page around it',
        crossOrigin && scrolled === 0, `cross-origin ${crossOrigin}; page scrolled ${scrolled} px`);

  await frameElement.scrollIntoViewIfNeeded();
  const frameBox = await frameElement.boundingBox();
  await frame.addStyleTag({ content: '#buttons, #start { visibility: hidden !important; }' });
  const png = await page.screenshot({ clip: frameBox });
  fs.writeFileSync(path.join(outDir, 'web-portal.png'), png);
  const box = await litBox(browser, png);
  check('a 600 x 400 frame shows a 4:3 picture as large as fits',
        fitsAsLargeAsItCan(box, 600, 400), `picture ${box.w}x${box.h} at ${box.x},${box.y}`);
  const fullscreen = await frame.evaluate(() => document.getElementById('fullscreen').textContent);
  check('in a frame that does not allow fullscreen the button says so',
        fullscreen === 'Fullscreen is not allowed here', `"${fullscreen}"`);

  // Click the game, walk; click the portal: paused; click the game again: the keys are its own.
  // Each walk: D held for 42 updates, then 18 more to stop.
  const walk = async () => {
    const before = await traceUpdates(g, 0);
    await page.keyboard.down('d');
    await traceUpdates(g, 42);
    await page.keyboard.up('d');
    const after = await traceUpdates(g, 18);
    return before && after ? after.player.x - before.player.x : 0;
  };
  const at = async (x, y) => {
    const now = await frameElement.boundingBox();
    await page.mouse.click(now.x + x, now.y + y);
  };
  await at(300, 150);
  await waitFor(frame, 'the game to have the keys', () => !window.korvessa.away);
  const first = await walk();
  await page.click('#search');
  await waitFor(frame, 'the game to pause', () => window.korvessa.away);
  const framesAway = (await progress(frame)).updates;
  await page.keyboard.type('dddd');
  // As many of the browser's frames as 42 updates would take.
  await waitTurns(frame, 42);
  const typed = await page.evaluate(() => document.getElementById('search').value);
  const ranAway = (await progress(frame)).updates - framesAway;
  await at(300, 150);
  await waitFor(frame, 'the game to have the keys again', () => !window.korvessa.away);
  const again = await walk();
  check('in a cross-origin frame a click takes the keys back from the portal every time',
        first > 20 && again > 20 && typed === 'dddd' && ranAway < 5,
        `walked ${Math.round(first)} px, then ${Math.round(again)} px after the portal had the ` +
            `keys ("${typed}", ${ranAway} updates meanwhile)`);
  check('the framed game plays with no console error', g.problems.length === 0,
        g.problems.join('; '));
  await context.close();
}

// A probe on the game's sound output: counts the samples that are not silence.
function audioProbe() {
  window.audioProbe = { calls: 0, loud: 0 };
  const desc = Object.getOwnPropertyDescriptor(ScriptProcessorNode.prototype, 'onaudioprocess');
  Object.defineProperty(ScriptProcessorNode.prototype, 'onaudioprocess', {
    configurable: true,
    get() { return desc.get.call(this); },
    set(handler) {
      desc.set.call(this, (e) => {
        handler(e);
        window.audioProbe.calls++;
        for (let c = 0; c < e.outputBuffer.numberOfChannels; c++) {
          const d = e.outputBuffer.getChannelData(c);
          for (let i = 0; i < d.length; i++) {
            if (d[i] !== 0) {
              window.audioProbe.loud++;
            }
          }
        }
      });
    },
  });
  // A tab the test hides and shows, as switching tabs does.
  window.setTabHidden = (hidden) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
    Object.defineProperty(document, 'visibilityState', { configurable: true,
                                                         get: () => (hidden ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  };
}

// --- Sound that can fail, and a hidden tab ---
async function runHiddenTabAndSound(browser, base) {
  const g = await openGame(browser, `${base}/korvessa.html?trace`, { initScript: audioProbe });
  const probe = () => g.page.evaluate(() => ({ ...window.audioProbe,
                                               state: Module.SDL2.audioContext.state,
                                               frames: window.korvessa.updates }));
  await waitUntilUpdate(g.page, 60);
  const silent = await probe();
  await g.page.mouse.click(4, 4);
  await g.page.waitForFunction(() => Module.korvessaPage.lateFiles['assets/sounds/menu.mp3'] ===
                               'here', null, { timeout: LOAD_TIMEOUT_MS });
  // The samples are made by the audio device's clock, not by updates: this waits until they are
  // there (or WAIT_MS is up).
  await waitFor(g.page, 'the music\'s samples',
                (from) => window.audioProbe.loud > from + 10000 &&
                          Module.SDL2.audioContext.state === 'running', silent.loud);
  const playing = await probe();
  // (Whether sound is held before the click is the browser's choice: headless Chromium runs it.)
  check('sound: the game\'s own audio graph makes samples once the music is in',
        playing.loud > silent.loud + 10000 && playing.state === 'running',
        `${silent.loud} samples before the click (audio ${silent.state}), ${playing.loud} after ` +
            `(audio ${playing.state})`);

  // Hidden, the game pauses and the sound stops; the test's tab is only made to look hidden, so
  // the browser goes on giving the game frames, 90 of them (a second and a half), in which it
  // must run no update and the audio device must make no sample.
  await g.page.evaluate(() => window.setTabHidden(true));
  await waitFor(g.page, 'the pause and the silence',
                () => window.korvessa.away && Module.SDL2.audioContext.state === 'suspended');
  const hidden0 = await probe();
  await waitTurns(g.page, 90);
  const hidden1 = await probe();
  await g.page.evaluate(() => window.setTabHidden(false));
  await waitFor(g.page, 'play and sound again',
                (from) => window.korvessa.updates > from.frames + 30 &&
                          window.audioProbe.loud > from.loud &&
                          Module.SDL2.audioContext.state === 'running', hidden1);
  const back = await probe();
  check('a hidden tab stops play and sound at once, and both go on when it shows again',
        hidden1.frames === hidden0.frames && hidden1.loud === hidden0.loud &&
            hidden0.state === 'suspended' && back.frames > hidden1.frames + 30 &&
            back.loud > hidden1.loud && back.state === 'running',
        `hidden: ${hidden1.frames - hidden0.frames} updates, ${hidden1.loud - hidden0.loud} ` +
            `samples (audio ${hidden0.state}); shown again: ${back.frames - hidden1.frames} ` +
            `updates, ${back.loud - hidden1.loud} samples (audio ${back.state})`);

  // The page's sound button: off and on again, as the game's own volume keys show it.
  await g.page.click('#sound');
  const muted = await traceUntil(g, (t) => t.muted === true, 'the sound off');
  const label = await g.page.evaluate(() => document.getElementById('sound').textContent);
  await g.page.keyboard.press('0');
  const unmuted = await traceUntil(g, (t) => t.frame > (muted ? muted.frame : 0) && !t.muted,
                                   'the sound on again');
  // The key's update has run; the game tells the page at the start of its next frame.
  await waitTurns(g.page, 1);
  const label2 = await g.page.evaluate(() => document.getElementById('sound').textContent);
  check('the page\'s sound button turns the sound off, and shows the game\'s own mute key',
        !!muted && label === 'Sound: off' && !!unmuted && label2 === 'Sound: on',
        `"${label}", then after the 0 key "${label2}"`);
  // A top-level page may go fullscreen.
  await g.page.click('#fullscreen');
  await waitFor(g.page, 'fullscreen', () => !!document.fullscreenElement &&
                    document.getElementById('fullscreen').textContent === 'Leave fullscreen');
  const full = await g.page.evaluate(() => [!!document.fullscreenElement,
                                            document.getElementById('fullscreen').textContent]);
  check('the fullscreen button makes the page fullscreen', full[0] && full[1] === 'Leave fullscreen',
        `fullscreen ${full[0]}, "${full[1]}"`);
  check('no console error with sound, a hidden tab and the buttons', g.problems.length === 0,
        g.problems.join('; '));
  await g.context.close();
}

// A pad with the standard mapping, run in the page before the game's code: the browser's
// Gamepad API as a real pad's driver would feed it. window.testPad.connect() plugs it in;
// button(i, down) and axis(i, value) move it.
function fakePad() {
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
    axis(i, v) {
      pad.axes[i] = v;
      pad.timestamp++;
    },
  };
}

// --- A gamepad's first push ---
async function runStickFirstPush(browser, base) {
  const g = await openGame(browser, `${base}/korvessa.html?level=1&trace`,
                           { initScript: fakePad });
  await waitUntilUpdate(g.page, 60);
  await g.page.evaluate(() => window.testPad.connect());
  await waitInputSeen(g.page);
  const before = await traceUpdates(g, 0);
  await g.page.evaluate(() => window.testPad.axis(0, 1));
  await traceUpdates(g, 60);
  await g.page.evaluate(() => window.testPad.axis(0, 0));
  const after = await traceUpdates(g, 18);
  const walked = before && after ? after.player.x - before.player.x : 0;
  check('the left stick\'s first push after the pad comes walks the archer',
        walked > 60, `${Math.round(walked)} px in 60 updates at full right`);
  await g.context.close();
}

// --- Settings kept in the page's storage, and a silent fallback where it is denied ---
async function runStorage(browser, base) {
  const context = await browser.newContext({ viewport: { width: 640, height: 480 } });
  const page = await context.newPage();
  const problems = [];
  page.on('console', (m) => m.type() === 'error' && problems.push(m.text()));
  const load = async () => {
    await page.goto(`${base}/korvessa.html`);
    await page.waitForFunction(() => window.korvessa && window.korvessa.running, null,
                               { timeout: LOAD_TIMEOUT_MS, polling: 100 });
    // The first frame tells the page what the settings say.
    await waitUpdates(page, 1);
  };
  await load();
  const storage = await page.evaluate(() => window.korvessa.storage);
  await page.click('#sound');
  // The game turns the sound off and writes its settings in the same frame; then the page's
  // copy of them to its storage must have finished.
  if (await waitFor(page, 'the sound off', () => window.korvessa.muted)) {
    await waitFor(page, 'the settings in the page\'s storage',
                  (asked) => window.korvessa.saves.done >= asked,
                  await page.evaluate(() => window.korvessa.saves.asked));
  }
  await load();
  const kept = await page.evaluate(() => [window.korvessa.muted,
                                          document.getElementById('sound').textContent,
                                          new TextDecoder().decode(Module.FS.readFile(
                                              '/home/web_user/.config/korvessa/settings.txt'))]);
  check('the settings are kept in the page\'s storage from one visit to the next',
        storage === 'kept' && kept[0] === true && kept[1] === 'Sound: off' &&
            /muted\s*=\s*(1|true)/.test(kept[2]),
        `storage ${storage}; after a reload muted ${kept[0]}, "${kept[1]}"`);
  await context.close();

  const denied = await openGame(browser, `${base}/korvessa.html`, {
    initScript: () => {
      Object.defineProperty(window, 'indexedDB', {
        get() { throw new DOMException('The user denied permission to access the database.',
                                       'SecurityError'); },
      });
    },
  });
  await waitUntilUpdate(denied.page, 60);
  const state = await denied.page.evaluate(() => [window.korvessa.running, window.korvessa.storage]);
  await denied.page.click('#sound');
  // The game turns the sound off and would write its settings; a few frames more for anything
  // that goes wrong after.
  await waitFor(denied.page, 'the sound off', () => window.korvessa.muted);
  await waitUpdates(denied.page, 10);
  check('where the browser denies storage the game runs, quietly without it',
        state[0] && state[1] === 'none' && denied.problems.length === 0 && problems.length === 0,
        `running ${state[0]}, storage ${state[1]}; ${[...denied.problems, ...problems].join('; ')}`);
  await denied.context.close();
}

// --- Load errors a player can read ---
async function runLoadErrors(browser, base) {
  const cases = [
    ['korvessa.js', (r) => r.fulfill({ status: 404, body: 'not found' }),
     /^Korvessa could not load korvessa\.js \(HTTP 404[^)]*\)\. Check that it is on the server beside this page, then reload\.$/],
    ['korvessa.wasm', (r) => r.fulfill({ status: 404, body: 'not found' }),
     /^Korvessa could not load korvessa\.wasm \(HTTP 404[^)]*\)\. Check that it is on the server/],
    ['korvessa.data', (r) => r.abort('connectionreset'),
     /^Korvessa could not load korvessa\.data: the server did not answer/],
    ['korvessa.wasm', (r) => r.fulfill({ status: 200, body: 'this is no WebAssembly' }),
     /^Korvessa could not start: korvessa\.wasm is damaged .*Upload it to the server again/],
  ];
  for (const [file, answer, expected] of cases) {
    const context = await browser.newContext({ viewport: { width: 640, height: 480 } });
    const page = await context.newPage();
    page.on('console', () => {});
    await page.route(`**/${file}`, answer);
    await page.goto(`${base}/korvessa.html`);
    await page.waitForFunction(() => getComputedStyle(document.getElementById('message'))
                                          .display !== 'none', null, { timeout: 30000 })
      .catch(() => {});
    const text = await page.evaluate(() => document.getElementById('message').textContent);
    const lines = text.split('\n').length;
    check(`a page whose ${file} ${/damaged/.test(expected.source) ? 'is damaged' : 'fails'} ` +
          'says so in one line', expected.test(text) && lines === 1, `"${text}"`);
    await context.close();
  }
}

// --- "click to start" clear of every button, at every size ---
async function runHintPlacement(browser, base) {
  const sizes = [[640, 480], [390, 844], [844, 390], [600, 400], [1280, 960], [1024, 500],
                 [320, 480]];
  const bad = [];
  for (const [w, h] of sizes) {
    const g = await openGame(browser, `${base}/korvessa.html`, { viewport: { width: w, height: h } });
    const boxes = await g.page.evaluate(() => {
      const r = (el) => el.getBoundingClientRect();
      return { hint: r(document.getElementById('start')),
               buttons: [...document.querySelectorAll('#buttons button')].map(r),
               shown: getComputedStyle(document.getElementById('start')).display !== 'none' };
    });
    // The title's own buttons (game pixels) as the page shows them.
    const game = [];
    for (const [x, y] of [[280, 380], [280, 420]]) {
      const a = await pagePoint(g.page, x, y);
      const b = await pagePoint(g.page, x + 80, y + 20);
      game.push({ left: a.x, top: a.y, right: b.x, bottom: b.y });
    }
    const hits = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom &&
                           b.top < a.bottom;
    const inside = boxes.hint.left >= 0 && boxes.hint.top >= 0 && boxes.hint.right <= w &&
                   boxes.hint.bottom <= h;
    if (!boxes.shown || !inside || [...game, ...boxes.buttons].some((b) => hits(boxes.hint, b))) {
      bad.push(`${w}x${h}: hint at ${Math.round(boxes.hint.left)},${Math.round(boxes.hint.top)}` +
               `-${Math.round(boxes.hint.right)},${Math.round(boxes.hint.bottom)}`);
    }
    await g.context.close();
  }
  check('"click to start" shows clear of the menu\'s and the page\'s buttons at every size',
        bad.length === 0, bad.join('; ') || `${sizes.length} sizes`);
}

// --- The start at 4 Mbit/s, served as a host should ---
async function runSlowStart(browser, base) {
  const context = await browser.newContext({ viewport: { width: 640, height: 480 } });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
  await cdp.send('Network.emulateNetworkConditions',
                 { offline: false, latency: 40, downloadThroughput: 4e6 / 8, uploadThroughput: 1e6 / 8 });
  const readings = [];
  const bytes = {};
  const started = {};
  cdp.on('Network.requestWillBeSent', (e) => {
    started[e.request.url.replace(/.*\//, '')] = e.timestamp;
  });
  cdp.on('Network.loadingFinished', (e) => { bytes[e.requestId] = e.encodedDataLength; });
  await page.exposeFunction('reportProgress', (value, max) => readings.push([value, max]));
  // The bar is read every 50 ms of real time: what is measured here is a download, paced by the
  // throttled line, not by the game.
  await page.addInitScript(() => {
    setInterval(() => {
      const bar = document.getElementById('progress');
      if (bar && window.reportProgress) {
        window.reportProgress(bar.value, bar.max);
      }
    }, 50);
  });
  await page.goto(`${base}/korvessa.html`);
  await page.waitForFunction(() => window.korvessa && window.korvessa.running, null,
                             { timeout: LOAD_TIMEOUT_MS, polling: 50 });
  const shownAt = await page.evaluate(() => window.korvessa.shownAt);
  const titleSentAt = Object.values(started).reduce((a, b) => Math.min(a, b), Infinity);
  const beforeTitle = Object.values(bytes).reduce((a, b) => a + b, 0);
  await page.waitForFunction(() => Object.values(Module.korvessaPage.lateFiles)
                                   .every((s) => s === 'here'), null, { timeout: LOAD_TIMEOUT_MS });
  const total = Object.values(bytes).reduce((a, b) => a + b, 0);
  const all = ['korvessa.js', 'korvessa.wasm', 'korvessa.data']
                  .reduce((n, f) => n + fs.statSync(path.join(pageDir, f)).size, 0);
  const partial = readings.filter(([v, m]) => m === all && v > 0 && v < m).length;
  const gone = await page.evaluate(() => getComputedStyle(document.getElementById('loading')).display);
  check('a progress bar covers the code and the data together, then goes',
        partial >= 2 && gone === 'none',
        `${partial} readings part-way to ${all} bytes; the bar's panel: ${gone}`);
  check('the music comes after the title',
        started['menu.mp3'] !== undefined && (started['menu.mp3'] - titleSentAt) * 1000 >= shownAt - 100,
        `menu.mp3 asked for ${Math.round((started['menu.mp3'] - titleSentAt) * 1000)} ms in, ` +
            `the title at ${Math.round(shownAt)} ms`);
  console.log(`# at 4 Mbit/s (gzip): the title after ${(shownAt / 1000).toFixed(2)} s, ` +
              `${(beforeTitle / 1e6).toFixed(2)} MB down by then, ${(total / 1e6).toFixed(2)} MB ` +
              'with the music');
  await context.close();
}

main().then(() => {
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
}, (err) => {
  console.error(`test-web: error: ${err.stack || err}`);
  console.log(`${passed} passed, ${failed + 1} failed`);
  process.exit(1);
});

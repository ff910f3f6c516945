// The page on a phone, in headless Chromium with touch emulation: a whole game played by fingers
// alone in a 844x390 landscape page at 3x (title, both arms, the dash, the result), its kept best
// run verified on Linux at the page's best, no scrolling or zooming meanwhile; the upright page
// asks to turn the phone; the manifest a browser installs from; after one visit the page starts
// and plays offline; a new version of the site replaces the kept files whole and keeps the best.
//
//   node touch_test.mjs URL SITE_DIR LINUX_REPLAY SOURCE_DIR OUT_DIR
// SITE_DIR is the served copy of the site, changed here for the new version.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const [url, siteDir, linuxReplay, sourceDir, outDir] = process.argv.slice(2);
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const failures = [];
const log = [];
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
}

const PHONE_UA = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Mobile Safari/537.36';
const phone = (width, height) => ({
  viewport: { width, height, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: width > height },
  userAgent: PHONE_UA,
});

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'stonestomp-touch-'));
const runDir = fs.mkdtempSync(path.join(os.tmpdir(), 'stonestomp-touch-run-'));
const browser = await puppeteer.launch({
  executablePath: chromium,
  headless: true,
  userDataDir: profile,
  protocolTimeout: 60000,
  timeout: 30000,
  args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
         '--disable-component-update', '--disable-sync', '--mute-audio',
         '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
         '--disable-backgrounding-occluded-windows'],
});
const watchdog = setTimeout(() => { console.log('FAIL the touch test took too long'); process.exit(1); }, 840000);

try {
  const errors = [];
  const page = await browser.newPage();
  page.on('console', (m) => {
    log.push(`${m.type()}: ${m.text()}`);
    // Offline, the browser's own failed update check of the worker is no fault of the page.
    if (m.type() === 'error' && !/ERR_INTERNET_DISCONNECTED/.test(m.text())) errors.push(m.text());
  });
  page.on('pageerror', (e) => errors.push(String(e)));
  const cdp = await page.createCDPSession();

  async function waitFor(fn, ms, what, ...args) {
    try {
      await page.waitForFunction(fn, { timeout: ms, polling: 50 }, ...args);
    } catch {
      check(false, `waiting for ${what}`);
      throw new Error(`gave up waiting for ${what}`);
    }
  }
  async function load(reload) {
    if (reload) await page.reload({ waitUntil: 'load', timeout: 30000 });
    else await page.goto(url, { waitUntil: 'load', timeout: 30000 });
    await waitFor(() => window.Module && Module.stonestompStats && Module.stonestompStats.firstPresent > 0, 30000,
                  'the first picture');
  }
  const passes = () => page.evaluate(() => Module.stonestompStats.passes);
  async function waitPasses(count) {
    const target = (await passes()) + count;
    await waitFor((n) => Module.stonestompStats.passes >= n, 60000 + count * 100, `${count} passes`, target);
  }
  const box = (selector) => page.$eval(selector, (e) => {
    const r = e.getBoundingClientRect();
    return { x: r.left, y: r.top, w: r.width, h: r.height };
  });
  // Game pixels to the page's CSS pixels over the canvas.
  async function onCanvas(x, y) {
    const c = await box('#canvas');
    return { x: c.x + (x + 0.5) * c.w / 640, y: c.y + (y + 0.5) * c.h / 480 };
  }
  async function centre(selector) {
    const b = await box(selector);
    return { x: b.x + b.w / 2, y: b.y + b.h / 2 };
  }
  // Several fingers at once: `down` maps a finger's id to its point; each call sends the change.
  const down = new Map();
  async function fingers(type) {
    const touchPoints = [...down].map(([id, p]) => ({ x: p.x, y: p.y, id }));
    await cdp.send('Input.dispatchTouchEvent', { type, touchPoints });
  }
  async function press(id, point) { down.set(id, point); await fingers('touchStart'); }
  async function slide(id, point) { down.set(id, point); await fingers('touchMove'); }
  async function lift(id) { down.delete(id); await fingers('touchEnd'); }
  async function tapCanvas(x, y) {
    const p = await onCanvas(x, y);
    await page.touchscreen.tap(p.x, p.y);
    await waitPasses(4);
  }
  const readBest = () => page.evaluate(() => {
    try { const b = Module.FS.readFile('/Data/Score.dat'); return b[0] | b[1] << 8 | b[2] << 16 | b[3] << 24; } catch { return -1; }
  });
  // Nothing on the page moved or zoomed: no scroll, the visual viewport at scale 1 where it began.
  const still = () => page.evaluate(() => window.scrollX === 0 && window.scrollY === 0 &&
    document.scrollingElement.scrollTop === 0 && visualViewport.scale === 1 &&
    visualViewport.offsetLeft === 0 && visualViewport.offsetTop === 0);
  async function startByTouch() {
    await page.touchscreen.tap(...Object.values(await centre('#overlay')));
    await waitFor(() => document.getElementById('overlay').style.display === 'none', 5000, 'the overlay to go');
    await waitPasses(10);
    await tapCanvas(320, 240);  // skips the intro
    await waitPasses(30);
    await tapCanvas(120, 212);  // Start
    await waitPasses(340);      // the leaving animation and the start sequence
  }

  // A phone held sideways: the picture fills the height, the pads beside it, the hint on the overlay.
  await page.emulate(phone(844, 390));
  await load(false);
  const canvas = await box('#canvas');
  check(Math.abs(canvas.h - 390) < 1 && Math.abs(canvas.w - 520) < 1,
        `the picture fills the landscape screen's height (${canvas.w}x${canvas.h})`);
  const layout = await page.evaluate(() => {
    const c = document.getElementById('canvas').getBoundingClientRect();
    return ['pad-rear', 'pad-front', 'pad-dash', 'fullscreen', 'settings'].map((id) => {
      const r = document.getElementById(id).getBoundingClientRect();
      const beside = r.right <= c.left + 0.5 || r.left >= c.right - 0.5;
      return { id, shown: r.width > 0 && getComputedStyle(document.getElementById(id)).display !== 'none', beside };
    });
  });
  check(layout.every((l) => l.shown && l.beside), `the pads and the full-screen and settings buttons are beside the picture: ${JSON.stringify(layout)}`);
  const hint = await page.$eval('#overlay', (o) => o.textContent);
  check(/^Tap to start/.test(hint) && /REAR ARM/.test(hint) && /DASH/.test(hint), `a first visit's overlay explains the touch controls: ${hint}`);
  check(await still(), 'the page starts unscrolled and unzoomed');

  // The manifest a browser offers installing from, with its icons at their sizes.
  await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
  const manifest = await cdp.send('Page.getAppManifest');
  const parsed = JSON.parse(manifest.data || '{}');
  check(manifest.errors.length === 0 && parsed.name === 'StoneStomp' && parsed.short_name &&
        parsed.orientation === 'landscape' && ['fullscreen', 'standalone'].includes(parsed.display) &&
        parsed.theme_color && parsed.background_color,
        `the manifest parses with the fields for installing (${JSON.stringify(manifest.errors)})`);
  for (const size of [192, 512]) {
    const icon = (parsed.icons || []).find((i) => i.sizes === `${size}x${size}`);
    const bytes = icon ? await page.evaluate(async (src) => Array.from(new Uint8Array(await (await fetch(src)).arrayBuffer())), icon.src) : [];
    const png = Buffer.from(bytes);
    const real = png.length > 24 ? [png.readUInt32BE(16), png.readUInt32BE(20)] : [];
    check(real[0] === size && real[1] === size, `the ${size} px icon is a ${size}x${size} PNG (${real.join('x')})`);
  }
  const installable = await cdp.send('Page.getInstallabilityErrors').catch((e) => ({ failed: e.message }));
  check(installable.installabilityErrors && installable.installabilityErrors.length === 0,
        `Chromium finds the page installable: ${JSON.stringify(installable)}`);

  // A whole game by touch from a stored best of 0, so that it sets a best: both arms charged and
  // thrown at the aim, the dash.
  await page.evaluate(() => new Promise((resolve, reject) => {
    Module.FS.writeFile('/Data/Score.dat', new Uint8Array(4));
    Module.FS.syncfs(false, (e) => e ? reject(e) : resolve());
  }));
  await load(true);
  await startByTouch();
  const savesBefore = await page.evaluate(() => Module.stonestompSaves);
  const rear = await centre('#pad-rear'), front = await centre('#pad-front'), dash = await centre('#pad-dash');
  const started = Date.now();
  let stillThroughout = true;
  // Punches at mountains repair the golem: after the first rounds it only dashes, to fall sooner.
  for (let round = 0; await page.evaluate(() => Module.stonestompSaves) === savesBefore; ++round) {
    if (Date.now() - started > 300000) throw new Error('no game over by touch');
    if (round < 2) {
      await press(1, await onCanvas(420 + round * 60, 180));  // the aim: the left thumb
      await slide(1, await onCanvas(460, 150 + round * 40));
      await press(2, front);  // the front arm: charge, then punch at the aim
      await waitPasses(30);
      await lift(2);
      await waitPasses(40);
      await press(3, rear);   // the rear arm
      await waitPasses(20);
      await lift(3);
      await lift(1);
      await waitPasses(40);
    }
    await press(4, dash);   // the dash, a quick touch
    await lift(4);
    await waitPasses(130);
    stillThroughout = stillThroughout && await still();
  }
  const best = await readBest();
  check(best > 0, `the game by touch ended and stored a best (${best})`);
  check(stillThroughout && await still(), 'nothing scrolled or zoomed during the game');
  await waitPasses(300);
  const tapsBefore = await page.evaluate(() => Module.stonestompTouch.taps);
  await tapCanvas(320, 240);  // the result screen back to the title
  check(await page.evaluate(() => Module.stonestompTouch.taps) === tapsBefore + 1, 'a tap on the result screen was a click');
  await waitPasses(150);

  // The settings by touch: the button opens them, a tap on the Mute row (the third, the page having
  // no window rows) switches it, the button closes them and the change is stored.
  await page.touchscreen.tap(...Object.values(await centre('#settings')));
  await waitFor(() => Module.stonestompSettings && Module.stonestompSettings.open, 5000, 'the settings opened by a tap');
  const muteRow = await onCanvas(200, 62 + 2 * 20 + 10);
  await page.touchscreen.tap(muteRow.x, muteRow.y);  // no pass runs to wait for while they are open
  await sleep(300);
  const turnBeforeSettings = await page.evaluate(() => Module.stonestompLock.turn);
  await page.touchscreen.tap(...Object.values(await centre('#settings')));
  await waitFor((turn) => !Module.stonestompSettings.open && Module.stonestompLock.turn > turn &&
                Module.stonestompLock.state === 0, 10000, 'the settings closed by a tap and stored', turnBeforeSettings);
  const settingsText = await page.evaluate(() => {
    try { return new TextDecoder().decode(Module.FS.readFile('/Data/Settings.txt')); } catch { return ''; }
  });
  check(/^mute 1$/m.test(settingsText), `a tap on the settings' Mute row muted the game (${settingsText.trim()})`);
  await waitPasses(30);

  // The kept best run, downloaded by tapping the page's button, verifies on Linux at the page's best.
  const downloads = path.join(runDir, 'downloads');
  fs.mkdirSync(downloads);
  for (const part of ['image', 'sound']) fs.symlinkSync(path.join(sourceDir, 'game', part), path.join(runDir, part));
  await browser.defaultBrowserContext().setDownloadBehavior({ policy: 'allow', downloadPath: downloads });
  await page.touchscreen.tap(...Object.values(await centre('#download')));
  const downloaded = path.join(downloads, 'BestRun.txt');
  for (let waited = 0; !fs.existsSync(downloaded) && waited < 10000; waited += 100) await sleep(100);
  const run = fs.existsSync(downloaded) ? fs.readFileSync(downloaded, 'utf8') : '';
  const metres = `${Math.floor(best / 100)}.${String(best % 100).padStart(2, '0')} m`;
  const held = run.split('\n').filter((l) => /^\d+ -?\d+ -?\d+ \d+$/.test(l)).map((l) => Number(l.split(' ')[3]));
  check([1, 2, 4].every((bit) => held.some((b) => b & bit)), 'the run holds both arms and the dash');
  fs.writeFileSync(path.join(runDir, 'BestRun.txt'), run);
  const verified = spawnSync(linuxReplay, ['--verify', 'BestRun.txt'], { cwd: runDir, timeout: 120000, encoding: 'utf8' });
  const said = (verified.stdout + verified.stderr).trim();
  check(run.length > 0 && verified.status === 0 && said.includes(metres),
        `the downloaded touch run verifies on Linux at the page's ${metres} (${said})`);

  // Upright: the page asks to turn the phone, and the game holds still.
  await page.emulate(phone(390, 844));
  await sleep(300);
  const turn = await page.$eval('#turn', (t) => ({ shown: getComputedStyle(t).display !== 'none', text: t.textContent }));
  check(turn.shown && /Turn your phone/.test(turn.text), `the upright page asks to turn the phone: ${turn.text}`);
  const uprightFrom = await passes();
  await sleep(1000);
  check(await passes() <= uprightFrom + 1, 'the game holds still while the phone is upright');
  await page.emulate(phone(844, 390));
  await sleep(300);
  const sidewaysFrom = await passes();
  await sleep(1000);
  check(await passes() > sidewaysFrom + 10, 'turned sideways again, the game goes on');

  // Offline after that one visit: the page starts from the kept files and plays a game.
  await page.setOfflineMode(true);
  await load(true);
  check(await page.evaluate(() => navigator.serviceWorker.controller !== null), 'offline, the service worker serves the page');
  check(await readBest() === best, 'offline, the best is there');
  check(await page.$eval('#overlay', (o) => o.textContent) === 'Tap to start', 'a later visit just asks for a tap');
  await startByTouch();
  const offlineFrom = await passes();
  await press(5, dash);
  await lift(5);
  await waitPasses(60);
  check(await passes() >= offlineFrom + 60 && await page.evaluate(() => Module.stonestompTouch.buttons === 0),
        'offline, a game starts and plays');
  // The browser's back during a game asks first, the game held still; Keep playing goes on.
  await page.goBack({ timeout: 10000 }).catch(() => null);
  await waitFor(() => document.getElementById('leave').classList.contains('open'), 5000, 'the question before leaving');
  const askedFrom = await passes();
  await sleep(1000);
  check(await passes() <= askedFrom + 1 && (await page.evaluate(() => location.href)) === url,
        'back during a game asks before leaving, and the game holds still');
  await page.touchscreen.tap(...Object.values(await centre('#stay')));
  await waitPasses(30);
  check(!(await page.evaluate(() => document.getElementById('leave').classList.contains('open'))), 'Keep playing goes back to the game');
  await page.setOfflineMode(false);

  // A new version of the site: the open page keeps its version until the player takes the new one,
  // which then comes whole, with the best kept.
  const mark = `<!-- version two ${Date.now()} -->`;
  fs.appendFileSync(path.join(siteDir, 'index.html'), mark + '\n');
  fs.appendFileSync(path.join(siteDir, 'touch.js'), `// ${mark}\n`);
  const stamped = spawnSync('python3', [path.join(sourceDir, 'tools/stamp_web_worker.py'), siteDir], { encoding: 'utf8' });
  check(stamped.status === 0, `the changed site is stamped (${stamped.stdout.trim()})`);
  const oldCaches = await page.evaluate(() => caches.keys());
  await load(true);
  await waitFor(() => document.getElementById('update').classList.contains('open'), 30000, 'the new version to be offered');
  const served = (m) => page.evaluate(async (marked) => ({
    page: (await (await fetch('./')).text()).includes(marked),
    touch: (await (await fetch('touch.js')).text()).includes(marked),
    caches: await caches.keys(),
  }), m);
  const beforeTaking = await served(mark);
  check(!beforeTaking.page && !beforeTaking.touch, 'until taken, the page and its files are the old version\'s');
  await Promise.all([page.waitForNavigation({ waitUntil: 'load', timeout: 30000 }),
                     page.touchscreen.tap(...Object.values(await centre('#reload')))]);
  await waitFor(() => window.Module && Module.stonestompStats && Module.stonestompStats.firstPresent > 0, 30000,
                'the new version\'s first picture');
  await waitFor(async () => (await caches.keys()).length === 1, 10000, 'the old version\'s files to go');
  const after = await served(mark);
  check(after.page && after.touch, 'the new version\'s page and files are served');
  check(after.caches.length === 1 && !oldCaches.includes(after.caches[0]),
        `the new version's files replaced the old ones whole (${oldCaches} to ${after.caches})`);
  check(await readBest() === best, `the best survived the update (${await readBest()})`);
  await page.setOfflineMode(true);
  await load(true);
  check((await served(mark)).page, 'offline, the new version starts');
  await page.setOfflineMode(false);
  check(errors.length === 0, `no console error${errors.length ? ': ' + errors.join(' | ') : ''}`);
} catch (error) {
  check(false, `the touch test ran to its end (${error.message})`);
} finally {
  clearTimeout(watchdog);
  fs.writeFileSync(path.join(outDir, 'touch-console.txt'), log.join('\n') + '\n');
  await Promise.race([browser.close(), sleep(10000)]);
  browser.process()?.kill('SIGKILL');
  for (const dir of [profile, runDir]) fs.rmSync(dir, { recursive: true, force: true });
}
process.exit(failures.length === 0 ? 0 : 1);

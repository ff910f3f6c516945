// The served page in Debian's headless Chromium: start overlay, intro skipped, a whole game played
// with mouse events, pictures matching the desktop's, the best kept in IndexedDB over a reload and
// shown on the title, the best run downloaded and verified on Linux, two tabs of one profile that
// never lose the better best, the settings opened by their button with a volume kept over a
// reload, no console error, and the page's own timings.
//
//   node page_test.mjs URL LINUX_REPLAY SOURCE_DIR OUT_DIR
// The desktop pictures come from the Linux replay tool playing tests/replays/full_game.txt.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { readPng, readBmp, differingPixels } from './pictures.mjs';

const [url, linuxReplay, sourceDir, outDir] = process.argv.slice(2);
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const failures = [];
const results = {};
const log = [];  // everything the page said, kept in OUT_DIR/console.txt
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
}

// Rectangles [x1, y1, x2, y2) that hold still in these moments, in both builds: away from the
// cursor, the golem's idle motion and the scrolling field.
const TITLE_FRAME = 9;   // full_game.txt: the intro skipped, the menu up, the cursor at 320, 240
const TITLE_STATIC = [[0, 0, 640, 180], [0, 180, 240, 480], [240, 385, 640, 480]];
const BATTLE_FRAME = 333; // the start sequence over, the golem at its start, no button yet
const BATTLE_STATIC = [[338, 362, 560, 385], [338, 420, 634, 474]];  // the HUD panel inside its rounded corners

// The desktop's pictures of full_game.txt's frames 9 and 333 from a game folder whose score file
// holds `best` (none: the first visit's default); the folder of frame-NNNNNN.bmp files.
// CPU time (ms) used so far by this test's Chromium processes (found by their profile folder):
// the renderer that runs the game, and all of them. The machine's load does not inflate it as
// it does the page's wall-clock timings.
function chromiumCpu() {
  const tick = 10;  // Linux's USER_HZ of 100
  let renderer = 0, all = 0;
  for (const pid of fs.readdirSync('/proc').filter((n) => /^\d+$/.test(n))) {
    try {
      const command = fs.readFileSync(`/proc/${pid}/cmdline`, 'latin1');
      if (!command.includes(profile)) continue;
      const fields = fs.readFileSync(`/proc/${pid}/stat`, 'latin1').split(') ')[1].split(' ');
      const ms = (Number(fields[11]) + Number(fields[12])) * tick;  // utime + stime
      all += ms;
      if (command.includes('--type=renderer')) renderer += ms;
    } catch { /* gone meanwhile */ }
  }
  return { renderer, all };
}

const temporary = [];
function desktopShots(best) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'stonestomp-desktop-'));
  temporary.push(dir);
  fs.mkdirSync(path.join(dir, 'Data'));
  fs.mkdirSync(path.join(dir, 'shots'));
  for (const part of ['image', 'sound']) fs.symlinkSync(path.join(sourceDir, 'game', part), path.join(dir, part));
  if (best !== undefined) {
    const bytes = Buffer.alloc(4);
    bytes.writeUInt32LE(best);
    fs.writeFileSync(path.join(dir, 'Data', 'Score.dat'), bytes);
  }
  const run = spawnSync(linuxReplay, [path.join(sourceDir, 'tests/replays/full_game.txt'), '--shots',
                                      `${TITLE_FRAME},${BATTLE_FRAME}`, '--shot-dir', 'shots'],
                        { cwd: dir, timeout: 120000, stdio: 'inherit' });
  if (run.status !== 0) throw new Error(`the desktop replay failed (${run.status ?? run.signal})`);
  return path.join(dir, 'shots');
}

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'stonestomp-chromium-'));
const browser = await puppeteer.launch({
  executablePath: chromium,
  headless: true,
  userDataDir: profile,
  protocolTimeout: 60000,
  timeout: 30000,
  args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
         '--disable-component-update', '--disable-sync', '--mute-audio',
         '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
         '--disable-backgrounding-occluded-windows', '--window-size=800,600'],
});
// Whatever happens, the browser does not outlive the test.
const watchdog = setTimeout(() => { console.log('FAIL the page test took too long'); process.exit(1); }, 720000);

try {
  // The tab the helpers below drive; the two-tab part at the end switches it.
  const errors = [];
  async function newTab() {
    const tab = await browser.newPage();
    await tab.setViewport({ width: 800, height: 600, deviceScaleFactor: 1 });
    tab.on('console', (m) => {
      log.push(`${m.type()}: ${m.text()}`);
      if (m.type() === 'error') errors.push(m.text());
    });
    tab.on('pageerror', (e) => errors.push(String(e)));
    tab.on('requestfailed', (r) => errors.push(`request failed: ${r.url()}`));
    return tab;
  }
  let page = await newTab();

  async function waitFor(fn, ms, what, ...args) {
    try {
      await page.waitForFunction(fn, { timeout: ms, polling: 50 }, ...args);
      return true;
    } catch {
      check(false, `waiting for ${what}`);
      throw new Error(`gave up waiting for ${what}`);
    }
  }
  // Loads (or reloads) the page until the game has shown its first picture; the ms since navigation.
  async function load(reload) {
    if (reload) await page.reload({ waitUntil: 'load', timeout: 30000 });
    else await page.goto(url, { waitUntil: 'load', timeout: 30000 });
    await waitFor(() => window.Module && Module.stonestompStats && Module.stonestompStats.firstPresent > 0, 30000,
                  'the first picture');
    return page.evaluate(() => Module.stonestompStats.firstPresent);
  }
  async function canvasBox() {
    return page.$eval('#canvas', (c) => { const r = c.getBoundingClientRect(); return { x: r.left, y: r.top, w: r.width, h: r.height }; });
  }
  // Mouse input in game pixels; a press is held long enough for the game's 16 ms pass to see it.
  async function moveTo(x, y) {
    const box = await canvasBox();
    await page.mouse.move(box.x + (x + 0.5) * box.w / 640, box.y + (y + 0.5) * box.h / 480);
  }
  // The game's own progress, so a slow machine only makes the test slower: passes presented so far.
  const passes = () => page.evaluate(() => Module.stonestompStats.passes);
  async function waitPasses(count) {
    const target = (await passes()) + count;
    await waitFor((n) => Module.stonestompStats.passes >= n, 60000 + count * 100, `${count} passes`, target);
  }
  async function click(x, y, button = 'left') {
    await moveTo(x, y);
    await page.mouse.down({ button });
    await waitPasses(3);
    await page.mouse.up({ button });
    await waitPasses(3);
  }
  async function startGame() {
    await page.click('#overlay');
    await waitFor(() => document.getElementById('overlay').style.display === 'none', 5000, 'the overlay to go');
    await waitPasses(10);
    await click(320, 240);  // skips the intro
    await waitPasses(30);
  }
  async function shot(name) {
    const box = await canvasBox();
    const png = await page.screenshot({ clip: { x: box.x, y: box.y, width: 640, height: 480 }, type: 'png' });
    fs.writeFileSync(path.join(outDir, `${name}.png`), png);
    return readPng(png);
  }
  function compare(name, picture, shots, frame, regions) {
    const desktop = readBmp(fs.readFileSync(path.join(shots, `frame-${String(frame).padStart(6, '0')}.bmp`)));
    const differing = regions.map((r) => differingPixels(picture, desktop, r));
    check(differing.every((n) => n === 0), `${name} matches the desktop picture of frame ${frame} in its still regions (differing pixels: ${differing.join(', ')})`);
  }
  const readBest = () => page.evaluate(() => {
    try { const b = Module.FS.readFile('/Data/Score.dat'); return b[0] | b[1] << 8 | b[2] << 16 | b[3] << 24; } catch { return -1; }
  });
  const saveData = () => page.evaluate(() => new Promise((resolve, reject) => Module.FS.syncfs(false, (e) => e ? reject(e) : resolve())));

  // A fresh profile: the title, its picture, then a best of 0 stored, so the next game sets a best.
  const firstVisit = desktopShots();
  results.firstPictureMs = await load(false);
  check(await page.$eval('#overlay', (o) => o.textContent) === 'Click to start', 'the start overlay asks for a click');
  check(await page.$eval('#download', (b) => b.hidden), 'no best run to download on a first visit');
  await startGame();
  // Every move reaches the game, also one made while a pass waits between its reading of the
  // pointer and its confinement of it.
  const missed = [];
  for (const [x, y] of [[100, 100], [500, 60], [630, 470], [5, 300], [320, 240]]) {
    await moveTo(x, y);
    await waitPasses(3);
    const seen = await page.evaluate(() => [Module.stonestompInput.x, Module.stonestompInput.y]);
    if (seen[0] !== x || seen[1] !== y) missed.push(`${x},${y} seen as ${seen}`);
  }
  check(missed.length === 0, `the title follows the pointer${missed.length ? ': ' + missed.join('; ') : ''}`);
  await waitPasses(5);
  compare('the title', await shot('title'), firstVisit, TITLE_FRAME, TITLE_STATIC);
  check(await readBest() === 3000000, 'a first visit starts with the default best');
  await page.evaluate(() => Module.FS.writeFile('/Data/Score.dat', new Uint8Array(4)));
  await saveData();

  // A whole game: Start, the start sequence, dashes until the golem falls, the result clicked away.
  results.firstPictureAfterReloadMs = await load(true);
  check(await readBest() === 0, 'the stored best of 0 came back after a reload');
  await startGame();
  await click(120, 212);  // Start
  await moveTo(320, 240);
  await waitPasses(340);  // the leaving animation and the start sequence, 320 passes
  compare('the battle', await shot('battle'), firstVisit, BATTLE_FRAME, BATTLE_STATIC);
  const savesBefore = await page.evaluate(() => { const s = Module.stonestompStats; s.work = []; s.presents = []; return Module.stonestompSaves; });
  const started = Date.now();
  const cpuBefore = chromiumCpu();
  while (await page.evaluate(() => Module.stonestompSaves) === savesBefore) {
    if (Date.now() - started > 180000) { check(false, 'the game ends within 180 s of dashing'); throw new Error('no game over'); }
    await click(400, 200, 'middle');  // a dash: 10 HP a pass for two seconds
    await waitPasses(130);
  }
  const stats = await page.evaluate(() => { const s = Module.stonestompStats; return { work: s.work.slice(), presents: s.presents.slice() }; });
  const cpuAfter = chromiumCpu();
  const best = await readBest();
  check(best > 0, `the game over stored a new best (${best})`);
  await waitPasses(300);
  await click(320, 240);  // the result screen back to the title
  await waitPasses(150);
  check(errors.length === 0, `no console error during the game${errors.length ? ': ' + errors.join(' | ') : ''}`);

  const work = stats.work.filter((w) => w >= 0).sort((a, b) => a - b);
  const intervals = stats.presents.slice(1).map((t, i) => t - stats.presents[i]).sort((a, b) => a - b);
  const span = stats.presents[stats.presents.length - 1] - stats.presents[0];
  results.battlePasses = stats.presents.length;
  results.workMedianMs = work[Math.floor(work.length / 2)];
  results.workP99Ms = work[Math.floor(work.length * 0.99)];
  results.intervalMedianMs = intervals[Math.floor(intervals.length / 2)];
  results.intervalP99Ms = intervals[Math.floor(intervals.length * 0.99)];
  results.updatesPerSecond = ((stats.presents.length - 1) * 1000) / span;
  results.rendererCpuPerPassMs = (cpuAfter.renderer - cpuBefore.renderer) / stats.presents.length;
  results.chromiumCpuPerPassMs = (cpuAfter.all - cpuBefore.all) / stats.presents.length;
  results.best = best;
  results.loadAverage = os.loadavg()[0];  // the figures are only as good as the machine was idle

  // The best survives one more reload and is what the title reads.
  await load(true);
  check(await readBest() === best, 'the best came back after a reload');
  // The run that set it was kept beside it; the page's download gives it byte for byte, and it
  // plays back on Linux to the same best.
  const runBytes = Buffer.from(await page.evaluate(() => {
    try { return Array.from(Module.FS.readFile('/Data/BestRun.txt')); } catch { return []; }
  }));
  check(runBytes.length > 0, 'the best run came back after a reload');
  const runDir = fs.mkdtempSync(path.join(os.tmpdir(), 'stonestomp-run-'));
  temporary.push(runDir);
  for (const part of ['image', 'sound']) fs.symlinkSync(path.join(sourceDir, 'game', part), path.join(runDir, part));
  const downloads = path.join(runDir, 'downloads');
  fs.mkdirSync(downloads);
  await browser.defaultBrowserContext().setDownloadBehavior({ policy: 'allow', downloadPath: downloads });
  check(!(await page.$eval('#download', (b) => b.hidden)), 'the page offers the best run for download');
  await page.click('#download');
  const downloaded = path.join(downloads, 'BestRun.txt');
  for (let waited = 0; !fs.existsSync(downloaded) && waited < 10000; waited += 100) await sleep(100);
  const file = fs.existsSync(downloaded) ? fs.readFileSync(downloaded) : Buffer.alloc(0);
  check(file.length > 0 && file.equals(runBytes), `the downloaded best run is the page's, byte for byte (${file.length} and ${runBytes.length} bytes)`);
  fs.writeFileSync(path.join(runDir, 'BestRun.txt'), file);
  const verified = spawnSync(linuxReplay, ['--verify', 'BestRun.txt'], { cwd: runDir, timeout: 120000, encoding: 'utf8' });
  check(file.length > 0 && verified.status === 0,
        `the downloaded best run verifies on Linux (${(verified.stdout + verified.stderr).trim()})`);
  await startGame();
  await moveTo(320, 240);
  await waitPasses(5);
  const shotsWithBest = desktopShots(best);
  compare('the title after the reload', await shot('title-with-best'), shotsWithBest, TITLE_FRAME, TITLE_STATIC);
  // F12 downloads the canvas's own picture, the desktop's in its still regions.
  await page.keyboard.press('F12');
  let f12 = [];
  for (let waited = 0; f12.length === 0 && waited < 10000; waited += 100) {
    await sleep(100);
    f12 = fs.readdirSync(downloads).filter((n) => /^StoneStomp-[-_0-9]+\.png$/.test(n));
  }
  check(f12.length === 1, `F12 downloaded one picture (${f12.join(', ') || 'none'})`);
  if (f12.length === 1) {
    compare('the picture F12 downloaded', readPng(fs.readFileSync(path.join(downloads, f12[0]))), shotsWithBest,
            TITLE_FRAME, TITLE_STATIC);
  }
  // Neither the title's Quit nor Escape ends the game in a page: it goes on drawing.
  await click(120, 353);
  await page.keyboard.press('Escape');
  const before = await passes();
  await sleep(1000);
  check(await passes() > before + 10, 'Quit and Escape leave the game running');
  // The right arrow key moves the page's own pointer (a page cannot move the real one).
  await moveTo(320, 240);
  await waitPasses(3);
  const fromX = await page.evaluate(() => Module.stonestompInput.x);
  await page.keyboard.down('ArrowRight');
  await waitPasses(10);
  await page.keyboard.up('ArrowRight');
  await waitPasses(3);
  const toX = await page.evaluate(() => Module.stonestompInput.x);
  check(toX >= fromX + 20, `the right arrow key moved the pointer in the page (${fromX} to ${toX})`);
  // A scripted gamepad in the standard layout, through the page's navigator.getGamepads: the
  // stick moves the game's pointer and A clicks Start.
  await page.evaluate(() => {
    const pad = { connected: true, mapping: 'standard', axes: [0, 0, 0, 0],
                  buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })) };
    window.stonestompPad = pad;
    navigator.getGamepads = () => [pad, null, null, null];
  });
  const setPad = (change) => page.evaluate(change);
  await moveTo(320, 240);
  await waitPasses(3);
  const padFrom = await page.evaluate(() => [Module.stonestompInput.x, Module.stonestompInput.y]);
  await setPad(() => { stonestompPad.axes[0] = 1; stonestompPad.axes[1] = -0.5; });
  await waitPasses(10);
  await setPad(() => { stonestompPad.axes[0] = 0; stonestompPad.axes[1] = 0; });
  await waitPasses(3);
  const padTo = await page.evaluate(() => [Module.stonestompInput.x, Module.stonestompInput.y]);
  check(padTo[0] >= padFrom[0] + 50 && padTo[1] < padFrom[1],
        `the pad's stick moved the pointer right and up (${padFrom} to ${padTo})`);
  await moveTo(120, 212);  // Start
  await waitPasses(3);
  await setPad(() => { stonestompPad.buttons[0] = { pressed: true, value: 1 }; });
  await waitPasses(3);
  await setPad(() => { stonestompPad.buttons[0] = { pressed: false, value: 0 }; });
  await moveTo(320, 240);
  await waitPasses(340);
  compare('the battle started with A', await shot('battle-by-pad'), shotsWithBest, BATTLE_FRAME, BATTLE_STATIC);

  // Two tabs of one profile, both battles begun from a stored best of 0. The second tab goes to the
  // background (its game holds still); the first dashes from the start, and ends and saves first.
  // The second then only walks: the field hurts a golem that never dashes, and its game ends near
  // 958 m, well short of the dashing game's 1,700 m and more. That worse game ends later: it reads
  // the folder back under the lock and leaves the better best and its run alone.
  await page.evaluate(() => {
    Module.FS.writeFile('/Data/Score.dat', new Uint8Array(4));
    try { Module.FS.unlink('/Data/BestRun.txt'); } catch { /* none yet */ }
  });
  await saveData();
  const firstTab = page;
  const secondTab = page = await newTab();
  await load(false);
  await startGame();
  await click(120, 212);  // Start
  await moveTo(320, 240);
  await waitPasses(340);
  await page.evaluate(() => Object.defineProperty(document, 'hidden', { configurable: true, get: () => true }));
  page = firstTab;
  await page.bringToFront();
  await load(true);
  check(await readBest() === 0, 'the first tab begins from the best of 0');
  await startGame();
  await click(120, 212);
  await moveTo(320, 240);
  await waitPasses(340);  // the start sequence
  const savesBeforeBetter = await page.evaluate(() => Module.stonestompSaves);
  for (const started2 = Date.now(); await page.evaluate(() => Module.stonestompSaves) === savesBeforeBetter;) {
    if (Date.now() - started2 > 180000) throw new Error('no game over in the first tab');
    await click(400, 200, 'middle');
    await waitPasses(130);
  }
  const better = await readBest();
  check(better > 0, `the first tab's better game stored its best (${better})`);
  page = secondTab;
  await page.bringToFront();
  await page.evaluate(() => { delete document.hidden; });
  const turnBefore = await page.evaluate(() => Module.stonestompLock.turn);
  for (const started2 = Date.now(); await page.evaluate(() => Module.stonestompLock.turn) === turnBefore;) {
    if (Date.now() - started2 > 180000) throw new Error('no game over in the second tab');
    await waitPasses(30);
  }
  await waitFor(() => Module.stonestompLock.state === 0, 10000, 'the second tab to let go of the lock');
  check(await readBest() === better, `the worse game, ending later, left the better best (${await readBest()}, ${better})`);
  await load(true);
  check(await readBest() === better, 'after a reload the second tab has the better best');
  check(!(await page.$eval('#download', (b) => b.hidden)), 'the second tab offers the better best run for download');
  const betterRun = await page.evaluate(() => {
    try { return new TextDecoder().decode(Module.FS.readFile('/Data/BestRun.txt')); } catch { return ''; }
  });
  const claimed = `# distance: ${Math.floor(better / 100)}.${String(better % 100).padStart(2, '0')} m\n`;
  check(betterRun.includes(claimed), `the stored run is the better game's (${claimed.trim()})`);
  fs.writeFileSync(path.join(runDir, 'Better.txt'), betterRun);
  const betterVerified = spawnSync(linuxReplay, ['--verify', 'Better.txt'], { cwd: runDir, timeout: 120000, encoding: 'utf8' });
  check(betterVerified.status === 0, `the better run verifies on Linux (${(betterVerified.stdout + betterVerified.stderr).trim()})`);
  await secondTab.close();
  page = firstTab;

  // The settings: the button beside the canvas opens the screen, the game holds still under it, and
  // the music's volume changed there is stored under the tabs' lock and comes back after a reload.
  await load(true);
  await startGame();
  await page.click('#settings');
  await waitFor(() => Module.stonestompSettings && Module.stonestompSettings.open, 5000, 'the settings screen');
  const passesOpen = await passes();
  await sleep(500);
  check(await passes() === passesOpen, 'no pass runs while the settings are open');
  for (let i = 0; i < 3; i++) {
    await page.keyboard.press('ArrowLeft');  // the music, the first row: 100 % to 70 %
    await sleep(100);
  }
  const turnBeforeSettings = await page.evaluate(() => Module.stonestompLock.turn);
  await page.click('#settings');
  await waitFor(() => !Module.stonestompSettings.open, 5000, 'the settings screen to close');
  await waitFor((turn) => Module.stonestompLock.turn > turn && Module.stonestompLock.state === 0, 10000,
                'the settings to be stored', turnBeforeSettings);
  await waitPasses(5);
  await load(true);
  const storedSettings = await page.evaluate(() => {
    try { return new TextDecoder().decode(Module.FS.readFile('/Data/Settings.txt')); } catch { return ''; }
  });
  check(/^music 70$/m.test(storedSettings), `the music's volume came back after a reload (${storedSettings.trim()})`);
  check(errors.length === 0, `no console error at all${errors.length ? ': ' + errors.join(' | ') : ''}`);
} catch (error) {
  check(false, `the page test ran to its end (${error.message})`);
} finally {
  clearTimeout(watchdog);
  fs.writeFileSync(path.join(outDir, 'console.txt'), log.join('\n') + '\n');
  fs.writeFileSync(path.join(outDir, 'results.json'), JSON.stringify(results, null, 2) + '\n');
  console.log(JSON.stringify(results));
  await Promise.race([browser.close(), sleep(10000)]);
  browser.process()?.kill('SIGKILL');
  for (const dir of [profile, ...temporary]) fs.rmSync(dir, { recursive: true, force: true });
}
process.exit(failures.length === 0 ? 0 : 1);

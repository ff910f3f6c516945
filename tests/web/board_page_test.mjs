// The board's page in Debian's headless Chromium with JavaScript off: a run uploaded through the
// form is shown pending, then ranked at the distance the board computed; a name holding <script>
// is shown as text; a forged run is shown rejected with its reason. Given the browser build, the
// board serves it at /play/: a verified run's Watch link plays it there to its end, and the game's
// page submits the best run kept there, and says when it is offline.
//
//   node board_page_test.mjs BOARD REPLAY SOURCE_DIR [SITE_DIR]
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const [boardExe, replay, sourceDir, siteDir] = process.argv.slice(2).map((p) => path.resolve(p));
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const failures = [];
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'stonestomp-board-page-'));
// The best run the game writes for a script played from a best of 0.
function bestRun(script, file) {
  const dir = fs.mkdtempSync(path.join(work, 'game-'));
  fs.mkdirSync(path.join(dir, 'Data'));
  fs.writeFileSync(path.join(dir, 'Data', 'Score.dat'), Buffer.alloc(4));
  for (const part of ['image', 'sound']) fs.symlinkSync(path.join(sourceDir, 'game', part), path.join(dir, part));
  fs.writeFileSync(path.join(dir, 'script.txt'), script);
  const env = { ...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy' };
  const done = spawnSync(replay, ['script.txt'], { cwd: dir, env, timeout: 120000 });
  if (done.status !== 0) throw new Error(`the replay tool failed: ${done.stderr}`);
  fs.copyFileSync(path.join(dir, 'Data', 'BestRun.txt'), file);
}
const fullGame = fs.readFileSync(path.join(sourceDir, 'tests', 'replays', 'full_game.txt'), 'utf8');
const goodFile = path.join(work, 'BestRun.txt');
const forgedFile = path.join(work, 'Forged.txt');
bestRun(fullGame, goodFile);
bestRun(fullGame.replace('30 450 150 0', '30 460 150 0'), forgedFile);
fs.writeFileSync(forgedFile, fs.readFileSync(forgedFile, 'utf8').replace('# distance: ', '# distance: 9'));
const claimed = /# distance: (\S+) m/.exec(fs.readFileSync(goodFile, 'utf8'))[1];
const gameFile = path.join(work, 'FromTheGame.txt');
// The second of two games in one run of the program sets the best: its file starts the game later
// in the generator's sequence (its `random` line).
const game = fullGame.split('\n').slice(2).join('\n');
if (siteDir) bestRun(`${game}${game}1 320 240 0 esc\n`, gameFile);

const board = spawn(boardExe, ['--db', `sqlite:${path.join(work, 'board.sqlite')}`, '--listen', '127.0.0.1:0',
  '--game', path.join(sourceDir, 'game'), '--replay-tool', replay, '--workers', '1',
  ...(siteDir ? ['--play', siteDir] : [])],
  { stdio: ['ignore', 'pipe', 'inherit'] });
const url = await new Promise((resolve, reject) => {
  board.stdout.once('data', (data) => {
    const found = /http:\/\/127\.0\.0\.1:\d+\//.exec(String(data));
    found ? resolve(found[0]) : reject(new Error(`the board did not start: ${data}`));
  });
  board.once('exit', () => reject(new Error('the board ended')));
});

const profile = fs.mkdtempSync(path.join(work, 'profile-'));
const browser = await puppeteer.launch({
  executablePath: chromium, headless: true, userDataDir: profile, timeout: 30000,
  args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
         '--disable-component-update', '--disable-sync'],
});
const watchdog = setTimeout(() => { console.log('FAIL the board page test took too long'); process.exit(1); }, 420000);

// Uploads through the form as a player would, and returns the page the board answers with.
async function upload(page, name, file) {
  await page.goto(url, { waitUntil: 'load' });
  await page.type('input[name=name]', name);
  const input = await page.$('input[type=file]');
  await input.uploadFile(file);
  await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.click('button[type=submit]')]);
}

// Keeps a best run and a best score of 0 in the game page's Data/ as the game keeps a new best:
// written under the lock the page's tabs share, then saved to IndexedDB. Written beside the lock, it would be wiped by
// the game's next read-back of Data/ (as the game starts, it reads its best that way).
async function keepBestRun(game, text) {
  await game.evaluate(async (run) => {
    const lock = Module.stonestompLock;
    const until = async (ok) => {
      for (let i = 0; i < 1000 && !ok(); ++i) await new Promise((resolve) => setTimeout(resolve, 10));
      if (!ok()) throw new Error(`the data lock stayed in state ${lock.state}`);
    };
    await until(() => lock.state === 0);
    if (lock.request() !== 1) throw new Error('Data/ was never read in');
    await until(() => lock.state === 2);
    Module.FS.writeFile('/Data/Score.dat', new Uint8Array(4));
    Module.FS.writeFile('/Data/BestRun.txt', run);
    lock.unlock();
    await until(() => lock.state === 0);
  }, text);
}

// The run page's status once it is no longer pending (the page refreshes itself every 2 s).
async function settledStatus(page) {
  for (let i = 0; i < 60; ++i) {
    const status = await page.$eval('#status', (e) => e.dataset.status).catch(() => '');
    if (status === 'verified' || status === 'rejected') return page.$eval('#status', (e) => e.textContent);
    await sleep(500);
  }
  return 'still pending';
}

try {
  const page = await browser.newPage();
  await page.setJavaScriptEnabled(false);
  let dialogs = 0;
  page.on('dialog', async (dialog) => { ++dialogs; await dialog.dismiss(); });

  await page.goto(url, { waitUntil: 'load' });
  check(await page.$('#empty') !== null, 'an empty board says so');

  const name = '<script>alert(1)</script>'.slice(0, 24);
  await upload(page, name, goodFile);
  const key = await page.$eval('#key', (e) => e.textContent).catch(() => '');
  check(/^[0-9a-f]{64}$/.test(key), 'the first upload under a name shows its key once');
  check((await page.$eval('#status', (e) => e.textContent)) === 'waiting for verification', 'the run is pending');
  const runLink = await page.$eval('a[href$=".txt"]', (e) => e.getAttribute('href'));
  await page.goto(url + runLink.slice(1, -4), { waitUntil: 'load' });
  check((await settledStatus(page)) === `verified at ${claimed} m`, `the run page shows it verified at ${claimed} m`);
  check((await page.$('#key')) === null, 'the key is not shown again');

  await page.goto(url, { waitUntil: 'load' });
  const row = await page.$$eval('#top tr', (rows) => rows.slice(1).map((r) => [...r.cells].map((c) => c.textContent)));
  check(row.length === 1 && row[0][0] === '1' && row[0][1] === name && row[0][2] === `${claimed} m`,
    `the table ranks it, the name shown as typed: ${JSON.stringify(row)}`);
  check(!(await page.content()).includes('<script>'), 'no <script> reaches the page');
  await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.click('#top a[href^="/players/"]')]);
  const standing = await page.$$eval('#name, #best, #rank, #runs', (cells) => cells.map((c) => c.textContent));
  check(JSON.stringify(standing) === JSON.stringify([name, `${claimed} m`, '1', '1']),
    `the name in the table leads to the player's page, the name shown as typed: ${JSON.stringify(standing)}`);

  await upload(page, 'Forger', forgedFile);
  await page.goto(url + (await page.$eval('a[href$=".txt"]', (e) => e.getAttribute('href'))).slice(1, -4));
  const rejected = await settledStatus(page);
  check(rejected.startsWith('rejected: differs: the file claims 9'), `a forged run is shown rejected: ${rejected}`);

  await upload(page, 'Thief', goodFile);
  const error = await page.$eval('#error', (e) => e.textContent).catch(() => '');
  check(error.includes('already on the board'), `another name's run is refused: ${error}`);
  check(dialogs === 0, 'nothing a player typed ran as script');

  if (siteDir) {
    // The game's page under the board, with a best run kept as the game keeps it.
    const gameRun = fs.readFileSync(gameFile, 'utf8');
    check(/\nrandom [1-9]/.test(gameRun), 'the game page\'s run is a later game of its run');
    const game = await browser.newPage();
    await game.goto(url + 'play/', { waitUntil: 'load' });
    await game.waitForFunction(() => document.getElementById('overlay').textContent === 'Click to start',
      { timeout: 120000 });
    await keepBestRun(game, gameRun);
    await game.waitForSelector('#board:not([hidden])', { timeout: 10000 });
    game.once('dialog', (dialog) => dialog.accept('Player Two'));
    await game.click('#submit');
    await game.waitForFunction(() => /^(Verified|Rejected|Not|Already)/.test(document.getElementById('verdict').textContent),
      { timeout: 60000 });
    const said = await game.$eval('#verdict', (e) => e.textContent);
    const distance = /# distance: (\S+) m/.exec(gameRun)[1];
    check(said.startsWith(`Verified at ${distance} m`), `the game page submits its best: ${said}`);
    const keys = JSON.parse(await game.evaluate(() => localStorage.getItem('stonestompBoardKeys')) || '{}');
    check(/^[0-9a-f]{64}$/.test(keys['player two'] || ''), 'the page keeps the key for the name');
    const id = Number(await game.$eval('#verdict a', (e) => /\d+$/.exec(e.getAttribute('href'))[0]).catch(() => 0));
    // Started again from its kept files with no network, the page says plainly that the board is
    // out of reach and offers no submit; back online, it offers it again.
    const boardSays = () => game.evaluate(() => ({
      offline: !document.getElementById('offline').hidden, panel: !document.getElementById('board').hidden,
      submit: !document.getElementById('submit').hidden, text: document.getElementById('offline').textContent }));
    await game.evaluate(() => navigator.serviceWorker.ready.then(() => true));
    await game.setOfflineMode(true);
    await game.reload({ waitUntil: 'load' });
    await game.waitForFunction(() => !document.getElementById('offline').hidden, { timeout: 30000 }).catch(() => {});
    const offline = await boardSays();
    check(offline.offline && offline.panel && !offline.submit, `offline, the game's page says so: ${offline.text}`);
    await game.setOfflineMode(false);
    await game.waitForFunction(() => document.getElementById('offline').hidden, { timeout: 30000 }).catch(() => {});
    const online = await boardSays();
    check(!online.offline && online.panel && online.submit, 'back online, it offers submitting again');
    await game.close();

    // Watching that run from its page: it plays by itself from where its game began, the
    // player's clicks ignored, and ends where the board's replay ended.
    const run = await (await fetch(`${url}api/runs/${id}`)).json();
    await page.goto(`${url}runs/${id}`, { waitUntil: 'load' });
    const watchLink = await page.$eval('#watch', (e) => e.getAttribute('href')).catch(() => '');
    check(watchLink === `/play/?watch=${id}`, `a verified run's page links to watching it: ${watchLink}`);
    const watch = await browser.newPage();
    await watch.goto(url + watchLink.slice(1), { waitUntil: 'load' });
    await watch.waitForFunction((text) => document.getElementById('overlay').textContent === text,
      { timeout: 120000 }, `Click to watch run ${id}`);
    const started = Date.now();
    await watch.click('#overlay');
    for (const button of ['left', 'right', 'middle']) {
      await sleep(1000);
      await watch.mouse.click(320, 240, { button });
    }
    await watch.waitForFunction(() => Module.stonestompWatch && Module.stonestompWatch.endPass > 0,
      { timeout: 60000 + run.passes * 50 });
    const seen = await watch.evaluate(() => ({ ...Module.stonestompWatch, said: document.getElementById('controls').textContent }));
    console.log(`     watched ${seen.endPass} passes in ${((Date.now() - started) / 1000).toFixed(1)} s`);
    check(run.status === 'verified' && seen.endPass === run.passes && seen.distance === run.distance_cm &&
          seen.said.startsWith(`Run ${id} ends at ${distance} m after ${run.passes} passes.`),
      `Watch plays the run to its end at the board's distance: ${JSON.stringify(seen)}`);
    await watch.close();

    // A run that cannot be had or read is said on the page, and nothing plays.
    const broken = await browser.newPage();
    await broken.setRequestInterception(true);
    const served = { 999: '# a run\n12 three 4 0\n', 997: '# version: 0.9\n5 320 240 0\n' };
    broken.on('request', (request) => {
      const bad = /\/runs\/(\d+)\.txt$/.exec(request.url());
      if (bad && served[bad[1]]) request.respond({ status: 200, contentType: 'text/plain', body: served[bad[1]] });
      else request.continue();
    });
    for (const [bad, says] of [[999, 'line 2: x must be'], [998, 'the run could not be fetched: the board answered 404'],
                               [997, 'the run was made by version 0.9 of the game; this page plays version ']]) {
      await broken.goto(`${url}play/?watch=${bad}`, { waitUntil: 'load' });
      const text = await broken.waitForFunction(() => /cannot be watched/.test(document.getElementById('overlay').textContent),
        { timeout: 120000 }).then(() => broken.$eval('#overlay', (e) => e.textContent), () => 'nothing said');
      check(text.startsWith(`This run cannot be watched: ${says}`), `watching run ${bad} says why it cannot: ${text}`);
    }
    await broken.close();

    // The watched game, further than the player's best, left the player's Data/ as it was.
    const after = await browser.newPage();
    await after.goto(url + 'play/', { waitUntil: 'load' });
    await after.waitForFunction(() => document.getElementById('overlay').textContent === 'Click to start',
      { timeout: 120000 });
    const kept = await after.evaluate(() => ({
      score: Array.from(Module.FS.readFile('/Data/Score.dat')).join(' '),
      run: Module.FS.analyzePath('/Data/BestRun.txt').exists ? Module.FS.readFile('/Data/BestRun.txt', { encoding: 'utf8' }) : '',
    }));
    check(kept.score === '0 0 0 0' && kept.run === gameRun, `watching kept nothing in the player's Data/: ${kept.score}`);
  }
} catch (error) {
  check(false, `the page test failed: ${error.stack}`);
} finally {
  clearTimeout(watchdog);
  await browser.close();
  board.kill('SIGTERM');
  fs.rmSync(work, { recursive: true, force: true });
}
process.exit(failures.length === 0 ? 0 : 1);

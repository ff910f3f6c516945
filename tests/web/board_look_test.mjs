// The board's look in Debian's headless Chromium with JavaScript off: the home page, a run's page
// with its chart and pictures and a player's page at a desktop's 1280x800 and a phone's 390x844
// scroll only down and match the committed pictures (pixels where the browser draws text may
// differ); the chart's points are the replay tool's trace of the same run; a name holding HTML
// and quotes is shown as text in titles, share tags and the records feed, which lists the newest
// record first.
//
//   node board_look_test.mjs BOARD REPLAY SOURCE_DIR      (UPDATE_LOOK=1 writes the pictures anew)
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { readPng } from './pictures.mjs';

const [boardExe, replay, sourceDir] = process.argv.slice(2).map((p) => path.resolve(p));
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const references = path.join(sourceDir, 'tests', 'web', 'board_look');
const site = 'http://board.example';
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const failures = [];
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'stonestomp-board-look-'));
const env = { ...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy' };
// A game folder of its own, with a best of 0, for each replay.
function gameFolder() {
  const dir = fs.mkdtempSync(path.join(work, 'game-'));
  fs.mkdirSync(path.join(dir, 'Data'));
  fs.writeFileSync(path.join(dir, 'Data', 'Score.dat'), Buffer.alloc(4));
  for (const part of ['image', 'sound']) fs.symlinkSync(path.join(sourceDir, 'game', part), path.join(dir, part));
  return dir;
}
function replayIn(dir, args) {
  const done = spawnSync(replay, args, { cwd: dir, env, timeout: 120000, maxBuffer: 1 << 30 });
  if (done.status !== 0) throw new Error(`the replay tool failed: ${done.stderr}`);
  return done.stdout;
}
function bestRun(script) {
  const dir = gameFolder();
  fs.writeFileSync(path.join(dir, 'script.txt'), script);
  replayIn(dir, ['script.txt']);
  return fs.readFileSync(path.join(dir, 'Data', 'BestRun.txt'), 'utf8');
}
const claimOf = (run) => /# distance: (\S+) m/.exec(run)[1];
const fullGame = fs.readFileSync(path.join(sourceDir, 'tests', 'replays', 'full_game.txt'), 'utf8');
// Two games of different distances (a longer charge spends more HP): the shorter is sent first, so
// both are records. A third game, its distance raised, is forged.
const [shorter, longer] = [bestRun(fullGame), bestRun(fullGame.replace('\n70 500 100 1\n', '\n140 500 100 1\n'))]
  .sort((a, b) => Number(claimOf(a)) - Number(claimOf(b)));
const forged = bestRun(fullGame.replace('\n40 -200 50 3\n', '\n90 -200 50 3\n')).replace('# distance: ', '# distance: 9');
const name = '<i>"Bo\'s</i>';

const board = spawn(boardExe, ['--db', `sqlite:${path.join(work, 'board.sqlite')}`, '--listen', '127.0.0.1:0',
  '--game', path.join(sourceDir, 'game'), '--replay-tool', replay, '--workers', '1', '--site-url', site],
  { stdio: ['ignore', 'pipe', 'inherit'] });
const started = (child) => new Promise((resolve, reject) => {
  child.stdout.once('data', (data) => {
    const found = /http:\/\/127\.0\.0\.1:\d+\//.exec(String(data));
    found ? resolve(found[0]) : reject(new Error(`the board did not start: ${data}`));
  });
  child.once('exit', () => reject(new Error('the board ended')));
});
const url = await started(board);
let player = null;

const browser = await puppeteer.launch({
  executablePath: chromium, headless: true, userDataDir: fs.mkdtempSync(path.join(work, 'profile-')), timeout: 30000,
  args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
         '--disable-component-update', '--disable-sync', '--font-render-hinting=none', '--force-color-profile=srgb'],
});
const watchdog = setTimeout(() => { console.log('FAIL the board look test took too long'); process.exit(1); }, 300000);

async function submit(who, run) {
  const answer = await fetch(`${url}api/runs?name=${encodeURIComponent(who)}`, { method: 'POST', body: run });
  const { id } = await answer.json();
  for (let i = 0; i < 120; ++i) {
    const state = await (await fetch(`${url}api/runs/${id}`)).json();
    if (state.status !== 'pending') return state;
    await sleep(250);
  }
  throw new Error(`run ${id} stayed pending`);
}

// Masks every rectangle where the browser drew text, then compares what is left pixel for pixel.
async function comparePicture(page, label) {
  const shot = readPng(Buffer.from(await page.screenshot({ type: 'png', fullPage: true })));
  const textBoxes = await page.evaluate(() => {
    const boxes = [];
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      if (!node.textContent.trim()) continue;
      const range = document.createRange();
      range.selectNodeContents(node);
      for (const r of range.getClientRects()) boxes.push([r.left - 3, r.top + scrollY - 3, r.right + 3, r.bottom + scrollY + 3]);
    }
    for (const input of document.querySelectorAll('input, button')) {
      const r = input.getBoundingClientRect();
      boxes.push([r.left - 3, r.top + scrollY - 3, r.right + 3, r.bottom + scrollY + 3]);
    }
    return boxes;
  });
  const file = path.join(references, `${label}.png`);
  if (process.env.UPDATE_LOOK || !fs.existsSync(file)) {
    fs.mkdirSync(references, { recursive: true });
    fs.writeFileSync(file, await page.screenshot({ type: 'png', fullPage: true }));
    console.log(`     wrote ${file}`);
    return;
  }
  const reference = readPng(fs.readFileSync(file));
  if (reference.width !== shot.width || reference.height !== shot.height) {
    check(false, `${label}: ${shot.width}x${shot.height}, the committed picture is ${reference.width}x${reference.height}`);
    return;
  }
  const masked = new Uint8Array(shot.width * shot.height);
  for (const [x1, y1, x2, y2] of textBoxes)
    for (let y = Math.max(0, Math.floor(y1)); y < Math.min(shot.height, Math.ceil(y2)); y++)
      for (let x = Math.max(0, Math.floor(x1)); x < Math.min(shot.width, Math.ceil(x2)); x++) masked[y * shot.width + x] = 1;
  let differing = 0;
  for (let p = 0; p < shot.width * shot.height; p++) {
    if (masked[p]) continue;
    if (shot.rgb[p * 3] !== reference.rgb[p * 3] || shot.rgb[p * 3 + 1] !== reference.rgb[p * 3 + 1] ||
        shot.rgb[p * 3 + 2] !== reference.rgb[p * 3 + 2]) differing++;
  }
  check(differing === 0, `${label} matches its committed picture outside the browser's text (${differing} pixels differ)`);
}

try {
  const first = await submit('Al', shorter);
  const second = await submit(name, longer);
  const rejected = await submit('Forger', forged);
  check(first.status === 'verified' && second.status === 'verified' && rejected.status === 'rejected' &&
        second.distance_cm > first.distance_cm,
    `two runs verified and a forged one rejected: ${first.status} ${second.status} ${rejected.status}`);

  const page = await browser.newPage();
  await page.setJavaScriptEnabled(false);
  let dialogs = 0;
  page.on('dialog', async (dialog) => { ++dialogs; await dialog.dismiss(); });
  const runPage = `${url}runs/${second.id}`;
  // The first view draws the pictures; the page looks again by itself until they are there.
  for (let i = 0; i < 60; ++i) {
    await page.goto(runPage, { waitUntil: 'load' });
    if (await page.$('#chart')) break;
    await sleep(1000);
  }
  const playerPage = `${url}players/${encodeURIComponent(name)}`;
  for (const [width, height] of [[1280, 800], [390, 844]]) {
    await page.setViewport({ width, height });
    for (const [label, address] of [['home', url], ['run', runPage], ['player', playerPage]]) {
      await page.goto(address, { waitUntil: 'networkidle0' });
      const widths = await page.evaluate(() => [document.documentElement.scrollWidth, window.innerWidth]);
      check(widths[0] <= widths[1], `${label} at ${width}x${height} scrolls only down (${widths[0]} of ${widths[1]} px wide)`);
      const pictures = await page.$$eval('img', (imgs) => imgs.map((i) => i.complete && i.naturalWidth > 0));
      check(pictures.every(Boolean), `${label} at ${width}x${height}: every picture loaded (${pictures.length})`);
      await comparePicture(page, `${label}-${width}`);
    }
  }

  // The chart's points are the replay tool's trace of the same run at the sampled passes.
  await page.goto(runPage, { waitUntil: 'load' });
  const samples = (await page.$eval('#chart', (e) => e.dataset.samples)).split(' ').map((s) => s.split(',').map(Number));
  const dir = gameFolder();
  fs.writeFileSync(path.join(dir, 'run.txt'), longer);
  const trace = new Map(String(replayIn(dir, ['run.txt', '--trace', '-'])).trim().split('\n')
    .map((line) => JSON.parse(line)).filter((pass) => pass.mode === 'battle').map((pass) => [pass.frame, pass]));
  const unlike = samples.filter(([pass, distance, hp]) => !trace.has(pass) || trace.get(pass).distance !== distance ||
    trace.get(pass).hp !== hp);
  const lastPass = Math.max(...trace.keys());
  check(samples.length > 5 && unlike.length === 0 && samples.at(-1)[0] === lastPass &&
        samples.at(-1)[1] === second.distance_cm,
    `the chart's ${samples.length} points are the trace's distance and HP (unlike: ${JSON.stringify(unlike)})`);
  const points = (await page.$eval('#distance-line', (e) => e.getAttribute('points'))).trim().split(' ');
  const most = Math.max(...samples.map((s) => s[1]));
  const passes = Number(/"passes":(\d+)/.exec(JSON.stringify(second))[1]);
  const drawn = samples.every(([pass, distance], i) => {
    const [x, y] = points[i].split(',').map(Number);
    return Math.abs(x - (44 + 548 * pass / passes)) < 0.06 && Math.abs(y - (168 - 160 * distance / most)) < 0.06;
  });
  check(points.length === samples.length && drawn, 'the distance line is drawn through those points');
  const moments = await page.$$eval('#moments li', (items) => items.map((i) => i.textContent));
  check(moments.length > 0 && (await page.$$('.shots img')).length === 3,
    `the run's page shows its moments and three pictures: ${JSON.stringify(moments.slice(0, 3))}`);
  check((await page.$eval('#claim', (e) => e.textContent)) === 'The file claimed the same distance.',
    'the claim is said beside the verified distance');

  // A name holding HTML and quotes, in every place it is shown.
  const tags = async () => page.evaluate(() => Object.fromEntries([...document.querySelectorAll('meta[property], meta[name]')]
    .map((m) => [m.getAttribute('property') || m.getAttribute('name'), m.getAttribute('content')])));
  const runTags = await tags();
  check((await page.title()) === `Run ${second.id} by ${name}` &&
        runTags['og:title'] === `${name}: ${claimOf(longer)} m on the StoneStomp board` &&
        runTags['twitter:title'] === runTags['og:title'] && runTags['og:image'] === `${site}/runs/${second.id}/end.png`,
    `the run's title and share tags hold the name as text: ${JSON.stringify([await page.title(), runTags['og:title']])}`);
  const picture = await fetch(`${url}runs/${second.id}/end.png`);
  check(picture.status === 200 && picture.headers.get('content-type') === 'image/png', 'the shared picture is served');
  await page.goto(playerPage, { waitUntil: 'load' });
  const playerTags = await tags();
  check((await page.title()) === name && playerTags['og:title'] === `${name} on the StoneStomp board` &&
        playerTags['og:description'].startsWith(`Best ${claimOf(longer)} m, rank 1`) &&
        playerTags['og:image'] === `${site}/runs/${second.id}/end.png`,
    `the player's title and share tags hold the name as text: ${JSON.stringify(playerTags['og:title'])}`);
  check((await page.$$('#best-chart polyline')).length === 1 && (await page.$$('#player-runs tr')).length === 2,
    "the player's page charts their best and lists their run");
  await page.goto(`${url}players/Forger`, { waitUntil: 'load' });
  const forgerRun = await page.$eval('#player-runs td.rejected', (e) => e.textContent).catch(() => '');
  check(forgerRun.startsWith('rejected: differs'), `a rejected run is listed with its reason: ${forgerRun}`);
  await page.goto(`${url}runs/${rejected.id}`, { waitUntil: 'load' });
  check((await page.$('#chart')) === null && (await page.$eval('#status', (e) => e.textContent)).startsWith('rejected: '),
    'a rejected run says so, with no chart');
  await page.goto(url, { waitUntil: 'load' });
  const record = await page.$eval('#new-record', (e) => e.textContent).catch(() => '');
  check(record.startsWith(`New record: ${name} reached ${claimOf(longer)} m`), `the home page names the new record: ${record}`);
  check(await page.$('#get-game') !== null && await page.$('#play') === null, 'without the game served, the page says how to get it');
  check(dialogs === 0 && await page.$('main i') === null, 'nothing a player typed became markup');

  // The feed parses, holds the name as text and lists the newest record first.
  const feedText = await (await fetch(`${url}records.atom`)).text();
  const reader = await browser.newPage();
  const feed = await reader.evaluate((text) => {
    const doc = new DOMParser().parseFromString(text, 'application/xml');
    if (doc.querySelector('parsererror')) return { error: doc.querySelector('parsererror').textContent };
    return { entries: [...doc.querySelectorAll('entry')].map((e) => ({
      title: e.querySelector('title').textContent, link: e.querySelector('link').getAttribute('href'),
      updated: e.querySelector('updated').textContent })) };
  }, feedText);
  check(!feed.error && feed.entries.length === 2 &&
        feed.entries[0].title === `${name} reached ${claimOf(longer)} m` && feed.entries[0].link === `${site}/runs/${second.id}` &&
        feed.entries[1].link === `${site}/runs/${first.id}` && feed.entries[0].updated >= feed.entries[1].updated,
    `the records feed parses and lists the newest first: ${JSON.stringify(feed)}`);
  await reader.close();

  // With the game served, the home page offers Play.
  const site2 = fs.mkdtempSync(path.join(work, 'site-'));
  fs.writeFileSync(path.join(site2, 'index.html'), '<!DOCTYPE html><title>game</title>');
  player = spawn(boardExe, ['--db', `sqlite:${path.join(work, 'other.sqlite')}`, '--listen', '127.0.0.1:0',
    '--workers', '0', '--play', site2], { stdio: ['ignore', 'pipe', 'inherit'] });
  await page.goto(await started(player), { waitUntil: 'load' });
  check(await page.$('#play') !== null && await page.$('#get-game') === null, 'with the game served, the home page offers Play');
} catch (error) {
  check(false, `the board look test failed: ${error.stack}`);
} finally {
  clearTimeout(watchdog);
  await browser.close();
  board.kill('SIGTERM');
  if (player) player.kill('SIGTERM');
  fs.rmSync(work, { recursive: true, force: true });
}
process.exit(failures.length === 0 ? 0 : 1);

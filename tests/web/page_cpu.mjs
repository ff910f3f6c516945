// The page's CPU per pass in Debian's headless Chromium, by process type (with THREADS=1 also by
// thread, as "type:thread"), on the title's menu and in a battle the golem walks alone: what
// docs/performance.md's page table reads. Not a test: it checks nothing, and its figures depend
// on the machine and its load.
//
//   [THREADS=1] node page_cpu.mjs URL [PASSES] [ROUNDS]      default 600 passes, 3 rounds
// URL is the served page (tools/serve_web.sh).
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const [url, passArg, roundArg] = process.argv.slice(2);
const count = Number(passArg || 600);
const rounds = Number(roundArg || 3);
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'stonestomp-cpu-'));

// CPU time (ms) used so far by this run's Chromium processes, by their --type (the browser has
// none), and by thread name within each type (Linux's USER_HZ of 100).
function cpuByType() {
  const byType = {};
  for (const pid of fs.readdirSync('/proc').filter((n) => /^\d+$/.test(n))) {
    try {
      const command = fs.readFileSync(`/proc/${pid}/cmdline`, 'latin1');
      if (!command.includes(profile)) continue;
      const type = (/--type=([a-z-]+)/.exec(command) || [, 'browser'])[1];
      const fields = fs.readFileSync(`/proc/${pid}/stat`, 'latin1').split(') ')[1].split(' ');
      byType[type] = (byType[type] || 0) + (Number(fields[11]) + Number(fields[12])) * 10;
      if (!process.env.THREADS) continue;
      for (const tid of fs.readdirSync(`/proc/${pid}/task`)) {
        const stat = fs.readFileSync(`/proc/${pid}/task/${tid}/stat`, 'latin1');
        const name = `${type}:${stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'))}`;
        const f = stat.slice(stat.lastIndexOf(') ') + 2).split(' ');
        byType[name] = (byType[name] || 0) + (Number(f[11]) + Number(f[12])) * 10;
      }
    } catch { /* gone meanwhile */ }
  }
  return byType;
}

const browser = await puppeteer.launch({
  executablePath: chromium,
  headless: true,
  userDataDir: profile,
  args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
         '--disable-component-update', '--disable-sync', '--mute-audio',
         '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
         '--disable-backgrounding-occluded-windows', '--window-size=800,600'],
});
const watchdog = setTimeout(() => { console.error('page_cpu: took too long'); process.exit(1); }, 600000);
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 800, height: 600, deviceScaleFactor: 1 });
  page.on('pageerror', (e) => console.error(String(e)));
  // The page's timers, counted: each wake-up of the game is one.
  await page.evaluateOnNewDocument(() => {
    const set = window.setTimeout;
    window.stonestompTimers = 0;
    window.setTimeout = function (...args) { window.stonestompTimers++; return set.apply(this, args); };
  });
  await page.goto(url, { waitUntil: 'load', timeout: 30000 });
  const firstPicture = async () => {
    await page.waitForFunction(() => window.Module && Module.stonestompStats && Module.stonestompStats.firstPresent > 0,
                               { timeout: 30000, polling: 50 });
    return page.evaluate(() => Module.stonestompStats.firstPresent);
  };
  const firstMs = await firstPicture();
  const passes = () => page.evaluate(() => Module.stonestompStats.passes);
  const waitPasses = async (n) => {
    const target = (await passes()) + n;
    await page.waitForFunction((t) => Module.stonestompStats.passes >= t, { timeout: 60000 + n * 100, polling: 50 }, target);
  };
  const moveTo = async (x, y) => {
    const r = await page.$eval('#canvas', (c) => { const b = c.getBoundingClientRect(); return [b.left, b.top]; });
    await page.mouse.move(r[0] + x + 0.5, r[1] + y + 0.5);
  };
  const click = async (x, y) => {
    await moveTo(x, y);
    await page.mouse.down();
    await waitPasses(3);
    await page.mouse.up();
    await waitPasses(3);
  };
  // CPU per pass over `count` passes (threads under 0.05 ms left out), and the game's own work
  // (median and mean, ms) over them.
  const measure = async () => {
    await page.evaluate(() => { Module.stonestompStats.work = []; });
    const timers = () => page.evaluate(() => window.stonestompTimers);
    const before = cpuByType(), p0 = await passes(), t0 = await timers();
    await waitPasses(count);
    const after = cpuByType(), n = (await passes()) - p0, timersPerPass = ((await timers()) - t0) / n;
    const work = (await page.evaluate(() => Module.stonestompStats.work.slice())).sort((a, b) => a - b);
    const perPass = {};
    let all = 0;
    for (const type of Object.keys(after)) {
      perPass[type] = +(((after[type] - (before[type] || 0)) / n).toFixed(2));
      if (!type.includes(':')) all += after[type] - (before[type] || 0);
      if (type.includes(':') && perPass[type] < 0.05) delete perPass[type];
    }
    // The page's clock is coarse (0.1 ms steps in Chromium), so the mean tells small changes apart.
    const workMean = work.reduce((a, b) => a + b, 0) / Math.max(1, work.length);
    return { all: +((all / n).toFixed(2)), ...perPass, workMedian: work[Math.floor(work.length / 2)],
             workMean: +workMean.toFixed(3), timersPerPass: +timersPerPass.toFixed(2) };
  };
  await page.click('#overlay');
  await waitPasses(10);
  await click(320, 240);  // skips the intro
  await waitPasses(30);
  const results = { firstPictureMs: Math.round(firstMs), title: [], battle: [] };
  for (let i = 0; i < rounds; i++) results.title.push(await measure());
  await click(120, 212);  // Start
  await moveTo(320, 240);
  await waitPasses(340);
  for (let i = 0; i < rounds; i++) results.battle.push(await measure());
  results.loadAverage = os.loadavg()[0];
  console.log(JSON.stringify(results));
} finally {
  clearTimeout(watchdog);
  await Promise.race([browser.close(), new Promise((r) => setTimeout(r, 10000))]);
  browser.process()?.kill('SIGKILL');
  fs.rmSync(profile, { recursive: true, force: true });
}

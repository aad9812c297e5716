// How long the viewer page of aligncluster-plot --html takes to open and to zoom in
// headless Chromium, and how large it is, for synthetic results of growing size
// (tests/viewer/make_result.py). Every figure is the median of the runs, with the least
// and the most beside it.
//
// Usage: node bench/viewer/open_and_zoom.mjs PLOT_BINARY [RUNS] [LEAVESxTRACKSxLENGTH ...]
//   e.g. node bench/viewer/open_and_zoom.mjs build/aligncluster-plot 5 2000x2x24 65535x1x16 65535x8x16
// puppeteer-core comes from tests/viewer/node_modules (scripts/setup.sh installs it).
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, statSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const puppeteer = createRequire(join(root, 'tests', 'viewer', 'package.json'))('puppeteer-core');
const [plot, runsText = '5', ...shapes] = process.argv.slice(2);
const runs = Number(runsText);
const sizes = (shapes.length > 0 ? shapes : ['2000x2x24', '65535x1x16', '65535x8x16']).map((s) => s.split('x').map(Number));
const chromium = spawnSync('sh', ['-c', 'command -v chromium || command -v chromium-browser']).stdout.toString().trim();

const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
const spread = (list) => `${median(list).toFixed(0)} (${Math.min(...list).toFixed(0)} .. ${Math.max(...list).toFixed(0)})`;

function makePage(folder, leaves, tracks, length) {
  const result = join(folder, `result_${leaves}_${tracks}_${length}.json`);
  const page = result.replace(/\.json$/, '.html');
  const made = spawnSync('python3', [join(root, 'tests', 'viewer', 'make_result.py'), String(leaves), String(tracks), String(length), result]);
  if (made.status !== 0) throw new Error(made.stderr.toString());
  const started = process.hrtime.bigint();
  const drawn = spawnSync(plot, ['--html', '-o', page, result]);
  const writeMs = Number(process.hrtime.bigint() - started) / 1e6;
  if (drawn.status !== 0) throw new Error(drawn.stderr.toString());
  return { page, writeMs, bytes: statSync(page).size, values: leaves * tracks * length };
}

// One opening: load to the first drawing, then ten wheel steps into the rows, a click
// on the root's second child and a return; each step's time runs to the drawing done.
async function openAndZoom(browser, page) {
  const tab = await browser.newPage();
  await tab.setViewport({ width: 1400, height: 800, deviceScaleFactor: 1 });
  const settled = () => tab.waitForFunction(() => window.alignclusterViewer && !window.alignclusterViewer.pending(), { timeout: 300000 });
  let started = performance.now();
  await tab.goto(pathToFileURL(page).href, { waitUntil: 'load', timeout: 300000 });
  await settled();
  const openMs = performance.now() - started;
  const heap = (await tab.metrics()).JSHeapUsedSize;
  const g = await tab.evaluate(() => window.alignclusterViewer.geometry());
  const box = await tab.evaluate(() => { const b = document.getElementById('view').getBoundingClientRect(); return { x: b.left, y: b.top }; });
  await tab.mouse.move(box.x + g.panels[0].left + 10, box.y + (g.top + g.bottom) / 2);
  const zoomMs = [];
  for (let i = 0; i < 10; i++) {
    started = performance.now();
    await tab.mouse.wheel({ deltaY: -300 });
    await settled();
    zoomMs.push(performance.now() - started);
  }
  await tab.keyboard.press('Home');
  await settled();
  const target = await tab.evaluate(() => {
    const v = window.alignclusterViewer;
    return v.branchPoint(v.children(v.roots().at(-1))[1]);
  });
  started = performance.now();
  await tab.mouse.click(box.x + target.x, box.y + target.y);
  await settled();
  const clusterMs = performance.now() - started;
  const renderMs = await tab.evaluate(() => window.alignclusterViewer.lastRenderMs());
  await tab.close();
  return { openMs, heap, zoomMs: median(zoomMs), clusterMs, renderMs };
}

const folder = mkdtempSync(join(tmpdir(), 'viewer-bench-'));
const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'] });
try {
  console.log(`${runs} runs each; figures: median (least .. most)`);
  for (const [leaves, tracks, length] of sizes) {
    const made = makePage(folder, leaves, tracks, length);
    const samples = [];
    for (let i = 0; i < runs; i++) samples.push(await openAndZoom(browser, made.page));
    console.log(`${leaves} profiles x ${tracks} tracks x ${length} values: page ${(made.bytes / 1e6).toFixed(1)} MB ` +
      `(${(made.bytes / made.values).toFixed(1)} bytes a value), written in ${made.writeMs.toFixed(0)} ms`);
    console.log(`  open to first drawing ms  ${spread(samples.map((s) => s.openMs))}`);
    console.log(`  one wheel step ms         ${spread(samples.map((s) => s.zoomMs))}`);
    console.log(`  click to a cluster ms     ${spread(samples.map((s) => s.clusterMs))}`);
    console.log(`  drawing alone ms          ${spread(samples.map((s) => s.renderMs))}`);
    console.log(`  script heap MB            ${spread(samples.map((s) => s.heap / 1e6))}`);
  }
} finally {
  await browser.close();
  rmSync(folder, { recursive: true, force: true });
}

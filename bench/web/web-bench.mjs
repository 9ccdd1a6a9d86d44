// The browser edition's benchmarks (make web-bench; not tests): in Debian's Chromium, headless,
// against kavro-run on the same machine.
//
//   page load      from navigation to the page ready (module compiled, editor up), from a server
//   compile+start  of a program of 1,000 lines, to its first output; beside kavro-run --listing
//   run loop       bench/peers' cases in the page (the run loop in WebAssembly, in slices)
//                  against kavro-run's native engine and its run loop (KAVRO_ENGINE=loop), whole
//                  and the time inside the slices alone (without the page's turns); each must
//                  print what kavro-run prints
//   stop           from a click on Остановить to the machine stopped, on an endless loop
//   flood          60 s of output (BENCH_FLOOD_SECONDS): the page's memory (JavaScript heap and
//                  the module's memory) sampled, the terminal's lines, and how long a timer waits
//
// Medians of BENCH_REPEAT runs (3). Machines are noisy: read the ratios.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { execFileSync } from "node:child_process";
import { launch, serveSite, openPage, root, kavroRun } from "../../web/tests/browser.mjs";

const repeat = Number(process.env.BENCH_REPEAT ?? 3);
const floodSeconds = Number(process.env.BENCH_FLOOD_SECONDS ?? 60);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const ms = (x) => `${x.toFixed(1)} ms`;

function nativeRun(file, engine, args = []) {
  const begin = process.hrtime.bigint();
  const out = execFileSync(kavroRun, [...args, path.basename(file)], {
    cwd: path.dirname(file), env: { ...process.env, KAVRO_ENGINE: engine }, input: "",
    maxBuffer: 1 << 30,
  });
  return { ms: Number(process.hrtime.bigint() - begin) / 1e6, out: out.toString("utf8") };
}

const server = await serveSite();
const browser = await launch();
const rows = [];

// --- page load ---
{
  const times = [];
  for (let i = 0; i < Math.max(repeat, 5); ++i) {
    const page = await browser.context.newPage();
    await page.goto(server.url);
    await page.waitForFunction(() => document.body.dataset.ready === "true", null, { timeout: 60000 });
    times.push(await page.evaluate(() => performance.now()));
    await page.close();
  }
  rows.push(["page load to ready", ms(median(times)), "", ""]);
}

const page = await openPage(browser.context, server.url);
const setText = (t) => page.evaluate((text) => {
  const view = window.kavroPage.editor.view;
  view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text } });
}, t);
// The time the machine's slices take, apart from the page's turns around them.
await page.evaluate(() => {
  const program = window.kavroPage.program;
  const runSlice = program.runSlice.bind(program);
  window.benchSliceMs = 0;
  program.runSlice = (budget) => {
    const begin = performance.now();
    try { return runSlice(budget); } finally { window.benchSliceMs += performance.now() - begin; }
  };
});
// Runs the editor's program to its end in the page: milliseconds from the start, those inside the
// machine's slices, and its output.
const runInPage = () => page.evaluate(() => new Promise((resolve) => {
  const p = window.kavroPage;
  p.program.termClear();
  window.benchSliceMs = 0;
  const begin = performance.now();
  p.actions.kRun();
  const look = () => {
    if (document.body.dataset.state === "running") { setTimeout(look, 1); return; }
    resolve({ ms: performance.now() - begin, slices: window.benchSliceMs, out: p.terminal.outputOfLastRun() });
  };
  look();
}));

// --- compile and start of 1,000 lines ---
{
  let text = "программа\nф32 a := 0;\n";
  // A comment every fourth line, a statement on the others: some 3,000 commands of the 4,096.
  for (let i = 0; i < 997; ++i) text += i % 4 === 0 ? `% шаг ${i}\n` : `a := a + ${i};\n`;
  text += "печать(a)\nконец\n";
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "kavro-bench-"));
  const file = path.join(scratch, "long.kvr");
  fs.writeFileSync(file, text);
  const inPage = [], listing = [];
  for (let i = 0; i < repeat; ++i) {
    await setText(text + "%".repeat(i + 1)); // a changed text is compiled anew
    inPage.push((await runInPage()).ms);
    listing.push(nativeRun(file, "loop", ["--listing"]).ms);
  }
  rows.push(["compile and start, 1,000 lines, to its output", ms(median(inPage)),
             `kavro-run --listing ${ms(median(listing))}`, ""]);
  fs.rmSync(scratch, { recursive: true, force: true });
}

// --- the run loop against kavro-run ---
const cases = ["sum", "calls", "sieve", "matrix", "matrix-rows", "product", "fractal", "print"];
for (const name of cases) {
  const file = path.join(root, "bench", "peers", `${name}.kvr`);
  if (!fs.existsSync(file)) continue;
  const text = await page.evaluate((bytes) => window.kavroPage.kavro.readFile(new Uint8Array(bytes)).text,
                                   [...fs.readFileSync(file)]);
  await setText(text);
  const web = [], slices = [], loop = [], native = [];
  for (let i = 0; i < repeat; ++i) {
    const run = await runInPage();
    web.push(run.ms);
    slices.push(run.slices);
    const l = nativeRun(file, "loop"), n = nativeRun(file, "native");
    loop.push(l.ms);
    native.push(n.ms);
    // The terminal keeps its last 100,000 lines, as the desktop's: what it kept must end the output.
    if (!n.out.endsWith(run.out) || run.out.length === 0 && n.out.length > 0 || l.out !== n.out)
      throw new Error(`${name}: the page printed other output`);
  }
  const w = median(web), s = median(slices), l = median(loop), n = median(native);
  rows.push([`run loop: ${name}`, `${ms(w)} (in slices ${ms(s)})`, `loop ${ms(l)}, native ${ms(n)}`,
             `${(w / l).toFixed(2)}× loop (slices ${(s / l).toFixed(2)}×), ${(w / n).toFixed(2)}× native`]);
}

// --- stop latency ---
{
  await setText("программа\nф32 i := 0;\nцикл\n  i := i + 1\nповторить\nконец\n");
  const times = [];
  for (let i = 0; i < 20; ++i) {
    await page.evaluate(() => window.kavroPage.actions.kRun());
    await page.waitForTimeout(100);
    times.push(await page.evaluate(() => new Promise((resolve) => {
      const begin = performance.now();
      document.querySelector('[data-command="kStop"]').click();
      const look = () => document.body.dataset.state === "stopped"
        ? resolve(performance.now() - begin) : setTimeout(look, 0);
      look();
    })));
  }
  rows.push(["stop of an endless loop (20 stops)", `median ${ms(median(times))}`,
             `longest ${ms(Math.max(...times))}`, ""]);
}

// --- a flood of output ---
{
  await setText("программа\nф32 i := 0;\nцикл\n  печатьмс(стр8 \"Строка\"); печать(i); печатькс(); i := i + 1\nповторить\nконец\n");
  await page.evaluate(() => window.kavroPage.program.termClear());
  const cdp = await browser.context.newCDPSession(page);
  await cdp.send("Performance.enable");
  await page.evaluate(() => window.kavroPage.actions.kRun());
  const samples = [];
  let longestWait = 0;
  for (let s = 0; s < floodSeconds; s += 5) {
    await page.waitForTimeout(5000);
    const metrics = Object.fromEntries((await cdp.send("Performance.getMetrics")).metrics.map((m) => [m.name, m.value]));
    const sample = await page.evaluate(() => new Promise((resolve) => {
      const begin = performance.now();
      setTimeout(() => resolve({
        wait: performance.now() - begin,
        lines: window.kavroPage.program.termLineCount(),
        dropped: window.kavroPage.program.termDropped(),
        wasm: window.kavroPage.kavro.HEAP8?.buffer.byteLength ?? 0,
      }), 0);
    }));
    longestWait = Math.max(longestWait, sample.wait);
    samples.push({ t: s + 5, heap: metrics.JSHeapUsedSize, ...sample });
  }
  await page.evaluate(() => window.kavroPage.actions.kStop());
  const mib = (b) => `${(b / 1048576).toFixed(1)} MiB`;
  for (const x of samples)
    rows.push([`flood ${x.t} s`, `heap ${mib(x.heap)}, module ${mib(x.wasm)}`,
               `${x.lines} lines, ${x.dropped} dropped`, `timer waited ${ms(x.wait)}`]);
  rows.push(["flood: longest timer wait", ms(longestWait), "", ""]);
}

await browser.close();
server.close();
const widths = [0, 1, 2, 3].map((c) => Math.max(...rows.map((r) => r[c].length)));
for (const r of rows) console.log(r.map((cell, c) => cell.padEnd(widths[c])).join("  ").trimEnd());

// The page in a second browser, Debian's Firefox ESR, headless: every program of tests/programs
// opened from disk and run to its end with its input typed at the prompts, the terminal's text
// byte for byte with kavro-run's output and the error boxes as in Chromium; a stop of an endless
// loop within 0.1 s; the text kept over a reload.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import path from "node:path";
import {
  root, serveSite, launchFirefox, findFirefox, runNative, programFiles, inputLines,
} from "./browser.mjs";

let browser, server, page;
before(async () => {
  assert.ok(findFirefox(), "no Firefox on PATH (scripts/packages-web.txt installs firefox-esr)");
  server = await serveSite();
  browser = await launchFirefox();
  page = await browser.browser.newPage();
  await page.goto(server.url);
  await ready();
});
after(async () => {
  await browser?.close();
  server?.close();
});

async function ready() {
  await page.waitForFunction(() => document.body.dataset.ready !== "false", { timeout: 30000 });
  assert.equal(await page.evaluate(() => document.body.dataset.ready), "true", "the page started");
}

const waitFor = (predicate, ...args) => page.waitForFunction(predicate, { timeout: 60000 }, ...args);
const command = (id) => page.click(`[data-command="${id}"]`);
const terminalText = () => page.evaluate(() => window.kavroPage.terminal.outputOfLastRun());

// The message box that is up, closed with its button.
async function takeMessageBox() {
  const box = await page.evaluate(() => {
    const dialog = document.querySelector("dialog.message[open]");
    return { title: dialog.querySelector("h2").textContent, text: dialog.querySelector("pre").textContent };
  });
  await page.click("dialog.message[open] button");
  await waitFor(() => !document.querySelector("dialog.message[open]"));
  return box;
}

// Opens a program file as the user does, through the page's file field.
async function openProgram(file) {
  const field = await page.$("#open-file");
  await field.uploadFile(file);
  await waitFor((name) => document.title.startsWith(name), path.basename(file));
}

// Runs the open program to its end, typing `lines` at its prompts; returns what ended it.
async function runToTheEnd(lines) {
  await command("kClearTerminal");
  await command("kRun");
  for (;;) {
    await waitFor(() => document.body.dataset.state !== "running" || document.body.dataset.input === "pending" ||
      document.querySelector("dialog.message[open]"));
    if (await page.$("dialog.message[open]")) return { box: await takeMessageBox() };
    if (await page.evaluate(() => document.body.dataset.input === "pending")) {
      if (!lines.length) {
        await command("kStop");
        return { exhausted: true };
      }
      await page.keyboard.type(lines.shift());
      await page.keyboard.press("Enter");
      continue;
    }
    if ((await page.evaluate(() => document.body.dataset.state)) !== "running") return {};
  }
}

const shown = (file) => path.relative(path.join(root, "tests", "programs"), file);

for (const file of programFiles()) {
  test(`Firefox: ${shown(file)}`, async () => {
    const native = runNative(file);
    await openProgram(file);
    const end = await runToTheEnd(inputLines(file));
    if (native.status === 1) {
      assert.equal(end.box?.title, "Ошибка компиляции");
      const error = await page.evaluate(() => window.kavroPage.lastCompileError);
      assert.equal(`${path.basename(file)}:${error.line}:${error.column}: ${error.message}\n`, native.stderr);
      return;
    }
    assert.equal(await terminalText(), native.stdout, "the terminal's text");
    if (native.status === 2) {
      const report = native.stderr.trimEnd().split("\n").slice(1);
      if (end.exhausted) assert.match(report.at(-1), /Ввод исчерпан/);
      else assert.equal(end.box?.title, report[0]);
    } else {
      assert.equal(native.status, 0);
      assert.equal(end.box, undefined);
    }
  });
}

const endless = "программа\nф32 i;\ni := 0;\nцикл\n  i := i + 1\nповторить\nконец\n";
const setText = (text) => page.evaluate((t) => {
  const view = window.kavroPage.editor.view;
  view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: t }, userEvent: "input.paste" });
}, text);

test("Firefox: Stop ends an endless loop within 0.1 s", async () => {
  await command("kFileNew");
  await setText(endless);
  await command("kRun");
  await waitFor(() => document.body.dataset.state === "running");
  await new Promise((resolve) => setTimeout(resolve, 300));
  const latency = await page.evaluate(() => new Promise((resolve) => {
    const begin = performance.now();
    document.querySelector('[data-command="kStop"]').click();
    const look = () => document.body.dataset.state === "stopped"
      ? resolve(performance.now() - begin) : setTimeout(look, 0);
    look();
  }));
  assert.ok(latency < 100, `the stop took ${latency} ms`);
});

test("Firefox: the text is kept over a reload", async () => {
  const text = "программа\n  печать(1)\nконец\n% сохранено\n";
  await command("kFileNew");
  await setText(text);
  // The store writes a moment after the last change.
  await new Promise((resolve) => setTimeout(resolve, 600));
  await page.reload();
  await ready();
  assert.equal(await page.evaluate(() => window.kavroPage.editor.getText()), text);
});

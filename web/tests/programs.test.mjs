// Every program of tests/programs in the page, against kavro-run: the terminal's text byte for
// byte with kavro-run's output (the program's input typed at its prompts, as a user types it),
// the compile error's place and message, the run-time error's report and sentence, and the
// listing in the window Коды ВМ the same as `kavro-run --listing`.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import path from "node:path";
import {
  root, launch, serveSite, openPage, runNative, openProgram, command, takeMessageBox, state,
  inputPending, programFiles, inputLines,
} from "./browser.mjs";

let browser, server, page;
before(async () => {
  server = await serveSite();
  browser = await launch();
  page = await openPage(browser.context, server.url);
});
after(async () => {
  await browser?.close();
  server?.close();
});

// Runs the open program to its end, typing `lines` at its prompts; returns what ended it.
async function runToTheEnd(lines) {
  await command(page, "kClearTerminal");
  await command(page, "kRun");
  for (;;) {
    await page.waitForFunction(() => document.body.dataset.state !== "running" ||
      document.body.dataset.input === "pending" || document.querySelector("dialog.message[open]"),
      null, { timeout: 60000 });
    if (await page.$("dialog.message[open]")) return { box: await takeMessageBox(page) };
    if (await inputPending(page)) {
      if (!lines.length) {
        // kavro-run's input has run out here ("Ввод исчерпан"); the page's user would type on.
        await command(page, "kStop");
        return { exhausted: true };
      }
      await page.keyboard.type(lines.shift());
      await page.keyboard.press("Enter");
      continue;
    }
    if ((await state(page)) !== "running") return {};
  }
}

const shown = (file) => path.relative(path.join(root, "tests", "programs"), file);

for (const file of programFiles()) {
  test(shown(file), async () => {
    const native = runNative(file);
    await openProgram(page, file);
    const end = await runToTheEnd(inputLines(file));
    const name = path.basename(file);
    if (native.status === 1) {
      assert.equal(end.box?.title, "Ошибка компиляции");
      const error = await page.evaluate(() => window.kavroPage.lastCompileError);
      assert.equal(`${name}:${error.line}:${error.column}: ${error.message}\n`, native.stderr);
      assert.equal(end.box.text.split("\n")[0], error.message);
      return;
    }
    const output = await page.evaluate(() => window.kavroPage.terminal.outputOfLastRun());
    assert.equal(output, native.stdout, "the terminal's text");
    if (native.status === 2) {
      const [first, ...report] = native.stderr.trimEnd().split("\n");
      if (end.exhausted) {
        assert.match(report.at(-1), /Ввод исчерпан/);
      } else {
        // The desktop's box: the plain sentence, a blank line, the report's four lines.
        assert.equal(end.box?.title, report[0]);
        const sentence = first.slice(`${name}:${first.split(":")[1]}: ${report[0]}: `.length);
        assert.equal(end.box.text, sentence + "\n\n" + report.slice(1).join("\n"), "the box");
      }
    } else {
      assert.equal(native.status, 0);
      assert.equal(end.box, undefined);
    }
    const listing = runNative(file, ["--listing"]);
    const rows = await page.$$eval("#view-code tr", (trs) =>
      trs.map((tr) => [...tr.children].map((td) => td.textContent).join("\t")).join("\n"));
    assert.equal(rows + (rows ? "\n" : ""), listing.stdout, "the listing");
  });
}

// Screenshots of the page in headless Chromium, for looking at it as a user does: a program
// running (its output in the terminal), paused at a breakpoint with the debugger's windows, a
// run-time error, and a task checked.
//
//   node web/screenshots.mjs OUT-FOLDER
import fs from "node:fs";
import path from "node:path";
import { launch, serveSite, openPage, command, root } from "./tests/browser.mjs";

const out = path.resolve(process.argv[2] ?? "build-web/screenshots");
fs.mkdirSync(out, { recursive: true });
const server = await serveSite();
const browser = await launch();
const page = await openPage(browser.context, server.url);
const setText = (t) => page.evaluate((text) => {
  const view = window.kavroPage.editor.view;
  view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text } });
}, t);
const example = (name) => page.evaluate((bytes) => window.kavroPage.kavro.readFile(new Uint8Array(bytes)).text,
                                         [...fs.readFileSync(path.join(root, "examples", name))]);

// Running: a program that prints on and on.
await setText("программа\n    ф32 i := 0;\n    цикл\n        печатьмс(стр8 \"Строка\");\n" +
              "        печать(i);\n        печатькс();\n        i := i + 1\n    повторить\nконец\n");
await command(page, "kRun");
await page.waitForTimeout(700);
await page.screenshot({ path: path.join(out, "running.png") });
await command(page, "kStop");

// Paused at a breakpoint inside a procedure, with the variables, the commands, the stack and the calls.
await setText(await example("function.kvr"));
await page.evaluate(() => {
  const p = window.kavroPage;
  const doc = p.editor.view.state.doc;
  for (let l = 1; l <= doc.lines; ++l)
    if (doc.line(l).text.includes("результат := результат * n")) { p.editor.moveCaret(l, 1); break; }
  p.editor.toggleBreakpoint();
});
await command(page, "kRun");
await page.waitForFunction(() => document.body.dataset.state === "paused");
await command(page, "kRun");
await page.waitForFunction(() => document.body.dataset.state === "paused");
await page.click('.tabs button[data-panel="variables"]');
await page.screenshot({ path: path.join(out, "paused-variables.png") });
await page.click('.tabs button[data-panel="code"]');
await page.screenshot({ path: path.join(out, "paused-code.png") });
await page.click('.tabs button[data-panel="stack"]');
await page.screenshot({ path: path.join(out, "paused-stack.png") });
await page.click('.tabs button[data-panel="calls"]');
await page.screenshot({ path: path.join(out, "paused-calls.png") });
await command(page, "kStop");

// A run-time error: the desktop's box over the page, the caret on its line.
await setText("программа\n    ф32 a;\n    a := лок [3] ф32;\n    a[3] := 1\nконец\n");
await command(page, "kRun");
await page.locator("dialog.message[open]").waitFor();
await page.screenshot({ path: path.join(out, "run-time-error.png") });
await page.locator("dialog.message[open] button").first().click();

// A task of the starter course checked.
await command(page, "kCourses");
await page.click('#view-task table.course tr:has-text("Сумма двух чисел")');
await page.screenshot({ path: path.join(out, "task.png") });
await setText("программа\n    печать(ввод() + ввод())\nконец\n");
await command(page, "kCheck");
await page.waitForFunction(() => !window.kavroPage.tasks.checking());
await page.screenshot({ path: path.join(out, "task-checked.png") });
await setText("программа\n    печать(ввод() * ввод())\nконец\n");
await command(page, "kCheck");
await page.waitForFunction(() => !window.kavroPage.tasks.checking());
await page.screenshot({ path: path.join(out, "task-checked-wrong.png") });

await browser.close();
server.close();
console.log(fs.readdirSync(out).map((f) => path.join(out, f)).join("\n"));

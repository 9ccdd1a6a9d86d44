// The page as a user drives it: pause and the debugger's windows, a stop of an endless loop, input
// at the prompt, a breakpoint set in the gutter, the steps, run to the caret, a run-time error,
// the text kept over a reload, files read and saved by the desktop's rule, the colouring, and the
// page opened from disk.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { execFileSync } from "node:child_process";
import { launch, serveSite, openPage, command, takeMessageBox, state, inputPending, root, site } from "./browser.mjs";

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

// Types a program into the editor as a user does, replacing what is there.
async function typeProgram(text) {
  await command(page, "kFileNew");
  await page.click(".cm-content");
  await page.evaluate((t) => {
    const view = window.kavroPage.editor.view;
    view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: t }, userEvent: "input.paste" });
  }, text);
}

const waitFor = (predicate, arg, timeout = 20000) => page.waitForFunction(predicate, arg, { timeout });
const waitState = (name) => waitFor((n) => document.body.dataset.state === n, name);
const pausedLine = () => page.evaluate(() => window.kavroPage.program.pausedLine());
// The breakpoints the gutter shows (its hidden spacer holds one too, for its width).
const shownBreakpoints = () => page.$$eval(".cm-breakpoint-gutter .cm-gutterElement .breakpoint",
  (b) => b.filter((e) => getComputedStyle(e.parentElement).visibility !== "hidden").length);
const terminalText = () => page.evaluate(() => window.kavroPage.terminal.outputOfLastRun());

const endless = "программа\nф32 i;\ni := 0;\nцикл\n  i := i + 1\nповторить\nконец\n";

test("Stop ends an endless loop within 0.1 s, and the page answers meanwhile", async () => {
  await typeProgram(endless);
  await command(page, "kRun");
  await waitState("running");
  await page.waitForTimeout(300);
  // The page takes events while the program runs: a click is answered within a turn.
  const answered = await page.evaluate(() => new Promise((resolve) => {
    const begin = performance.now();
    setTimeout(() => resolve(performance.now() - begin), 0);
  }));
  assert.ok(answered < 100, `a timer waited ${answered} ms`);
  const latency = await page.evaluate(() => new Promise((resolve) => {
    const begin = performance.now();
    document.querySelector('[data-command="kStop"]').click();
    const look = () => document.body.dataset.state === "stopped"
      ? resolve(performance.now() - begin) : setTimeout(look, 0);
    look();
  }));
  assert.equal(await state(page), "stopped");
  assert.ok(latency < 100, `stopped after ${latency} ms`);
});

test("Pause stands on a line of the loop, and the windows show the machine", async () => {
  await typeProgram(endless);
  await command(page, "kRun");
  await waitState("running");
  await page.waitForTimeout(200);
  await command(page, "kPause");
  await waitState("paused");
  const line = await pausedLine();
  assert.ok(line >= 4 && line <= 6, `paused at line ${line}`);
  assert.match(await page.textContent("#status-program"), /^Приостановлена, строка \d+$/);
  // The next command is marked in Коды ВМ, and the paused line in the editor.
  const pc = await page.evaluate(() => window.kavroPage.program.pc());
  assert.equal(await page.$$eval("#view-code tr.next", (rows) => rows.length), 1);
  assert.equal(await page.$eval("#view-code tr.next td", (td) => td.textContent), String(pc));
  assert.equal(await page.$$eval(".cm-paused-line", (l) => l.length), 1);
  await page.click('.tabs button[data-panel="variables"]');
  const names = await page.$$eval("#view-variables tr td.name", (tds) => tds.map((td) => td.textContent));
  assert.ok(names.includes("i"), names.join());
  await page.click('.tabs button[data-panel="calls"]');
  assert.equal(await page.$$eval("#view-calls li", (li) => li.length), 1);
  await command(page, "kStop");
  await waitState("stopped");
});

test("A program waits at its prompt, and the typed line reaches it", async () => {
  await typeProgram("программа\nф32 x;\nпечатьмс(стр8 \"Число?\");\nx := ввод();\nпечать(x * 2)\nконец\n");
  await command(page, "kClearTerminal");
  await command(page, "kRun");
  await waitFor(() => document.body.dataset.input === "pending");
  assert.equal(await page.textContent("#status-program"), "Ожидает ввода");
  // The terminal has the keys now.
  assert.equal(await page.evaluate(() => document.activeElement.className), "terminal-input");
  await page.keyboard.type("21");
  await page.keyboard.press("Backspace");
  await page.keyboard.type("1");
  await page.keyboard.press("Enter");
  await waitState("stopped");
  assert.equal(await terminalText(), "Число? 42 \n");
  // What was typed is drawn in the terminal as the user typed it.
  assert.match(await page.textContent("#terminal"), /Число\? 21\n?.*42/s);
});

test("A breakpoint set in the gutter stops the run on its line; the steps go on from there", async () => {
  await typeProgram(
    "программа\nф32 s, i;\nпроцедура добавить = проц (ф32 x)\nначало\n  s := s + x * 2\nконец;\n" +
    "s := 0;\nдля i от 1 до 3 цикл\n  добавить(i)\nповторить;\nпечать(s)\nконец\n");
  // A click in the breakpoints' gutter beside the line, as the user clicks.
  const clickGutter = async (line) => {
    const { x, y } = await page.evaluate((l) => {
      const view = window.kavroPage.editor.view;
      const at = view.coordsAtPos(view.state.doc.line(l).from);
      const gutter = document.querySelector(".cm-breakpoint-gutter").getBoundingClientRect();
      return { x: gutter.left + gutter.width / 2, y: (at.top + at.bottom) / 2 };
    }, line);
    await page.mouse.click(x, y);
  };
  await clickGutter(9);
  assert.equal(await shownBreakpoints(), 1);
  await command(page, "kRun");
  await waitState("paused");
  assert.equal(await pausedLine(), 9);
  await command(page, "kStepInto");
  await waitState("paused");
  assert.equal(await pausedLine(), 5, "into the procedure");
  await page.click('.tabs button[data-panel="calls"]');
  assert.equal(await page.$$eval("#view-calls li", (li) => li.length), 2);
  await command(page, "kStepOut");
  await waitState("paused");
  assert.equal(await pausedLine(), 9, "back in the caller");
  await command(page, "kStepOver");
  await waitState("paused");
  assert.notEqual(await pausedLine(), 5, "over the call");
  await command(page, "kVmStep");
  await waitState("paused");
  // The breakpoint goes with a second click; the run ends.
  await clickGutter(9);
  assert.equal(await shownBreakpoints(), 0);
  await command(page, "kRun");
  await waitState("stopped");
  assert.equal(await terminalText(), "12 \n");
});

test("Run to the caret stops when control enters the caret's line", async () => {
  await typeProgram("программа\nф32 a;\na := 1;\na := a + 1;\nпечать(a)\nконец\n");
  await page.evaluate(() => window.kavroPage.editor.moveCaret(4, 1));
  await command(page, "kRunToCursor");
  await waitState("paused");
  assert.equal(await pausedLine(), 4);
  await command(page, "kRun");
  await waitState("stopped");
});

test("A run-time error is reported as the desktop reports it, the caret on its line", async () => {
  await typeProgram("программа\nф32 a, b;\nb := 0;\n  a := 1 / b\nконец\n");
  await command(page, "kRun");
  const box = await takeMessageBox(page);
  assert.equal(box.title, "Ошибка исполнения");
  assert.match(box.text, /^.+\n\nСтрока: 4\nКоманда: .+\nАргумент: .*\nОшибка: .+$/);
  assert.equal(box.button, "ОК", "the button in Cyrillic letters, as the desktop's");
  assert.equal(await page.textContent("#status-program"), "Остановлена из-за ошибки");
  const caret = await page.textContent("#status-caret");
  assert.equal(caret, "Стр 4, Стб 3");
});

test("A compile error's place is marked and the caret goes there", async () => {
  await typeProgram("программа\nф32 a;\na := ;\nконец\n");
  await command(page, "kCompile");
  const box = await takeMessageBox(page);
  assert.equal(box.title, "Ошибка компиляции");
  assert.equal(await page.$$eval(".cm-error-line", (l) => l.length), 1);
  assert.deepEqual(await page.$$eval(".cm-error-place", (l) => l.map((e) => e.textContent)), [";"]);
  assert.match(await page.textContent("#status-caret"), /^Стр 3,/);
});

test("A flood of output keeps the page answering and the terminal bounded", async () => {
  await typeProgram("программа\nф32 i;\ni := 0;\nцикл\n  печать(i); печатькс(); i := i + 1\nповторить\nконец\n");
  await command(page, "kRun");
  await waitFor(() => window.kavroPage.program.termLineCount() >= 100000, null, 60000);
  const answered = await page.evaluate(() => new Promise((resolve) => {
    const begin = performance.now();
    setTimeout(() => resolve(performance.now() - begin), 0);
  }));
  assert.ok(answered < 100, `a timer waited ${answered} ms`);
  await page.waitForTimeout(500);
  // As the desktop's: 100000 lines at most, the oldest dropped.
  assert.ok(await page.evaluate(() => window.kavroPage.program.termLineCount()) <= 100000);
  assert.ok(await page.evaluate(() => window.kavroPage.program.termDropped()) > 0);
  await command(page, "kStop");
  await waitState("stopped");
  await command(page, "kClearTerminal");
});

test("The text is kept over a reload", async () => {
  const text = "программа\n% сохранится\nпечать(\"перезагрузка\")\nконец\n";
  await typeProgram(text);
  await page.waitForTimeout(500); // the storage is written a moment after the last change
  await page.reload();
  await page.waitForFunction(() => document.body.dataset.ready === "true");
  assert.equal(await page.evaluate(() => window.kavroPage.editor.getText()), text);
});

test("Files: Windows-1251 and UTF-8 read by the desktop's rule, saved back in their own", async () => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "kavro-files-"));
  const source = "программа\r\nпечать(\"ёлка\")\r\nконец";
  const utf8 = path.join(folder, "utf8.kvr");
  fs.writeFileSync(utf8, source);
  const cp1251 = path.join(folder, "cp1251.kvr");
  fs.writeFileSync(cp1251, execFileSync("iconv", ["-f", "UTF-8", "-t", "CP1251"], { input: source }));
  for (const [file, encoding] of [[utf8, "UTF-8"], [cp1251, "Windows-1251"]]) {
    const [chooser] = await Promise.all([page.waitForEvent("filechooser"),
                                         page.click('[data-command="kFileOpen"]')]);
    await chooser.setFiles(file);
    await page.waitForFunction((n) => document.title.startsWith(n), path.basename(file));
    assert.equal(await page.textContent("#status-encoding"), encoding);
    assert.equal(await page.evaluate(() => window.kavroPage.editor.getText()),
                 "программа\nпечать(\"ёлка\")\nконец");
    const [download] = await Promise.all([page.waitForEvent("download"), command(page, "kFileSave")]);
    assert.equal(download.suggestedFilename(), path.basename(file));
    const saved = fs.readFileSync(await download.path());
    assert.deepEqual(saved, fs.readFileSync(file), `${encoding} saved back byte for byte`);
  }
  // A UTF-8 file with a character that Windows-1251 lacks is refused, as the desktop refuses it.
  const arrow = path.join(folder, "arrow.kvr");
  fs.writeFileSync(arrow, "программа\n% →\nконец\n");
  const [chooser] = await Promise.all([page.waitForEvent("filechooser"),
                                       page.click('[data-command="kFileOpen"]')]);
  await chooser.setFiles(arrow);
  const box = await takeMessageBox(page);
  assert.match(box.text, /Строка 2, столбец 3: символа U\+2192 нет в кодировке Windows-1251/);
  fs.rmSync(folder, { recursive: true, force: true });
});

test("The editor drops what Windows-1251 lacks, undoes, and finds", async () => {
  await typeProgram("");
  await page.click(".cm-content");
  await page.keyboard.type("печать(1)→");
  assert.equal(await page.evaluate(() => window.kavroPage.editor.getText()), "печать(1)");
  await page.keyboard.press("Control+z");
  assert.notEqual(await page.evaluate(() => window.kavroPage.editor.getText()), "печать(1)");
  await page.keyboard.press("Control+f");
  await page.waitForSelector(".cm-search input[name=search]");
  assert.equal(await page.getAttribute(".cm-search input[name=search]", "placeholder"), "Найти");
  await page.keyboard.press("Escape");
});

test("The colouring is the IDE's for every character of the examples", async (t) => {
  const classes = process.env.KAVRO_TOKEN_CLASSES ?? path.join(root, "build", "bin", "token_classes");
  if (!fs.existsSync(classes)) {
    t.skip("token_classes is not built");
    return;
  }
  const examples = fs.readdirSync(path.join(root, "examples")).filter((f) => f.endsWith(".kvr"));
  const corners = fs.readdirSync(path.join(root, "tests", "integrations", "lexical"));
  const files = [...examples.map((f) => path.join(root, "examples", f)),
                 ...corners.map((f) => path.join(root, "tests", "integrations", "lexical", f))];
  const styles = { invalid: "e", comment: "c", number: "n", string: "r", keyword: "k", builtin: "f" };
  for (const file of files) {
    const expected = execFileSync(classes, [file]).toString("utf8").split("\n");
    const read = await page.evaluate(async (bytes) => window.kavroPage.kavro.readFile(new Uint8Array(bytes)),
                                     [...fs.readFileSync(file)]);
    const got = await page.evaluate(({ text, styles }) => window.kavroPage.colourClasses(text, styles),
                                    { text: read.text, styles });
    got.forEach((line, i) => {
      const want = expected[i] ?? "";
      for (let c = 0; c < line.length; ++c)
        if (want[c] !== "-" && line[c] !== "-")
          assert.equal(line[c], want[c], `${path.basename(file)}:${i + 1}:${c + 1}`);
    });
  }
});

test("The page opens from disk, and runs there", async () => {
  const local = await browser.context.newPage();
  await local.goto("file://" + path.join(site, "index.html"));
  await local.waitForFunction(() => document.body.dataset.ready !== "false");
  assert.equal(await local.evaluate(() => document.body.dataset.ready), "true");
  await local.evaluate(() => {
    const view = window.kavroPage.editor.view;
    view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: "программа\nпечать(7)\nконец\n" } });
  });
  await local.click('[data-command="kRun"]');
  await local.waitForFunction(() => document.body.dataset.state === "stopped");
  assert.equal(await local.evaluate(() => window.kavroPage.terminal.outputOfLastRun()), "7 \n");
  await local.close();
});

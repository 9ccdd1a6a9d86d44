// Tasks in the page: the starter course built into the site and a package's .zip opened from disk,
// each checked with the same verdicts as `kavro-run --check` gives (the desktop's Проверить).
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { execFileSync } from "node:child_process";
import { launch, serveSite, openPage, command, root, kavroRun } from "./browser.mjs";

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

// kavro-run --check's line for each test: "sample/01: Верно".
function nativeVerdicts(packagePath, program) {
  let out;
  try {
    out = execFileSync(kavroRun, ["--check", packagePath, path.basename(program)],
                       { cwd: path.dirname(program) });
  } catch (e) {
    out = e.stdout;
  }
  const name = path.basename(program) + ": ";
  return out.toString("utf8").trimEnd().split("\n").slice(0, -1).map((l) => l.slice(name.length));
}

async function setText(text) {
  await page.evaluate((t) => {
    const view = window.kavroPage.editor.view;
    view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: t }, userEvent: "input.paste" });
  }, text);
}

// Проверить, and the verdicts once the check has ended: "sample/01: Верно" as kavro-run says them.
async function check() {
  await command(page, "kCheck");
  await page.waitForFunction(() => {
    const report = window.kavroPage.tasks.report();
    return report && !window.kavroPage.tasks.checking();
  }, null, { timeout: 120000 });
  return page.evaluate(() => window.kavroPage.tasks.report().tests.map((t) => {
    // kavro-run says a sample's difference after the verdict, as the desktop's window does below it.
    const said = t.sample && t.difference && t.verdict === 1 ? `${t.result}. ${t.difference}` : t.result;
    return `${t.name}: ${said}`;
  }));
}

// A program file read by the desktop's rule (UTF-8 or Windows-1251), as the editor gets it.
const readProgram = (file) => page.evaluate((bytes) =>
  window.kavroPage.kavro.readFile(new Uint8Array(bytes)).text, [...fs.readFileSync(file)]);

test("The starter course: a task chosen, its solution checked, its state kept", async () => {
  await command(page, "kCourses");
  const rows = await page.$$eval("#view-task table.course tr", (trs) => trs.slice(1).map((tr) => tr.textContent));
  assert.equal(rows.length, 15);
  assert.ok(rows.every((r) => r.endsWith("не начата")), rows.join(" | "));
  await page.click('#view-task table.course tr:has-text("Сумма двух чисел")');
  await page.waitForSelector("#view-task .statement");
  assert.match(await page.textContent("#view-task h2"), /Сумма двух чисел/);
  assert.equal(await page.$$eval("#view-task table.sample", (t) => t.length), 1);

  const folder = path.join(root, "courses", "start", "sum");
  const accepted = path.join(folder, "submissions", "accepted", "sum.kvr");
  await setText(await readProgram(accepted));
  const verdicts = await check();
  assert.deepEqual(verdicts, nativeVerdicts(folder, accepted));
  assert.match(await page.textContent("#view-check .summary"), /^Пройдено 7 из 7/);
  assert.equal(await page.textContent("#status-message"), "Пройдено 7 из 7");
  assert.match(await page.textContent('#view-task table.course tr:has-text("Сумма двух чисел")'), /решена$/);

  const wrong = path.join(folder, "submissions", "wrong_answer", "product.kvr");
  await setText(await readProgram(wrong));
  const wrongVerdicts = await check();
  assert.deepEqual(wrongVerdicts, nativeVerdicts(folder, wrong));
  // A hidden test that failed says its verdict only.
  const hidden = wrongVerdicts.findIndex((v) => v.startsWith("secret/") && !v.endsWith(": Верно"));
  assert.ok(hidden >= 0);
  await page.click(`#view-check table.verdicts tr:nth-child(${hidden + 2})`);
  assert.match(await page.textContent("#check-detail"), /Это скрытый тест: его ввод и ответ не показываются\.$/);
  // The best check stays: the task is still solved.
  assert.match(await page.textContent('#view-task table.course tr:has-text("Сумма двух чисел")'), /решена$/);
});

test("A package's .zip from disk: checked as kavro-run checks it, an endless program stopped at the time limit", async () => {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "kavro-zip-"));
  const zip = path.join(scratch, "gcd.zip");
  execFileSync("python3", ["-c", `
import os, sys, zipfile
top = sys.argv[1]
with zipfile.ZipFile(sys.argv[2], "w", zipfile.ZIP_DEFLATED) as z:
    for folder, _, files in os.walk(top):
        for f in files:
            full = os.path.join(folder, f)
            z.write(full, os.path.join("gcd", os.path.relpath(full, top)))
`, path.join(root, "courses", "start", "gcd"), zip]);
  const [chooser] = await Promise.all([page.waitForEvent("filechooser"),
                                       page.click('[data-command="kOpenTask"]')]);
  await chooser.setFiles(zip);
  await page.waitForSelector("#view-task .statement");
  const accepted = fs.readdirSync(path.join(root, "courses", "start", "gcd", "submissions", "accepted"))
    .map((f) => path.join(root, "courses", "start", "gcd", "submissions", "accepted", f))[0];
  await setText(await readProgram(accepted));
  assert.deepEqual(await check(), nativeVerdicts(zip, accepted));

  await setText("программа\nф32 i := 0;\nцикл\n  i := i + 1\nповторить\nконец");
  const begin = Date.now();
  const verdicts = await check();
  assert.ok(verdicts.every((v) => v.endsWith(": Превышено время")), verdicts.join(" | "));
  assert.ok(Date.now() - begin < 60000);

  // Остановить проверку: the tests not ended stay unchecked.
  await command(page, "kCheck");
  await page.waitForTimeout(300);
  await command(page, "kStopCheck");
  const report = await page.evaluate(() => window.kavroPage.tasks.report());
  assert.ok(report.stopped);
  assert.ok(report.tests.some((t) => t.result === "Не проверено"));
  fs.rmSync(scratch, { recursive: true, force: true });
});

test("A failed sample shows its input, the answer and the output, the difference marked", async () => {
  await command(page, "kCourses");
  await page.click('#view-task table.course tr:has-text("Сумма двух чисел")');
  await setText("программа\nпечать(ввод() - ввод())\nконец");
  const verdicts = await check();
  assert.match(verdicts[0], /^sample\/01: Неверный ответ\. Строка 1, столбец 1 вывода: ожидалось/);
  assert.equal(await page.$$eval("#check-detail .pane", (p) => p.length), 3);
  assert.equal(await page.$$eval("#check-detail mark", (m) => m.length), 2);
});

test("A .zip that leaves its package is refused with the reason", async () => {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "kavro-zip-"));
  const zip = path.join(scratch, "evil.zip");
  execFileSync("python3", ["-c", `
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr("problem.yaml", "name: x\\n")
    z.writestr("../outside.txt", "x")
`, zip]);
  const [chooser] = await Promise.all([page.waitForEvent("filechooser"),
                                       page.click('[data-command="kOpenTask"]')]);
  await chooser.setFiles(zip);
  const dialog = page.locator("dialog.message[open]");
  await dialog.waitFor();
  assert.equal(await dialog.locator("h2").textContent(), "Открыть задание");
  assert.match(await dialog.locator("pre").textContent(), /^Не удалось открыть задание\.\nevil\.zip/);
  await dialog.locator("button").click();
  fs.rmSync(scratch, { recursive: true, force: true });
});

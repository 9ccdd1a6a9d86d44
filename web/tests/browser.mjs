// What the browser tests share: Debian's Chromium, headless, with a fresh profile of its own and
// nothing that reaches out (no first-run, sync, component updates or background requests), and a
// static file server on the loopback for the site, as a teacher's would serve it.
import { chromium } from "playwright-core";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { execFileSync } from "node:child_process";
import { fileURLToPath } from "node:url";

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..", "..");
export const site = path.resolve(process.env.KAVRO_SITE ?? path.join(root, "build-web", "site"));
export const kavroRun = path.resolve(process.env.KAVRO_RUN ?? path.join(root, "build", "bin", "kavro-run"));

function findChromium() {
  for (const dir of (process.env.PATH ?? "").split(":")) {
    const candidate = path.join(dir, "chromium");
    if (fs.existsSync(candidate)) return candidate;
  }
  return "/usr/bin/chromium";
}

const types = { ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8",
                ".css": "text/css; charset=utf-8", ".svg": "image/svg+xml", ".txt": "text/plain" };

// Serves the site's files and nothing else, with no headers of note.
export function serveSite() {
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, "http://localhost");
    const name = path.normalize(decodeURIComponent(url.pathname)).replace(/^(\.\.[/\\])+/, "");
    const file = path.join(site, name === "/" ? "index.html" : name);
    if (!file.startsWith(site + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { "Content-Type": types[path.extname(file)] ?? "application/octet-stream" });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => {
    resolve({ url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() });
  }));
}

export async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "kavro-chromium-"));
  const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync"];
  // Chromium's sandbox cannot start as root: only then is it left off.
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: findChromium(), headless: true, args, viewport: { width: 1400, height: 900 },
    acceptDownloads: true,
  });
  return {
    context,
    async close() {
      await context.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Debian's Firefox ESR, headless, driven over WebDriver BiDi by puppeteer-core (playwright-core's
// Firefox needs a build of its own): found on PATH, or KAVRO_FIREFOX. Null where there is none.
export function findFirefox() {
  if (process.env.KAVRO_FIREFOX) return process.env.KAVRO_FIREFOX;
  for (const dir of (process.env.PATH ?? "").split(":"))
    for (const name of ["firefox-esr", "firefox"])
      if (fs.existsSync(path.join(dir, name))) return path.join(dir, name);
  return null;
}

export async function launchFirefox() {
  const { default: puppeteer } = await import("puppeteer-core");
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "kavro-firefox-"));
  const browser = await puppeteer.launch({
    browser: "firefox", executablePath: findFirefox(), headless: true, userDataDir: profile,
    defaultViewport: { width: 1400, height: 900 },
  });
  return {
    browser,
    async close() {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// A page of the site, ready: the module loaded and the editor up.
export async function openPage(context, url) {
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await page.goto(url);
  await page.waitForFunction(() => document.body.dataset.ready !== "false", null, { timeout: 30000 });
  if ((await page.evaluate(() => document.body.dataset.ready)) !== "true")
    throw new Error("the page did not start: " + errors.join("; "));
  page.kavroErrors = errors;
  return page;
}

// The programs of tests/programs, in order.
export function programFiles(folder = path.join(root, "tests", "programs")) {
  const found = [];
  for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
    const full = path.join(folder, entry.name);
    if (entry.isDirectory()) found.push(...programFiles(full));
    else if (entry.name.endsWith(".kvr")) found.push(full);
  }
  return found.sort();
}

// The lines of a program's .in, typed one at a prompt.
export function inputLines(program) {
  const file = program.replace(/\.kvr$/, ".in");
  const lines = fs.existsSync(file) ? fs.readFileSync(file, "utf8").split(/\r?\n/) : [];
  if (lines.length && lines[lines.length - 1] === "") lines.pop();
  return lines;
}

// kavro-run on a program, in its folder, with its .in as standard input.
export function runNative(program, args = []) {
  const folder = path.dirname(program);
  const stem = path.basename(program, ".kvr");
  const inputFile = path.join(folder, stem + ".in");
  const input = fs.existsSync(inputFile) ? fs.readFileSync(inputFile) : Buffer.alloc(0);
  try {
    const stdout = execFileSync(kavroRun, [...args, path.basename(program)], {
      cwd: folder, input, stdio: ["pipe", "pipe", "pipe"],
      timeout: 60000,
    });
    return { status: 0, stdout: stdout.toString("utf8"), stderr: "" };
  } catch (e) {
    if (e.status === null || e.status === undefined) throw e;
    return { status: e.status, stdout: e.stdout.toString("utf8"), stderr: e.stderr.toString("utf8") };
  }
}

// Opens a program file in the page as the user does (Файл → Открыть).
export async function openProgram(page, file) {
  const [chooser] = await Promise.all([page.waitForEvent("filechooser"),
                                       page.click('[data-command="kFileOpen"]')]);
  await chooser.setFiles(file);
  await page.waitForFunction((name) => document.title.startsWith(name), path.basename(file));
}

// Clicks a command's button.
export async function command(page, id) {
  await page.click(`[data-command="${id}"]`);
}

// The message box that is up (its title and text), closed with OK.
export async function takeMessageBox(page, timeout = 10000) {
  const dialog = page.locator("dialog.message[open]");
  await dialog.waitFor({ timeout });
  const box = { title: await dialog.locator("h2").textContent(), text: await dialog.locator("pre").textContent(),
                button: await dialog.locator("button").textContent() };
  await dialog.locator("button").click();
  await dialog.waitFor({ state: "detached" });
  return box;
}

export const state = (page) => page.evaluate(() => document.body.dataset.state);
export const inputPending = (page) => page.evaluate(() => document.body.dataset.input === "pending");

// Puts the site together in one folder: the page, its style, the icons of the desktop's toolbar,
// kavro.js (the module, WebAssembly inside), and app.js, the page's code bundled by esbuild with
// CodeMirror, markdown-it, the colouring made from the language's tables and the commands' words
// from the desktop's own table (app/Commands.def). Nothing is fetched when the page runs.
//
//   node web/make-site.mjs SITE MODULE.js SYNTAX.js
import * as esbuild from "esbuild";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.dirname(here);
const [site, moduleFile, syntaxFile] = process.argv.slice(2);
if (!site || !moduleFile || !syntaxFile) {
  console.error("usage: node web/make-site.mjs SITE MODULE.js SYNTAX.js");
  process.exit(64);
}

// KAVRO_COMMAND(cmd::kRun, "&Выполнить", "F5", "run", "Выполнение программы\nВыполнение")
function commandWords() {
  const table = fs.readFileSync(path.join(root, "app", "Commands.def"), "utf8");
  const words = {};
  const row = /^KAVRO_COMMAND\(cmd::(k\w+)(?: \+ \d+)?, "((?:[^"\\]|\\.)*)", "((?:[^"\\]|\\.)*)", "[^"]*", "((?:[^"\\]|\\.)*)"\)/;
  for (const line of table.split("\n")) {
    const m = row.exec(line);
    if (!m || words[m[1]]) continue;
    const prompt = m[4].replace(/\\n/g, "\n").split("\n")[0];
    words[m[1]] = { menu: m[2].replace(/&/g, "").replace(/\.\.\.$/, "…"), key: m[3], prompt };
  }
  return words;
}

fs.rmSync(site, { recursive: true, force: true });
fs.mkdirSync(path.join(site, "icons"), { recursive: true });
for (const file of ["index.html", "style.css"])
  fs.copyFileSync(path.join(here, file), path.join(site, file));
for (const icon of fs.readdirSync(path.join(root, "app", "icons")))
  if (icon.endsWith(".svg"))
    fs.copyFileSync(path.join(root, "app", "icons", icon), path.join(site, "icons", icon));
fs.copyFileSync(path.join(root, "app", "kavro.svg"), path.join(site, "icons", "kavro.svg"));
fs.copyFileSync(moduleFile, path.join(site, "kavro.js"));

const generated = {
  name: "kavro-generated",
  setup(build) {
    build.onResolve({ filter: /^kavro-codemirror$/ }, () => ({ path: path.resolve(syntaxFile) }));
    build.onResolve({ filter: /^kavro-commands$/ }, () => ({ path: "commands", namespace: "kavro" }));
    build.onLoad({ filter: /.*/, namespace: "kavro" }, () => ({
      contents: JSON.stringify(commandWords()), loader: "json",
    }));
  },
};
await esbuild.build({
  entryPoints: [path.join(here, "src", "main.js")],
  bundle: true,
  format: "iife",
  target: "es2020",
  minify: true,
  legalComments: "linked",
  outfile: path.join(site, "app.js"),
  nodePaths: [path.join(here, "node_modules")],
  plugins: [generated],
  logLevel: "warning",
});

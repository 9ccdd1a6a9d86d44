// Puts the site together in one folder: the page, its style, the icons of the desktop's toolbar,
// kavro.js (the module, WebAssembly inside), and app.js, the page's code bundled by esbuild with
// CodeMirror, markdown-it, the colouring made from the language's tables and the commands' words
// from the desktop's own table (app/Commands.def). Nothing is fetched when the page runs.
//
// The licences of what the site holds go beside it, in licenses.txt: the bundled npm packages'
// and those of the libraries compiled into the module (their Debian copyright files).
//
//   node web/make-site.mjs SITE MODULE.js SYNTAX.js [LIBRARY-SOURCES]
import * as esbuild from "esbuild";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.dirname(here);
const [site, moduleFile, syntaxFile, librarySources] = process.argv.slice(2);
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
const bundled = await esbuild.build({
  entryPoints: [path.join(here, "src", "main.js")],
  bundle: true,
  format: "iife",
  target: "es2020",
  minify: true,
  legalComments: "none", // licences.txt holds them whole
  metafile: true,
  outfile: path.join(site, "app.js"),
  nodePaths: [path.join(here, "node_modules")],
  plugins: [generated],
  logLevel: "warning",
});

// Every package a bundled file came from, with its licence's text.
function licences() {
  const packages = new Map();
  for (const input of Object.keys(bundled.metafile.inputs)) {
    const m = /node_modules\/((?:@[^/]+\/)?[^/]+)\//.exec(input);
    if (m) packages.set(m[1], path.join(here, "node_modules", m[1]));
  }
  let text = "Kavro in the browser holds, besides Kavro's own code (MIT, see the Kavro licence):\n";
  for (const [name, folder] of [...packages].sort()) {
    const meta = JSON.parse(fs.readFileSync(path.join(folder, "package.json"), "utf8"));
    const file = fs.readdirSync(folder).find((f) => /^licen[cs]e/i.test(f));
    text += `\n=== ${name} ${meta.version} (${meta.license}), bundled into app.js ===\n\n`;
    text += file ? fs.readFileSync(path.join(folder, file), "utf8").trim() + "\n" : "";
  }
  if (librarySources)
    for (const folder of fs.readdirSync(librarySources).sort()) {
      const copyright = path.join(librarySources, folder, "debian", "copyright");
      if (!fs.existsSync(copyright)) continue;
      text += `\n=== ${folder}, compiled into kavro.js (Debian's copyright file) ===\n\n`;
      text += fs.readFileSync(copyright, "utf8").trim() + "\n";
    }
  return text;
}
fs.writeFileSync(path.join(site, "licenses.txt"), licences());

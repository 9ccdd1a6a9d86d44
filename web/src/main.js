// Kavro in the browser: the same compiler and machine as the desktop's, compiled to WebAssembly,
// run in slices between the page's events. Everything runs in the page: nothing is sent anywhere.
import commands from "kavro-commands";
import { createEditor } from "./editor.js";
import { createTerminal } from "./terminal.js";
import { createViews } from "./views.js";
import { createTasks } from "./tasks.js";
import { createStore } from "./store.js";
import { messageBox } from "./dialogs.js";
import { colourClasses } from "./editor.js";

const VMState = { Shutdown: 0, Stopped: 1, Paused: 2, Error: 3, Running: 4 };
const StepMode = { Run: 0, RunToLine: 1, StepInto: 2, StepCommand: 3, StepOver: 4, StepOut: 5 };
const SliceEnd = { Rest: 0, Budget: 1, Input: 2, Readers: 3 };
// A turn of the page runs slices for about this long before the page draws and takes events:
// Stop and the keys are answered within it.
const kTurnMilliseconds = 12;
// A slice's budget is kept to about this long.
const kSliceMilliseconds = 3;

const $ = (id) => document.getElementById(id);
const setText = (element, text) => { if (element.textContent !== text) element.textContent = text; };
const setData = (key, value) => { if (document.body.dataset[key] !== value) document.body.dataset[key] = value; };
// What the page is doing, for whoever drives it (the browser tests, the benchmarks).
const page = (window.kavroPage = { lastCompileError: null });

async function main() {
  const kavro = await KavroModule();
  const program = new kavro.Program();
  const allowed = new Set(kavro.cp1251Characters());
  const store = createStore();

  let doc = store.loadProgram() ?? { title: "Без имени.kvr", text: "", utf8: false, bom: false, task: null };
  let compileError = null;
  let budget = 20000;
  let scheduled = false;
  let shownRest = null;

  const status = (text) => { $("status-message").textContent = text; };
  const dropped = () => status("Символы, которых нет в кодировке Windows-1251, пропущены.");

  const editor = createEditor($("editor"), {
    program, allowed,
    onChange: () => {
      doc.text = editor.getText();
      store.keepProgram(doc);
      if (compileError) { compileError = null; showMarks(); }
      tasks.textChanged(doc);
    },
    onCaret: (line, column) => { $("status-caret").textContent = `Стр ${line}, Стб ${column}`; },
    onDropped: dropped,
  });
  const terminal = createTerminal($("terminal"), program, {
    onInput: () => { refresh(); schedule(); }, onDropped: dropped,
  });
  const views = createViews(
    { code: $("view-code"), stack: $("view-stack"), variables: $("view-variables"), calls: $("view-calls") },
    program, { onCallChosen: (line) => editor.moveCaret(line, 1) });
  const tasks = createTasks(kavro, {
    panel: $("view-task"), checkPanel: $("view-check"), showPanel,
    currentText: () => editor.getText(),
    openProgram: (next) => { setDocument(next); },
    currentDocument: () => doc,
    moveCaret: (line, column) => editor.moveCaret(line, column),
    status, store, changed: () => updateCommands(),
  });

  function setDocument(next) {
    program.stop();
    doc = next;
    editor.setText(doc.text);
    store.keepProgram(doc);
    compileError = null;
    showTitle();
    refresh();
  }

  function showTitle() {
    document.title = `${doc.title} — Kavro`;
    $("status-encoding").textContent = doc.utf8 ? "UTF-8" : "Windows-1251";
  }

  function showMarks() {
    editor.showMarks(program.state() === VMState.Paused ? program.pausedLine() : 0, compileError);
  }

  function showPanel(name) {
    for (const tab of document.querySelectorAll(".tabs button"))
      tab.classList.toggle("active", tab.dataset.panel === name);
    for (const panel of document.querySelectorAll(".panel"))
      panel.hidden = panel.id !== "view-" + name;
  }

  // --- compiling and running ---------------------------------------------------------------

  function compile(force) {
    const error = program.compile(editor.getText(), force);
    compileError = error;
    page.lastCompileError = error;
    showMarks();
    if (error) {
      editor.moveCaret(error.caretLine, error.caretColumn);
      messageBox("Ошибка компиляции", error.text, "warning");
      status(error.message);
      return false;
    }
    status("");
    views.update();
    return true;
  }

  function runLabel() {
    const time = new Date().toTimeString().slice(0, 8);
    return `${doc.title}, ${time}`;
  }

  function start(mode) {
    if (program.state() === VMState.Running) return;
    if (!compile(false)) return;
    const refusal = program.start(mode, mode === StepMode.RunToLine ? editor.caretLine() : -1, runLabel());
    if (refusal) messageBox("Kavro", refusal, "warning");
    refresh();
    schedule();
  }

  function schedule() {
    if (scheduled || program.state() !== VMState.Running) return;
    scheduled = true;
    channel.port2.postMessage(0);
  }
  const channel = new MessageChannel();
  channel.port1.onmessage = () => { scheduled = false; turn(); };

  function turn() {
    const begin = performance.now();
    while (program.state() === VMState.Running && !program.termPending()) {
      const before = performance.now();
      const end = program.runSlice(budget);
      const took = performance.now() - before;
      if (end === SliceEnd.Budget) {
        if (took < kSliceMilliseconds / 2) budget = Math.min(budget * 2, 1e9);
        else if (took > kSliceMilliseconds * 2) budget = Math.max(Math.floor(budget / 2), 1000);
      }
      if (end === SliceEnd.Input) {
        terminal.focus(); // the program waits for a line: the terminal takes the keys
        break;
      }
      if (performance.now() - begin > kTurnMilliseconds) break;
    }
    refresh();
    schedule();
  }

  function refresh() {
    terminal.update();
    const state = program.state();
    // Written only when changed: a turn of a long run changes nothing here, and a write would
    // have the page lay out and paint the bar again.
    setText($("status-program"), program.status());
    setData("state", ["shutdown", "stopped", "paused", "error", "running"][state]);
    setData("input", program.termPending() ? "pending" : "");
    updateCommands();
    const error = program.takeError();
    const rest = state === VMState.Running ? null : `${state}:${program.pc()}:${program.pausedLine()}`;
    if (rest !== shownRest) {
      shownRest = rest;
      showMarks();
      if (state !== VMState.Running) views.update();
    }
    if (error) {
      terminal.update(true);
      editor.moveCaretToLine(error.line);
      messageBox(error.title, error.text, "error");
      status(error.sentence);
    }
  }

  // --- the commands, in the desktop's words ------------------------------------------------

  const actions = {
    kFileNew: () => setDocument({ title: "Без имени.kvr", text: "", utf8: false, bom: false, task: null }),
    kFileOpen: () => $("open-file").click(),
    kFileSave: () => save(doc.title),
    kFileSaveAs: () => {
      const name = prompt("Имя файла:", doc.title);
      if (name) save(name.endsWith(".kvr") ? name : name + ".kvr");
    },
    kCompile: () => compile(true),
    kRun: () => start(StepMode.Run),
    kRunToCursor: () => start(StepMode.RunToLine),
    kStepInto: () => start(StepMode.StepInto),
    kStepOver: () => start(StepMode.StepOver),
    kStepOut: () => start(StepMode.StepOut),
    kVmStep: () => start(StepMode.StepCommand),
    kRestart: () => { program.stop(); start(StepMode.Run); },
    kPause: () => {
      const refusal = program.pause();
      if (refusal) messageBox("Kavro", refusal, "warning");
      refresh();
    },
    kStop: () => { program.stop(); refresh(); },
    kToggleBreakpoint: () => editor.toggleBreakpoint(),
    kClearTerminal: () => { program.termClear(); terminal.update(true); },
    kOpenTask: () => $("open-task").click(),
    kCourses: () => tasks.openCourse("/courses/start"),
    kCheck: () => tasks.check(),
    kStopCheck: () => tasks.stopCheck(),
    kCodeWindow: () => showPanel("code"),
    kStackWindow: () => showPanel("stack"),
    kVariablesWindow: () => showPanel("variables"),
    kCallsWindow: () => showPanel("calls"),
    kTaskWindow: () => showPanel("task"),
    kCheckWindow: () => showPanel("check"),
  };
  const enabled = {
    kRun: () => program.state() !== VMState.Running,
    kRunToCursor: () => program.state() !== VMState.Running,
    kStepInto: () => program.state() !== VMState.Running,
    kStepOver: () => program.state() !== VMState.Running,
    kStepOut: () => program.state() !== VMState.Running,
    kVmStep: () => program.state() !== VMState.Running,
    kRestart: () => program.state() !== VMState.Running,
    kCompile: () => program.state() !== VMState.Running,
    kPause: () => program.state() === VMState.Running,
    kStop: () => program.state() === VMState.Running || program.state() === VMState.Paused,
    kCheck: () => tasks.canCheck(),
    kStopCheck: () => tasks.checking(),
  };

  function updateCommands() {
    for (const button of document.querySelectorAll("[data-command]")) {
      const rule = enabled[button.dataset.command];
      const disabled = rule ? !rule() : false;
      if (button.disabled !== disabled) button.disabled = disabled;
    }
  }

  // Buttons carry the desktop's menu text, its prompt and its key.
  for (const button of document.querySelectorAll("[data-command]")) {
    const id = button.dataset.command;
    const command = commands[id];
    if (command) {
      const label = button.querySelector(".label");
      if (label) label.textContent = command.menu;
      button.title = command.prompt + (command.key ? ` (${command.key})` : "");
      button.setAttribute("aria-label", command.menu);
    }
    button.addEventListener("click", () => { actions[id]?.(); });
  }
  const keys = new Map();
  for (const [id, command] of Object.entries(commands))
    if (command.key && actions[id]) keys.set(command.key.toLowerCase(), id);
  window.addEventListener("keydown", (e) => {
    const name = (e.ctrlKey ? "ctrl+" : "") + (e.shiftKey ? "shift+" : "") + (e.altKey ? "alt+" : "") +
      e.key.toLowerCase();
    const id = keys.get(name);
    // The editor's own keys stay its own (undo, find, go to line and the clipboard).
    if (!id || ["kEditUndo", "kEditRedo", "kEditFind", "kEditFindNext", "kEditReplace", "kGoToLine",
                "kEditCut", "kEditCopy", "kEditPaste", "kEditSelectAll"].includes(id)) return;
    const rule = enabled[id];
    e.preventDefault();
    if (!rule || rule()) actions[id]();
  }, true);
  for (const tab of document.querySelectorAll(".tabs button"))
    tab.addEventListener("click", () => showPanel(tab.dataset.panel));

  // --- files ----------------------------------------------------------------------------------

  $("open-file").addEventListener("change", async (e) => {
    const file = e.target.files[0];
    e.target.value = "";
    if (!file) return;
    const read = kavro.readFile(new Uint8Array(await file.arrayBuffer()));
    if (read.refusal) {
      messageBox("Kavro", `Не удалось открыть ${file.name}: ${read.refusal}`, "warning");
      return;
    }
    setDocument({ title: file.name, text: read.text, utf8: read.utf8, bom: read.bom, task: null });
  });

  function save(name) {
    const bytes = kavro.fileBytes(editor.getText(), doc.utf8, doc.bom);
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    doc.title = name;
    store.keepProgram(doc);
    showTitle();
  }

  $("open-task").addEventListener("change", async (e) => {
    const file = e.target.files[0];
    e.target.value = "";
    if (file) tasks.openZip(new Uint8Array(await file.arrayBuffer()), file.name);
  });

  // --- the page's start ---------------------------------------------------------------------

  editor.setText(doc.text);
  showTitle();
  showPanel("code");
  tasks.restore();
  refresh();
  Object.assign(page, { program, editor, terminal, tasks, kavro, actions, colourClasses });
  document.body.dataset.ready = "true";
}

main().catch((error) => {
  document.body.dataset.ready = "failed";
  document.body.prepend(Object.assign(document.createElement("pre"), {
    className: "fatal", textContent: "Kavro не удалось запустить: " + error,
  }));
});

// The terminal window: the program's output and the line typed at its prompt. Only the lines in
// sight are read from the program's terminal and drawn, so a full history (bounded as the
// desktop's) scrolls and repaints as fast as an empty one; the view follows the output while it
// stands at the bottom.
const kLineHeight = 18;
// A line's characters drawn at most; the terminal itself keeps the whole line.
const kDrawnCharacters = 4000;

export function createTerminal(element, program, { onInput, onDropped }) {
  element.tabIndex = 0;
  element.setAttribute("role", "log");
  element.setAttribute("aria-label", "Терминал");
  const sizer = document.createElement("div");
  sizer.className = "terminal-sizer";
  const lines = document.createElement("div");
  lines.className = "terminal-lines";
  sizer.append(lines);
  element.append(sizer);

  let shownVersion = -1;
  let follow = true;
  let frame = 0;

  function draw() {
    frame = 0;
    const count = program.termLineCount();
    sizer.style.height = count * kLineHeight + "px";
    if (follow) element.scrollTop = element.scrollHeight;
    const first = Math.max(0, Math.floor(element.scrollTop / kLineHeight) - 1);
    const visible = Math.ceil(element.clientHeight / kLineHeight) + 3;
    const rows = program.termLines(first, visible);
    const pending = program.termPending();
    lines.style.transform = `translateY(${first * kLineHeight}px)`;
    lines.replaceChildren(...rows.map((row, i) => {
      const div = document.createElement("div");
      div.className = row.separator ? "terminal-line separator" : "terminal-line";
      const text = row.text.length > kDrawnCharacters ? row.text.slice(0, kDrawnCharacters) : row.text;
      const from = Math.min(row.typedFrom, text.length), to = Math.min(row.typedTo, text.length);
      div.append(text.slice(0, from));
      if (to > from) {
        const typed = document.createElement("span");
        typed.className = "typed";
        typed.textContent = text.slice(from, to);
        div.append(typed);
      }
      div.append(text.slice(to));
      if (pending && first + i === count - 1) {
        const caret = document.createElement("span");
        caret.className = "terminal-caret";
        div.append(caret);
      }
      return div;
    }));
    shownVersion = program.termVersion();
  }

  function update(force = false) {
    if (!force && program.termVersion() === shownVersion) return;
    if (!frame) frame = requestAnimationFrame(draw);
  }

  element.addEventListener("scroll", () => {
    follow = element.scrollTop + element.clientHeight >= element.scrollHeight - kLineHeight;
    if (!frame) frame = requestAnimationFrame(draw);
  });
  new ResizeObserver(() => update(true)).observe(element);

  // The keys go to a field of its own inside the terminal, so that every way of typing reaches the
  // program: the keyboard in any layout, an input method, a paste.
  const field = document.createElement("textarea");
  field.className = "terminal-input";
  field.setAttribute("aria-label", "Ввод в терминал");
  field.autocomplete = "off";
  field.spellcheck = false;
  element.append(field);
  element.addEventListener("focus", () => field.focus({ preventScroll: true }));
  element.addEventListener("mousedown", () => setTimeout(() => field.focus({ preventScroll: true })));

  const typed = () => {
    follow = true;
    update(true);
    onInput();
  };
  field.addEventListener("keydown", (e) => {
    if (e.ctrlKey || e.metaKey || e.altKey || e.isComposing) return;
    if (e.key !== "Enter" && e.key !== "Backspace") return;
    e.preventDefault();
    if (!program.termPending()) return;
    program.termKey(e.key === "Enter" ? 13 : 8);
    typed();
  });
  field.addEventListener("input", (e) => {
    if (e.isComposing) return;
    const text = field.value;
    field.value = "";
    if (!text || !program.termPending()) return;
    const before = program.termTyped();
    program.termType(text.replace(/[\r\n]/g, ""));
    if (program.termTyped().length - before.length < [...text].length) onDropped();
    typed();
  });
  field.addEventListener("paste", (e) => {
    const text = e.clipboardData.getData("text/plain");
    e.preventDefault();
    if (!text) return;
    program.termPaste(text);
    typed();
  });

  return {
    update,
    focus: () => field.focus({ preventScroll: true }),
    // The program's output since the last run began, as kavro-run writes it: what the user
    // typed, and the line ends of Enter, left out; the last line ended.
    outputOfLastRun() {
      const count = program.termLineCount();
      const all = program.termLines(0, count);
      let start = 0;
      for (let i = 0; i < all.length; ++i) if (all[i].separator) start = i + 1;
      let out = "";
      for (let i = start; i < all.length; ++i) {
        const row = all[i];
        out += row.text.slice(0, row.typedFrom) + row.text.slice(row.typedTo);
        if (i + 1 < all.length && !row.enter) out += "\n";
      }
      const last = all[all.length - 1];
      if (all.length > start && last && last.text.length > 0 && !last.enter) out += "\n";
      return out;
    },
  };
}

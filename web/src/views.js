// The debugger's windows, as the desktop's show them: the commands with the next one marked while
// paused (Коды ВМ), the value stack from its top (Стек ВМ), the variables of the chosen frame with
// arrays opened by a click and changed values in red (Переменные), and the chain of calls
// (Вызовы), whose rows choose the frame and put the caret on its line.
const el = (tag, className, text) => {
  const e = document.createElement(tag);
  if (className) e.className = className;
  if (text !== undefined) e.textContent = text;
  return e;
};

export function createViews({ code, stack, variables, calls }, program, { onCallChosen }) {
  let listedVersion = null;
  let rows = [];

  function showCode(paused) {
    const listing = program.listing();
    if (listing !== listedVersion) {
      listedVersion = listing;
      const table = el("table", "listing");
      rows = listing.split("\n").filter((l) => l).map((line) => {
        const tr = el("tr");
        for (const cell of line.split("\t")) tr.append(el("td", "", cell));
        table.append(tr);
        return tr;
      });
      code.replaceChildren(table);
    }
    const pc = program.pc();
    rows.forEach((tr, i) => tr.classList.toggle("next", paused && i === pc));
    if (paused && rows[pc]) rows[pc].scrollIntoView({ block: "nearest" });
  }

  function showStack() {
    const table = el("table", "stack");
    program.stack().forEach((value, depth) => {
      const tr = el("tr");
      tr.append(el("td", "", String(depth)), el("td", "", value));
      table.append(tr);
    });
    stack.replaceChildren(table);
  }

  function showVariables(paused) {
    if (!paused) {
      variables.replaceChildren(el("p", "empty", "Переменные видны, пока программа приостановлена."));
      return;
    }
    const table = el("table", "variables");
    const head = el("tr");
    head.append(el("th", "", "Имя"), el("th", "", "Тип"), el("th", "", "Значение"));
    table.append(head);
    program.variables().forEach((row, index) => {
      const tr = el("tr", row.changed ? "changed" : "");
      const name = el("td", "name");
      name.style.paddingLeft = 4 + row.depth * 14 + "px";
      if (row.expandable || row.more) {
        const toggle = el("button", "toggle", row.more ? "…" : row.expanded ? "−" : "+");
        toggle.title = row.more ? "Показать ещё" : row.expanded ? "Закрыть" : "Открыть";
        toggle.addEventListener("click", () => {
          program.toggleVariable(index);
          showVariables(true);
        });
        name.append(toggle);
      }
      name.append(row.name);
      tr.append(name, el("td", "", row.type), el("td", "", row.value));
      table.append(tr);
    });
    variables.replaceChildren(table);
  }

  function showCalls(paused) {
    if (!paused) {
      calls.replaceChildren(el("p", "empty", "Цепочка вызовов видна, пока программа приостановлена."));
      return;
    }
    const list = el("ol", "calls");
    const chain = program.calls();
    const chosen = program.chosenFrame();
    chain.forEach((call, i) => {
      const li = el("li", i === (chosen < 0 ? chain.length - 1 : chosen) ? "chosen" : "",
                    `${call.name} — строка ${call.line}`);
      li.addEventListener("click", () => {
        program.chooseFrame(i);
        showVariables(true);
        showCalls(true);
        onCallChosen(call.line);
      });
      list.append(li);
    });
    calls.replaceChildren(list);
  }

  return {
    // At rest (paused, stopped): everything anew.
    update() {
      const paused = program.state() === 2;
      showCode(paused);
      showStack();
      showVariables(paused);
      showCalls(paused);
    },
  };
}

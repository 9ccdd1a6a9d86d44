// Tasks in the page: a problem package opened from disk (its .zip, read by the same reader as the
// desktop's, libzip and yaml-cpp compiled into the module) or a course built into the site. The
// window "Задание" shows the statement (Markdown without HTML or pictures: nothing is loaded from
// anywhere) and the samples; for a course, the tasks with their states. Проверить runs the
// program on every test in slices, between the page's events, with the desktop's verdicts; the
// window "Проверка" lists them as they come, a failed sample with its input, answer and output.
import MarkdownIt from "markdown-it";

const markdown = new MarkdownIt({ html: false, linkify: false });
// A picture becomes a word, and a link opens apart from the page.
markdown.renderer.rules.image = () => "[рисунок не показан]";
markdown.renderer.rules.link_open = (tokens, i, options, env, self) => {
  tokens[i].attrSet("target", "_blank");
  tokens[i].attrSet("rel", "noopener noreferrer");
  return self.renderToken(tokens, i, options);
};

const el = (tag, className, text) => {
  const e = document.createElement(tag);
  if (className) e.className = className;
  if (text !== undefined) e.textContent = text;
  return e;
};

const kStateTitles = { none: "не начата", started: "начата", solved: "решена" };

export function createTasks(kavro, { panel, checkPanel, showPanel, currentText, openProgram,
                                     currentDocument, moveCaret, status, store, changed }) {
  let task = null;        // the open task: { handle, key, title }
  let course = null;      // { name, folder, tasks: [{entry, path, key, name}] }
  let check = null;       // the check under way
  let lastReport = null;
  let scheduled = false;
  const channel = new MessageChannel();
  channel.port1.onmessage = () => { scheduled = false; checkTurn(); };

  // A task is known by its package's uuid, else by its course and entry, else by its location.
  const keyOf = (handle, entry) =>
    handle.uuid() || (course && entry ? `${course.name}/${entry}` : handle.location());

  function stateOf(key) {
    const kept = store.workbook(key);
    if (kept.best && kept.best.total > 0 && kept.best.passed === kept.best.total) return "solved";
    return kept.text !== null || kept.best ? "started" : "none";
  }

  function refusal(text) {
    import("./dialogs.js").then(({ messageBox }) =>
      messageBox("Открыть задание", "Не удалось открыть задание.\n" + text, "warning"));
  }

  function showTask() {
    const parts = [];
    if (course) {
      const list = el("table", "course");
      const head = el("tr");
      head.append(el("th", "", "Задача"), el("th", "", "Состояние"));
      list.append(head);
      list.setAttribute("aria-label", "Задачи курса");
      for (const entry of course.tasks) {
        const tr = el("tr", task && task.key === entry.key ? "chosen" : "");
        tr.tabIndex = 0;
        tr.append(el("td", "", entry.name), el("td", "state", entry.refusal ? "не открывается" : kStateTitles[stateOf(entry.key)]));
        tr.addEventListener("click", () => chooseCourseTask(entry));
        tr.addEventListener("keydown", (e) => { if (e.key === "Enter") chooseCourseTask(entry); });
        list.append(tr);
      }
      parts.push(el("h3", "", course.name), list);
    }
    if (task) {
      const statement = el("div", "statement");
      statement.innerHTML = markdown.render(task.handle.statement());
      const samples = task.handle.samples();
      const heading = el("h2", "", task.title);
      parts.push(heading, statement);
      if (samples.length) parts.push(el("h2", "", samples.length === 1 ? "Пример" : "Примеры"));
      samples.forEach((sample, i) => {
        if (samples.length > 1) parts.push(el("p", "sample-title", `Пример ${i + 1}`));
        const table = el("table", "sample");
        const head = el("tr");
        head.append(el("th", "", "Ввод"), el("th", "", "Ответ"));
        const row = el("tr");
        row.append(el("td", "", sample.input), el("td", "", sample.answer));
        table.append(head, row);
        parts.push(table);
      });
    }
    if (!parts.length) parts.push(el("p", "empty", "Откройте задание (архив .zip) или курс."));
    panel.replaceChildren(...parts);
  }

  // The task's program goes back to its workbook, and the chosen one's comes up.
  function setTask(handle, entry) {
    keepProgram();
    const key = keyOf(handle, entry?.entry);
    task = { handle, key, title: handle.name() };
    store.keepTask({ course: course?.folder ?? null, entry: entry?.entry ?? null, key });
    const kept = store.workbook(key);
    openProgram({ title: `${task.title}.kvr`, text: kept.text ?? "", utf8: false, bom: false, task: key });
    lastReport = null;
    showCheck();
    showTask();
    showPanel("task");
    changed();
  }

  function keepProgram() {
    const doc = currentDocument();
    if (!task || doc.task !== task.key) return;
    const kept = store.workbook(task.key);
    store.keepWorkbook(task.key, { ...kept, text: currentText() });
  }

  function chooseCourseTask(entry) {
    if (entry.refusal) {
      refusal(entry.refusal);
      return;
    }
    const opened = kavro.openPackage(entry.path);
    if (opened.refusal) {
      refusal(opened.refusal);
      return;
    }
    setTask(opened.task, entry);
  }

  function openCourse(folder, entryName = null) {
    const read = kavro.openCourse(folder);
    if (read.refusal) {
      refusal(read.refusal);
      return;
    }
    course = { name: read.name, folder, tasks: [] };
    for (const t of read.tasks) {
      const opened = kavro.openPackage(t.path);
      const entry = { entry: t.entry, path: t.path };
      if (opened.refusal) {
        entry.refusal = opened.refusal;
        entry.name = t.entry;
        entry.key = `${read.name}/${t.entry}`;
      } else {
        entry.name = opened.task.name();
        entry.key = keyOf(opened.task, t.entry);
        opened.task.delete();
      }
      course.tasks.push(entry);
    }
    const chosen = course.tasks.find((t) => t.entry === entryName);
    if (chosen) chooseCourseTask(chosen);
    else {
      showTask();
      showPanel("task");
    }
  }

  // --- the check ----------------------------------------------------------------------------

  function startCheck() {
    if (!task || check) return;
    keepProgram();
    check = { run: new kavro.Check(task.handle, currentText()), key: task.key, begun: performance.now() };
    lastReport = check.run.report();
    showCheck();
    showPanel("check");
    changed();
    scheduleCheck();
  }

  function scheduleCheck() {
    if (scheduled) return;
    scheduled = true;
    channel.port2.postMessage(0);
  }

  function checkTurn() {
    if (!check) return;
    const more = check.run.step(12);
    lastReport = check.run.report();
    showCheck();
    if (more) {
      scheduleCheck();
      return;
    }
    finishCheck();
  }

  function finishCheck() {
    const report = lastReport;
    const kept = store.workbook(check.key);
    const best = report.stopped ? kept.best
      : !kept.best || report.passed > kept.best.passed || kept.best.total !== report.total
        ? { passed: report.passed, total: report.total } : kept.best;
    store.keepWorkbook(check.key, { text: currentText(), best });
    check.run.delete();
    check = null;
    changed();
    showCheck();
    showTask();
    status(`Пройдено ${report.passed} из ${report.total}`);
    if (!report.compiled) moveCaret(report.compileLine, report.compileColumn);
  }

  function stopCheck() {
    if (!check) return;
    check.run.stop();
    lastReport = check.run.report();
    finishCheck();
  }

  function showCheck() {
    if (!lastReport) {
      checkPanel.replaceChildren(el("p", "empty", "Проверка ещё не запускалась."));
      return;
    }
    const report = lastReport;
    const parts = [];
    const summary = el("p", "summary", `Пройдено ${report.passed} из ${report.total}` +
      (check ? " — проверка идёт" : report.stopped ? " — проверка остановлена" : ""));
    parts.push(summary);
    const list = el("table", "verdicts");
    list.setAttribute("aria-label", "Результаты проверки");
    const head = el("tr");
    head.append(el("th", "", "Тест"), el("th", "", "Результат"), el("th", "", "Время, с"));
    list.append(head);
    const ended = check ? null : report;
    report.tests.forEach((test, i) => {
      const running = check && test.verdict === 6 && i === report.tests.findIndex((t) => t.verdict === 6);
      const tr = el("tr", test.passed ? "passed" : test.verdict === 6 ? "" : "failed");
      tr.append(el("td", "", test.name),
        el("td", "", running ? "Тест ещё проверяется." : test.result),
        el("td", "", test.verdict === 6 ? "" : test.seconds.toFixed(2).replace(".", ",")));
      tr.addEventListener("dblclick", () => {
        if (test.verdict === 2 || test.verdict === 5) moveCaret(test.line, test.verdict === 5 ? test.column : 1);
      });
      tr.addEventListener("click", () => showDetail(test));
      list.append(tr);
    });
    parts.push(list);
    const detail = el("div", "check-detail");
    detail.id = "check-detail";
    parts.push(detail);
    checkPanel.replaceChildren(...parts);
    const failedSample = ended && report.tests.find((t) => t.sample && !t.passed && t.verdict !== 6);
    if (failedSample) showDetail(failedSample);
  }

  // A failed sample: its input, the expected answer and the program's output side by side, the
  // first difference marked in both.
  function showDetail(test) {
    const detail = document.getElementById("check-detail");
    if (!detail) return;
    if (!test.sample) {
      detail.replaceChildren(el("p", "", test.result + (test.passed ? "" : ". Это скрытый тест: его ввод и ответ не показываются.")));
      return;
    }
    const pane = (title, text, place) => {
      const box = el("div", "pane");
      box.append(el("h4", "", title));
      const pre = el("pre");
      if (place && place.offset <= text.length) {
        // The offset counts UTF-8 bytes: the mark goes where as many bytes lie before.
        const bytes = new TextEncoder().encode(text);
        const before = new TextDecoder().decode(bytes.slice(0, place.offset));
        const rest = text.slice(before.length);
        const token = rest.match(/^\S*/)[0] || rest.slice(0, 1);
        const mark = el("mark", "", token || " ");
        pre.append(before, mark, rest.slice(token.length));
      } else pre.textContent = text;
      box.append(pre);
      return box;
    };
    const panes = el("div", "panes");
    panes.append(pane("Ввод", test.input), pane("Ожидалось", test.answer, test.inAnswer),
                 pane("Вывод программы", test.output, test.inOutput));
    const said = test.passed ? "Верно: ответ совпал с ожидаемым."
      : test.verdict === 1 ? "Неверный ответ. " + (test.difference ?? "") : test.result;
    detail.replaceChildren(el("p", "", said), panes);
  }

  return {
    openZip(bytes, name) {
      const opened = kavro.openPackageZip(bytes, name);
      if (opened.refusal) {
        refusal(opened.refusal);
        return;
      }
      course = null;
      setTask(opened.task, null);
    },
    openCourse: (folder) => openCourse(folder),
    check: startCheck,
    stopCheck,
    canCheck: () => task !== null && check === null,
    checking: () => check !== null,
    textChanged(doc) {
      if (task && doc.task === task.key) keepProgram();
    },
    // After a reload: the course and task that were open come back (a package from disk has to
    // be opened again: its bytes were the user's).
    restore() {
      const kept = store.loadTask();
      if (kept && kept.course) openCourse(kept.course, kept.entry);
      else showTask();
      showCheck();
    },
    report: () => lastReport,
  };
}

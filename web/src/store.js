// What the page keeps in the browser's storage, so that a reload loses nothing: the program in the
// editor (its text, its file's name and encoding, its task), and per task the student's last
// program and best check, as the desktop's workbook keeps them.
const kProgram = "kavro.program";
const kTask = "kavro.task";
const kWorkbook = "kavro.workbook.";

function read(key) {
  try {
    const text = localStorage.getItem(key);
    return text ? JSON.parse(text) : null;
  } catch {
    return null;
  }
}

function write(key, value) {
  try {
    localStorage.setItem(key, JSON.stringify(value));
    return true;
  } catch {
    return false; // the storage is full or refused: the page goes on without it
  }
}

export function createStore() {
  let pending = null;
  let failed = false;
  return {
    loadProgram: () => read(kProgram),
    // Written a moment after the last change, and at once when the page goes.
    keepProgram(doc) {
      pending = { ...doc };
      if (!this.timer) this.timer = setTimeout(() => this.flush(), 300);
    },
    flush() {
      this.timer = null;
      if (!pending) return;
      if (!write(kProgram, pending) && !failed) {
        failed = true;
        alert("Текст программы не удалось сохранить в хранилище браузера: оно переполнено или запрещено.");
      }
      pending = null;
    },
    loadTask: () => read(kTask),
    keepTask: (task) => write(kTask, task),
    workbook: (key) => read(kWorkbook + key) ?? { text: null, best: null },
    keepWorkbook: (key, entry) => write(kWorkbook + key, entry),
  };
}

// The page's message box, as the desktop's: a title, the text, and ОК (in Cyrillic letters, as the
// desktop writes it); Enter or Esc closes it.
export function messageBox(title, text, kind = "info") {
  return new Promise((resolve) => {
    const dialog = document.createElement("dialog");
    dialog.className = `message ${kind}`;
    const heading = document.createElement("h2");
    heading.textContent = title;
    const body = document.createElement("pre");
    body.textContent = text;
    const ok = document.createElement("button");
    ok.textContent = "ОК";
    ok.addEventListener("click", () => dialog.close());
    dialog.append(heading, body, ok);
    dialog.addEventListener("close", () => { dialog.remove(); resolve(); });
    document.body.append(dialog);
    dialog.showModal();
    ok.focus();
  });
}

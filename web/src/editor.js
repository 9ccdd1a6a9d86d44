// The program's editor: CodeMirror 6 with Kavro's colouring (made from the language's tables),
// line numbers, undo, find and replace in Russian, breakpoints in the gutter (kept by the
// program, which moves them as the desktop does), the paused line and a compile error's place.
import { EditorState, StateEffect, StateField, RangeSet, Transaction } from "@codemirror/state";
import {
  EditorView, keymap, lineNumbers, gutter, GutterMarker, Decoration, drawSelection,
  highlightActiveLine, highlightActiveLineGutter,
} from "@codemirror/view";
import { defaultKeymap, history, historyKeymap, redo } from "@codemirror/commands";
import {
  search, searchKeymap, highlightSelectionMatches, gotoLine, openSearchPanel,
} from "@codemirror/search";
import { StreamLanguage, StringStream, syntaxHighlighting, HighlightStyle } from "@codemirror/language";
import { tags } from "@lezer/highlight";
import { kavroParser } from "kavro-codemirror";

// The desktop editor's inks: errors red, comments green, numbers blue, representations grey,
// keywords magenta, the rest black.
const kavroHighlight = HighlightStyle.define([
  { tag: tags.invalid, color: "#ff0000" },
  { tag: tags.comment, color: "#00af00" },
  { tag: tags.number, color: "#0000ff" },
  { tag: tags.string, color: "#808080" },
  { tag: tags.keyword, color: "#cf00cf" },
]);

// The class the colouring gives each character of a text, a line at a time: `styles` names a
// letter for each of the parser's styles, "o" for the rest and "-" for blanks (token_classes's
// form, so that the IDE's colouring and this one compare).
export function colourClasses(text, styles) {
  const state = kavroParser.startState();
  return text.split("\n").map((line) => {
    const stream = new StringStream(line, 4, 2);
    let out = "";
    while (!stream.eol()) {
      const style = kavroParser.token(stream, state);
      for (let i = stream.start; i < stream.pos; ++i)
        out += /[\t\r ]/.test(line[i]) ? "-" : styles[style] ?? "o";
      stream.start = stream.pos;
    }
    return out;
  });
}

// CodeMirror's own words, as the desktop's dialogs say them.
const russian = EditorState.phrases.of({
  "Find": "Найти", "Replace": "Заменить", "next": "далее", "previous": "назад", "all": "все",
  "match case": "с учётом регистра", "regexp": "регулярное выражение", "by word": "слово целиком",
  "replace": "заменить", "replace all": "заменить все", "close": "закрыть",
  "current match": "текущее совпадение", "on line": "в строке",
  "replaced $ matches": "заменено совпадений: $", "replaced match on line $": "заменено в строке $",
  "Go to line": "Перейти к строке", "go": "перейти", "Control character": "Управляющий символ",
});

const setBreakpoints = StateEffect.define();
const setMarks = StateEffect.define();

class BreakpointMarker extends GutterMarker {
  constructor(hollow) { super(); this.hollow = hollow; }
  eq(other) { return other.hollow === this.hollow; }
  toDOM() {
    const dot = document.createElement("span");
    dot.className = this.hollow ? "breakpoint hollow" : "breakpoint";
    dot.title = this.hollow ? "Точка останова (на строке нет команд)" : "Точка останова";
    return dot;
  }
}
const solid = new BreakpointMarker(false), hollow = new BreakpointMarker(true);

// Characters a program's text can hold: Windows-1251 has a byte for each. Others are dropped as
// the desktop drops them from the keyboard; a TAB becomes four spaces, as the desktop's does.
function keepsOnly(allowed, onDropped) {
  const fits = (ch) => ch === "\n" || allowed.has(ch);
  return EditorState.transactionFilter.of((tr) => {
    if (!tr.docChanged) return tr;
    let changed = false, dropped = false;
    const changes = [];
    tr.changes.iterChanges((fromA, toA, fromB, toB, inserted) => {
      let kept = "";
      for (const ch of inserted.toString()) {
        if (fits(ch)) kept += ch;
        else if (ch === "\t") { kept += "    "; changed = true; }
        else { dropped = true; changed = true; }
      }
      changes.push({ from: fromA, to: toA, insert: kept });
    });
    if (!changed) return tr;
    if (dropped) onDropped();
    const last = changes[changes.length - 1];
    const replacement = { changes, userEvent: tr.annotation(Transaction.userEvent), scrollIntoView: true };
    if (tr.selection) {
      // Where the caret would be after the last change, counted in the new text.
      let shift = 0;
      for (const c of changes) shift += c.insert.length - (c.to - c.from);
      replacement.selection = { anchor: last.to + shift };
    }
    return replacement;
  });
}

export function createEditor(parent, { program, allowed, onChange, onCaret, onDropped }) {
  // The program keeps the breakpoints and moves them with every change, undone ones too: the
  // changes reach it from the last to the first, each in the old text's places.
  const breakpointField = StateField.define({
    create: () => [],
    update(lines, tr) {
      for (const e of tr.effects) if (e.is(setBreakpoints)) lines = e.value;
      if (tr.docChanged) {
        const edits = [];
        tr.changes.iterChanges((fromA, toA, fromB, toB, inserted) => {
          const start = tr.startState.doc.lineAt(fromA);
          const removed = tr.startState.doc.lineAt(toA).number - start.number;
          edits.push([start.number - 1, fromA - start.from, removed, inserted.lines - 1]);
        });
        for (const edit of edits.reverse()) program.edit(...edit);
        lines = program.breakpoints();
      }
      return lines;
    },
  });
  const marksField = StateField.define({
    create: () => Decoration.none,
    update(marks, tr) {
      marks = marks.map(tr.changes);
      for (const e of tr.effects) if (e.is(setMarks)) marks = e.value;
      return marks;
    },
    provide: (f) => EditorView.decorations.from(f),
  });
  const breakpointGutter = gutter({
    class: "cm-breakpoint-gutter",
    markers: (view) => {
      const doc = view.state.doc;
      const marks = [];
      for (const b of view.state.field(breakpointField))
        if (b.line < doc.lines) marks.push((b.hollow ? hollow : solid).range(doc.line(b.line + 1).from));
      return RangeSet.of(marks, true);
    },
    initialSpacer: () => solid,
    domEventHandlers: {
      mousedown(view, line) {
        toggleBreakpointAt(view, view.state.doc.lineAt(line.from).number - 1);
        return true;
      },
    },
  });
  function toggleBreakpointAt(view, line) {
    program.toggleBreakpoint(line);
    view.dispatch({ effects: setBreakpoints.of(program.breakpoints()) });
  }

  const extensions = [
        russian,
        breakpointField,
        marksField,
        breakpointGutter,
        lineNumbers(),
        highlightActiveLineGutter(),
        history(),
        drawSelection(),
        highlightActiveLine(),
        highlightSelectionMatches(),
        search({ top: true }),
        StreamLanguage.define(kavroParser),
        syntaxHighlighting(kavroHighlight),
        keepsOnly(allowed, onDropped),
        keymap.of([
          // Tab puts in four spaces, as the desktop editor does.
          { key: "Tab", run: (v) => { v.dispatch(v.state.replaceSelection("    ")); return true; } },
          { key: "Mod-g", run: gotoLine },
          { key: "Mod-h", run: openSearchPanel },
          ...searchKeymap,
          ...historyKeymap,
          { key: "Mod-y", run: redo },
          ...defaultKeymap,
        ]),
        EditorView.updateListener.of((u) => {
          if (u.docChanged) onChange();
          if (u.selectionSet || u.docChanged) {
            const head = u.state.selection.main.head;
            const line = u.state.doc.lineAt(head);
            onCaret(line.number, head - line.from + 1);
          }
        }),
  ];
  const view = new EditorView({ parent, state: EditorState.create({ doc: "", extensions }) });

  return {
    view,
    getText: () => view.state.doc.toString(),
    // A text read anew: no history to undo into, no breakpoints, the caret at its start.
    setText(text) {
      program.clearBreakpoints();
      view.setState(EditorState.create({ doc: text, extensions }));
      onCaret(1, 1);
    },
    caretLine: () => view.state.doc.lineAt(view.state.selection.main.head).number,
    toggleBreakpoint: () => toggleBreakpointAt(view, view.state.doc.lineAt(view.state.selection.main.head).number - 1),
    refreshBreakpoints: () => view.dispatch({ effects: setBreakpoints.of(program.breakpoints()) }),
    // The caret to a 1-based line and column, scrolled into sight.
    moveCaret(line, column) {
      const doc = view.state.doc;
      const l = doc.line(Math.max(1, Math.min(line, doc.lines)));
      const at = Math.min(l.from + Math.max(0, column - 1), l.to);
      view.dispatch({ selection: { anchor: at }, scrollIntoView: true });
      view.focus();
    },
    // The caret to a line's first character that is no blank, as the desktop's run-time error
    // puts it; a line the text no longer has is not looked at.
    moveCaretToLine(line) {
      const doc = view.state.doc;
      if (line < 1 || line > doc.lines) return;
      const text = doc.line(line).text;
      this.moveCaret(line, text.length - text.trimStart().length + 1);
    },
    // The paused line (0 for none) and a compile error's place (null for none), 1-based.
    showMarks(pausedLine, error) {
      const doc = view.state.doc;
      const ranges = [];
      if (pausedLine > 0 && pausedLine <= doc.lines)
        ranges.push(Decoration.line({ class: "cm-paused-line" }).range(doc.line(pausedLine).from));
      if (error) {
        const l = doc.line(Math.max(1, Math.min(error.line, doc.lines)));
        ranges.push(Decoration.line({ class: "cm-error-line" }).range(l.from));
        // The scanner stands just after the token the rule gave up at: that token is marked,
        // else the character there (at the line's end, the one before it).
        const at = Math.min(l.from + Math.max(0, error.column - 1), l.to);
        const token = error.token ?? "";
        let from = at, to = Math.min(at + 1, l.to);
        if (token && doc.sliceString(at - token.length, at) === token) [from, to] = [at - token.length, at];
        else if (to === from && from > l.from) from -= 1;
        if (to > from) ranges.push(Decoration.mark({ class: "cm-error-place" }).range(from, to));
      }
      view.dispatch({ effects: setMarks.of(Decoration.set(ranges, true)) });
      if (pausedLine > 0 && pausedLine <= doc.lines)
        view.dispatch({ effects: EditorView.scrollIntoView(doc.line(pausedLine).from, { y: "nearest" }) });
    },
  };
}

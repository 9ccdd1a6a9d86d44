// The IDE as the benchmarks run it: offscreen, 1200 by 900, the terminal shown beside the editor
// of one program document, message boxes answered at once; and the endless floods they run.
#pragma once

#include <QApplication>
#include <memory>

#include "app/CKavroApp.h"
#include "app/CKavroDoc.h"
#include "app/CMainFrame.h"
#include "app/CTerminalView.h"
#include "document/CTerminalDoc.h"
#include "document/CommandIds.h"
#include "editor/CKavroView.h"
#include "gui/GuiTestSupport.h"
#include "platform/CDocTemplate.h"
#include "platform/CMDIChildWnd.h"
#include "platform/MessageBox.h"

namespace bench {

// Printing as fast as it can, still at it when it is stopped: a number on each line, or all of
// them on one line.
inline const char* const kEndlessLines = "программа\n"
                                         "    ф32 i;\n"
                                         "    для i от 1 до 2000000000 цикл\n"
                                         "        печать(i);\n"
                                         "        печатькс()\n"
                                         "    повторить\n"
                                         "конец";
inline const char* const kEndlessOneLine = "программа\n"
                                           "    ф32 i;\n"
                                           "    для i от 1 до 2000000000 цикл\n"
                                           "        печать(i)\n"
                                           "    повторить\n"
                                           "конец";

struct CIde {
    CIde() {
        SetMessageBoxHook([](const CMessageBoxRequest&) { return MsgResult::Ok; });
        app = std::make_unique<CKavroApp>();
        app->InitInstance();
        CMainFrame* main = app->GetMainFrame();
        main->resize(1200, 900);
        main->ExecuteCommand(cmd::kTerminal); // the terminal shows the flood beside the editor
        main->ExecuteCommand(cmd::kWindowTile);
        doc =
            static_cast<CKavroDoc*>(app->GetTemplate(ProgramWindow::Editor)->GetDocuments().back());
        doc->GetEditorView()->GetParentFrame()->ActivateFrame();
        QApplication::processEvents();
    }
    void SetProgram(const char* program) {
        guitest::SetProgram(doc->GetEditorView(), QString::fromUtf8(program));
        doc->Compile(false);
    }
    CTerminalView* Terminal() {
        return static_cast<CTerminalView*>(
            app->GetMainFrame()->GetTerminalFrame()->GetActiveView());
    }
    CTerminalDoc& TerminalDoc() { return app->GetTerminal(); }
    std::unique_ptr<CKavroApp> app;
    CKavroDoc* doc = nullptr;
};

} // namespace bench

#include "TaskStatement.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextTable>
#include <utility>
#include <vector>

#include "document/CProblemPackage.h"
#include "platform/FixedFont.h"
#include "platform/QtText.h"

namespace {

constexpr auto kMarkdown = QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub |
                                                           QTextDocument::MarkdownNoHTML);

// A text that Markdown takes as it is: every punctuation mark escaped.
QString Literal(const QString& text) {
    QString out;
    for (const QChar c : text) {
        if (c.unicode() < 128 && c.isPunct())
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

// The pictures of the statement become a word: nothing is loaded, from the package or elsewhere.
void HidePictures(QTextDocument& document) {
    std::vector<std::pair<int, int>> pictures;
    for (QTextBlock block = document.begin(); block != document.end(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                pictures.emplace_back(it.fragment().position(), it.fragment().length());
    for (auto it = pictures.rbegin(); it != pictures.rend(); ++it) {
        QTextCursor cursor(&document);
        cursor.setPosition(it->first);
        cursor.setPosition(it->first + it->second, QTextCursor::KeepAnchor);
        cursor.insertText(ToQt("[рисунок не показан]"_cp), QTextCharFormat());
    }
}

void AppendSample(QTextCursor& cursor, const CPackageTest& test) {
    QTextTableFormat format;
    format.setBorder(1);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setCellPadding(4);
    format.setCellSpacing(0);
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    format.setColumnWidthConstraints({QTextLength(QTextLength::PercentageLength, 50),
                                      QTextLength(QTextLength::PercentageLength, 50)});
    QTextTable* table = cursor.insertTable(2, 2, format);
    QTextCharFormat heading;
    heading.setFontWeight(QFont::Bold);
    table->cellAt(0, 0).firstCursorPosition().insertText(ToQt("Ввод"_cp), heading);
    table->cellAt(0, 1).firstCursorPosition().insertText(ToQt("Ответ"_cp), heading);
    QTextCharFormat fixed;
    fixed.setFontFamilies({TestTextFamily()});
    fixed.setFontFixedPitch(true);
    table->cellAt(1, 0).firstCursorPosition().insertText(ShownText(test.input), fixed);
    table->cellAt(1, 1).firstCursorPosition().insertText(ShownText(test.answer), fixed);
    cursor.movePosition(QTextCursor::End);
}

void AppendSamples(QTextDocument& document, const CProblemPackage& package) {
    const std::size_t samples = package.SampleCount();
    if (samples == 0)
        return;
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    cursor.insertBlock();
    cursor.insertMarkdown(samples == 1 ? ToQt("## Пример"_cp) : ToQt("## Примеры"_cp), kMarkdown);
    std::size_t number = 0;
    for (const CPackageTest& test : package.tests) {
        if (!test.sample)
            continue;
        if (samples > 1) {
            cursor.insertBlock();
            cursor.insertMarkdown(
                ToQt("**Пример "_cp) + QString::number(++number) + QStringLiteral("**"), kMarkdown);
        }
        cursor.insertBlock();
        AppendSample(cursor, test);
    }
}

// The length of the part of `utf8` a window shows: at most `limit` bytes, ended at a
// character's start.
std::size_t ShownLength(std::string_view utf8, std::size_t limit) {
    if (utf8.size() <= limit)
        return utf8.size();
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
        --end;
    return end;
}

QString LineFeeds(std::string_view utf8) {
    QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

QString TestTextFamily() {
    return CreateFixedPitchFont(QString(), 0).family();
}

void BuildStatement(QTextDocument& document, const CProblemPackage& package) {
    document.setMarkdown(QStringLiteral("# ") + Literal(QString::fromUtf8(package.name)) +
                             QStringLiteral("\n\n") + QString::fromUtf8(package.statement),
                         kMarkdown);
    HidePictures(document);
    AppendSamples(document, package);
}

QString ShownText(std::string_view utf8, std::size_t limit) {
    const std::size_t shown = ShownLength(utf8, limit);
    QString text = LineFeeds(utf8.substr(0, shown));
    if (shown < utf8.size()) {
        text += QStringLiteral("\n") + ToQt("… (показаны первые "_cp) +
                QString::number(shown / 1024) + ToQt(" КиБ из "_cp) +
                QString::number((utf8.size() + 1023) / 1024) + QStringLiteral(")");
        return text;
    }
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

int ShownPosition(std::string_view utf8, std::size_t offset, std::size_t limit) {
    if (offset > ShownLength(utf8, limit))
        return -1;
    return int(LineFeeds(utf8.substr(0, offset)).size());
}

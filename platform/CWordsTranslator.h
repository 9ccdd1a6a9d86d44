// Words of Qt's own that its translation leaves in Latin letters ("OK"), given in the program's
// language: a translator consulted before Qt's, which answers only for the words it is given.
#pragma once

#include <QTranslator>
#include <span>

// Qt's context and source text (UTF-8, as Qt's translations key them) and what to show.
struct CQtWord {
    const char* context;
    const char* source;
    const char* shown;
};

class CWordsTranslator : public QTranslator {
public:
    CWordsTranslator(std::span<const CQtWord> words, QObject* parent);

    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override;
    bool isEmpty() const override { return words.empty(); }

private:
    std::span<const CQtWord> words;
};

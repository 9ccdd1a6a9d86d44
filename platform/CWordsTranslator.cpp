#include "CWordsTranslator.h"

#include <cstring>

CWordsTranslator::CWordsTranslator(std::span<const CQtWord> words, QObject* parent)
    : QTranslator(parent), words(words) {}

QString CWordsTranslator::translate(const char* context, const char* sourceText, const char*,
                                    int) const {
    if (context == nullptr || sourceText == nullptr)
        return {};
    for (const CQtWord& word : words)
        if (std::strcmp(word.context, context) == 0 && std::strcmp(word.source, sourceText) == 0)
            return QString::fromUtf8(word.shown);
    return {}; // the next translator's, or Qt's own text
}

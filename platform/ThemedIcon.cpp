#include "ThemedIcon.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOption>

#include "ReadableColour.h"
#include "Theme.h"

namespace {
QColor Toolbar() {
    return QApplication::palette().color(QPalette::Active, QPalette::Window);
}

class CThemedIconEngine : public QIconEngine {
public:
    explicit CThemedIconEngine(QString path) : path(std::move(path)) {
        QFile file(this->path);
        if (file.open(QIODevice::ReadOnly))
            svg = file.readAll();
    }

    QIconEngine* clone() const override { return new CThemedIconEngine(*this); }
    QString key() const override { return QStringLiteral("kavro-themed-svg"); }
    bool isNull() override { return svg.isEmpty(); }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const qreal ratio =
            painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1;
        QPixmap drawn = pixmap(rect.size() * ratio, mode, state);
        drawn.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, drawn);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        (void)state;
        if (size.isEmpty() || svg.isEmpty())
            return {};
        const QColor toolbar = Toolbar();
        const double contrast = ThemeIconContrast();
        const QString key = QStringLiteral("%1x%2/%3/%4/%5")
                                .arg(size.width())
                                .arg(size.height())
                                .arg(int(mode))
                                .arg(toolbar.rgb())
                                .arg(contrast);
        if (const auto found = cache.constFind(key); found != cache.constEnd())
            return *found;
        QPixmap drawn = Render(size);
        if (mode == QIcon::Disabled) {
            QStyleOption option;
            option.palette = QApplication::palette();
            drawn = QApplication::style()->generatedIconPixmap(QIcon::Disabled, drawn, &option);
        }
        cache.insert(key, drawn);
        return drawn;
    }

private:
    QPixmap Render(const QSize& size) const {
        QByteArray text = RecolouredSvg(svg, Toolbar(), ThemeIconContrast());
        QBuffer buffer(&text);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "svg");
        reader.setScaledSize(size);
        const QImage image = reader.read();
        if (image.isNull())
            return {};
        return QPixmap::fromImage(image);
    }

    QString path;
    QByteArray svg;
    QHash<QString, QPixmap> cache;
};
} // namespace

QByteArray RecolouredSvg(const QByteArray& svg, QColor toolbar, double contrast) {
    if (!IsDark(toolbar))
        return svg;
    static const QRegularExpression colour(QStringLiteral("#[0-9a-fA-F]{6}\\b"));
    QString text = QString::fromUtf8(svg);
    QString out;
    qsizetype last = 0;
    for (auto it = colour.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        out += QStringView(text).mid(last, match.capturedStart() - last);
        out += Separated(QColor(match.captured()), toolbar, contrast).name();
        last = match.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out.toUtf8();
}

QIcon ThemedIcon(const QString& svgPath) {
    return QIcon(new CThemedIconEngine(svgPath));
}

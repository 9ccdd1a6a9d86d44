#include "CFileDialog.h"

#include <QDateTime>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLocale>
#include <QMimeDatabase>
#include <QTreeView>
#include <algorithm>

#include "QtText.h"

namespace {
// The columns of Qt's file model.
enum Column { Name, Size, Type, Modified };

// A size as wide as most are written.
QString SizeTextSample() {
    return CFileListModel::SizeText(1000);
}

// Russian counts bytes as 1 байт, 2 байта, 5 байт.
QString BytesWord(qint64 n) {
    const qint64 last = n % 10, lastTwo = n % 100;
    return last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14) ? ToQt("байта"_cp)
                                                                    : ToQt("байт"_cp);
}
} // namespace

CFileListModel::CFileListModel(std::map<QString, QString> knownTypes, QObject* parent)
    : QIdentityProxyModel(parent), knownTypes(std::move(knownTypes)) {}

QString CFileListModel::SizeText(qint64 bytes) {
    if (bytes < 1024)
        return QStringLiteral("%1 %2").arg(bytes).arg(BytesWord(bytes));
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

QString CFileListModel::TypeText(const QModelIndex& source) const {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    const QFileInfo info = files->fileInfo(source);
    if (info.isDir())
        return ToQt("Папка"_cp);
    const QString suffix = QLatin1Char('.') + info.suffix();
    if (const auto known = knownTypes.find(suffix); known != knownTypes.end())
        return known->second;
    // The shared MIME database's name, in the language of the program's locale.
    return QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension).comment();
}

QVariant CFileListModel::data(const QModelIndex& index, int role) const {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || files == nullptr || !index.isValid())
        return QIdentityProxyModel::data(index, role);
    const QModelIndex source = mapToSource(index);
    switch (index.column()) {
    case Size: return files->isDir(source) ? QString() : SizeText(files->size(source));
    case Type: return TypeText(source);
    case Modified: return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
    default: return QIdentityProxyModel::data(index, role);
    }
}

QVariant CFileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QIdentityProxyModel::headerData(section, orientation, role);
    switch (section) {
    case Name: return ToQt("Имя"_cp);
    case Size: return ToQt("Размер"_cp);
    case Type: return ToQt("Тип"_cp);
    case Modified: return ToQt("Дата изменения"_cp);
    default: return QIdentityProxyModel::headerData(section, orientation, role);
    }
}

CFileDialog::CFileDialog(QWidget* parent, bool open, const QString& start, const QString& filters,
                         std::map<QString, QString> knownTypes)
    : QFileDialog(parent, open ? ToQt("Открыть"_cp) : ToQt("Сохранить как"_cp), start, filters) {
    setObjectName(QStringLiteral("FileDialog"));
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    setProxyModel(new CFileListModel(std::move(knownTypes), this));
    setLabelText(QFileDialog::LookIn, ToQt("Папка:"_cp));
    setLabelText(QFileDialog::FileName, ToQt("&Имя файла:"_cp));
    setLabelText(QFileDialog::FileType, ToQt("Тип файлов:"_cp)); // Qt shows no mnemonic here
    setLabelText(QFileDialog::Accept, open ? ToQt("&Открыть"_cp) : ToQt("&Сохранить"_cp));
    setLabelText(QFileDialog::Reject, ToQt("Отмена"_cp));
    resize(QSize(820, 500));
    // The columns as wide as their texts are: Qt sized them for its own.
    if (auto* list = findChild<QTreeView*>(QStringLiteral("treeView"))) {
        const QFontMetrics metrics = list->fontMetrics();
        const int padding = metrics.horizontalAdvance(QLatin1Char('M')) * 2;
        const QString widest[] = {{},
                                  SizeTextSample(),
                                  ToQt("Программа Kavro"_cp),
                                  QLocale().toString(QDateTime(QDate(2000, 12, 28), QTime(20, 58)),
                                                     QLocale::ShortFormat)};
        for (int column = Size; column <= Modified; ++column)
            list->header()->resizeSection(
                column, std::max(metrics.horizontalAdvance(widest[column]) + padding,
                                 list->header()->sectionSize(column)));
        list->header()->resizeSection(Name, metrics.horizontalAdvance(QLatin1Char('M')) * 24);
    }
}

// The file dialogs to open and to save: Qt's own, never the desktop's, so that every text in them
// is the program's language — its labels and buttons, and in the list of files their sizes, types
// and dates, which Qt's model gives in the system's language.
#pragma once

#include <QFileDialog>
#include <QIdentityProxyModel>
#include <QString>
#include <map>

// The list's columns as the program says them: sizes in bytes and kilobytes, a folder a folder,
// the program's own files by the name of their type, dates as the language writes them.
class CFileListModel : public QIdentityProxyModel {
public:
    // `knownTypes`: a file extension with its dot (".kvr") and the name of its type.
    CFileListModel(std::map<QString, QString> knownTypes, QObject* parent);

    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // "374 байта", "1,1 кБ".
    static QString SizeText(qint64 bytes);

private:
    QString TypeText(const QModelIndex& source) const;

    std::map<QString, QString> knownTypes;
};

class CFileDialog : public QFileDialog {
public:
    // To open a file (`open`) or to save one, starting at `start`; `filters` as QFileDialog
    // takes them ("Программы Kavro (*.kvr);;Все файлы (*)").
    CFileDialog(QWidget* parent, bool open, const QString& start, const QString& filters,
                std::map<QString, QString> knownTypes);
};

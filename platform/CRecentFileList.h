// The recent-file list: the last files opened or saved, newest first, kept in the settings.
#pragma once

#include <QString>
#include <QStringList>

class CRecentFileList {
public:
    // Room for `size` entries, which the File menu shows.
    explicit CRecentFileList(int size = 0) : size(size) {}

    void ReadList();
    void WriteList() const;
    // Puts the file first; a file already listed moves up.
    void Add(const QString& path);
    void Remove(int index);

    int GetCount() const { return int(files.size()); }
    int GetSize() const { return size; }
    QString operator[](int index) const { return files.value(index); }
    // The menu text of an entry: "&1 name".
    QString GetMenuText(int index) const;

private:
    int size;
    QStringList files;
};

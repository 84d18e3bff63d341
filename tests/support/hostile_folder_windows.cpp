/*
 * Does the folder work through Qt, and calls Win32 directly just for hard links. The snapshot
 * recurses through real folders into one shared map, whose keys are UTF-8 names joined by '/'.
 * Paths arrive as UTF-8 bytes and are decoded before use.
 */
#include "support/hostile_folder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <windows.h>

namespace testsupport {

namespace {

std::wstring wide(const QByteArray &path)
{
    return QDir::toNativeSeparators(QString::fromUtf8(path)).toStdWString();
}

void snapshotInto(const QString &dir, const QByteArray &prefix, FolderSnapshot &out)
{
    // Without Hidden and System, QDir would leave such entries out of the snapshot.
    const QFileInfoList entries = QDir(dir).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        const QByteArray name = entry.fileName().toUtf8();
        // A link (or a junction) is named, never followed.
        const bool link = entry.isSymLink() || entry.isJunction();
        // size() of a link would be its target's, so 0 stands there; a five-byte file starts "file
        // 5".
        QByteArray v = QByteArray(link ? "link" : entry.isDir() ? "folder" : entry.isFile() ? "file" : "other")
            + ' ' + QByteArray::number(link ? 0 : entry.size());
        if (link) {
            v += " -> " + entry.symLinkTarget().toUtf8();
        } else if (entry.isFile()) {
            QFile f(entry.filePath());
            if (f.open(QIODevice::ReadOnly)) {
                QCryptographicHash hash(QCryptographicHash::Sha256);
                hash.addData(&f);
                v += ' ' + hash.result().toHex();
            } else {
                v += " unreadable";
            }
        }
        out.insert(prefix + name, v);
        // isDir() is also true for a link to a folder, so the link check keeps the walk inside the
        // tree and out of loops.
        if (entry.isDir() && !link)
            snapshotInto(entry.filePath(), prefix + name + '/', out);
    }
}

} // namespace

FolderSnapshot folderSnapshot(const QString &folder)
{
    FolderSnapshot s;
    snapshotInto(folder, QByteArray(), s);
    return s;
}

bool writeNewFile(const QByteArray &path, const QByteArray &content)
{
    QFile f(QString::fromUtf8(path));
    // NewOnly makes open() fail on an existing file, and the write is then skipped.
    return f.open(QIODevice::WriteOnly | QIODevice::NewOnly) && f.write(content) == content.size();
}

bool makeHardLink(const QByteArray &existing, const QByteArray &path)
{
    // CreateHardLinkW takes the new name first, the reverse of this function's parameters.
    return ::CreateHardLinkW(wide(path).c_str(), wide(existing).c_str(), nullptr) != 0;
}

bool setFileSize(const QByteArray &path, qint64 size)
{
    return QFile::resize(QString::fromUtf8(path), size);
}

// Windows has no POSIX modes.
bool setMode(const QByteArray &, unsigned)
{
    return false;
}

} // namespace testsupport

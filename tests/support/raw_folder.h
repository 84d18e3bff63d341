#pragma once
// A folder made and removed by the bytes of its name, which need not be
// UTF-8 on Linux. One file per system: raw_folder_unix.cpp and
// raw_folder_windows.cpp (where every name is characters).

#include <QByteArray>

namespace testsupport {

void makeFolderByBytes(const QByteArray &path);
void removeFolderByBytes(const QByteArray &path);

} // namespace testsupport

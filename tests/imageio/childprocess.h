#pragma once

#include "support/childprocess.h"

#include <QByteArray>
#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>

// Every file and folder below root with its bytes and times: equal snapshots mean nothing on disk changed.
inline QMap<QString, QByteArray> Snapshot(const QString& root)
{
    QMap<QString, QByteArray> entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        QByteArray record = QByteArray::number(info.lastModified().toMSecsSinceEpoch()) + ' ' +
                            QByteArray::number(int(info.permissions())) + ' ';
        if (info.isFile()) {
            QFile file(path);
            record += file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
        }
        entries.insert(path, record);
    }
    return entries;
}

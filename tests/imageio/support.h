#pragma once

#include "imaging/picture.h"
#include "support/noisepicture.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>

#include <cstdint>
#include <random>
#include <vector>

inline QString DataPath(const char* name)
{
    return QStringLiteral(VELBRANT_TEST_DATA "/") + QString::fromUtf8(name);
}

inline QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline Picture ColoursOnly(Picture picture)
{
    for (uint32_t& word : picture.Words())
        word &= 0x00FFFFFFu;
    return picture;
}

// Accepts capacity bytes, then fails every write, as a full disk or a pulled stick does.
class FailDevice final : public QIODevice
{
public:
    explicit FailDevice(qint64 capacity) : m_capacity(capacity) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 length) override
    {
        if (m_written + length > m_capacity) {
            setErrorString(QStringLiteral("device full"));
            return -1;
        }
        m_written += length;
        return length;
    }

private:
    qint64 m_capacity;
    qint64 m_written = 0;
};

inline std::vector<uint32_t> WordsOf(const Picture& picture)
{
    return {picture.Words().begin(), picture.Words().end()};
}

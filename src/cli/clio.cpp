#include "cli/clio.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <istream>
#include <iterator>
#include <ostream>

std::optional<std::string> ReadInput(const std::string& path, CliIO& io, std::size_t maxBytes)
{
    std::string data;
    if (path.empty() || path == "-") {
        data.assign(std::istreambuf_iterator<char>(io.in), std::istreambuf_iterator<char>());
        if (data.size() > maxBytes) {
            io.err << "velbrant-cli: standard input: is too big\n";
            return std::nullopt;
        }
        return data;
    }
    const QString name = QString::fromStdString(path);
    if (QFileInfo(name).isDir()) {
        io.err << "velbrant-cli: " << path << ": is a folder, not a file\n";
        return std::nullopt;
    }
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        io.err << "velbrant-cli: " << path << ": " << file.errorString().toStdString() << '\n';
        return std::nullopt;
    }
    if (static_cast<std::size_t>(file.size()) > maxBytes) {
        io.err << "velbrant-cli: " << path << ": file is too big\n";
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        io.err << "velbrant-cli: " << path << ": " << file.errorString().toStdString() << '\n';
        return std::nullopt;
    }
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

bool WriteOutputFile(const std::string& path, const std::string& data, CliIO& io)
{
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly)) {
        io.err << "velbrant-cli: " << path << ": " << file.errorString().toStdString() << '\n';
        return false;
    }
    if (file.write(data.data(), static_cast<qint64>(data.size())) != static_cast<qint64>(data.size()) ||
        !file.commit()) {
        io.err << "velbrant-cli: " << path << ": " << file.errorString().toStdString() << '\n';
        file.cancelWriting();
        return false;
    }
    return true;
}

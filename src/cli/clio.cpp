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
            io.err << "velbrant-cli: standard input is too big\n";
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

OptionParser::OptionParser(std::string command, std::vector<std::string> flags, std::vector<std::string> valued)
    : m_command(std::move(command)), m_flags(std::move(flags)), m_valued(std::move(valued))
{
}

bool OptionParser::parse(const std::vector<std::string>& args, CliIO& io)
{
    bool onlyPositional = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (onlyPositional || a.size() < 2 || a[0] != '-' || a == "-") {
            m_positional.push_back(a);
            continue;
        }
        if (a == "--") {
            onlyPositional = true;
            continue;
        }
        if (std::find(m_flags.begin(), m_flags.end(), a) != m_flags.end()) {
            m_setFlags.push_back(a);
            continue;
        }
        if (std::find(m_valued.begin(), m_valued.end(), a) != m_valued.end()) {
            if (i + 1 >= args.size()) {
                usageError(io, "option " + a + " needs a value");
                return false;
            }
            m_values.emplace_back(a, args[++i]);
            continue;
        }
        usageError(io, "unknown option " + a);
        return false;
    }
    return true;
}

bool OptionParser::flag(const std::string& name) const
{
    return std::find(m_setFlags.begin(), m_setFlags.end(), name) != m_setFlags.end();
}

std::optional<std::string> OptionParser::value(const std::string& name) const
{
    for (auto it = m_values.rbegin(); it != m_values.rend(); ++it) {
        if (it->first == name)
            return it->second;
    }
    return std::nullopt;
}

int OptionParser::usageError(CliIO& io, const std::string& reason) const
{
    io.err << "velbrant-cli " << m_command << ": " << reason << "; see velbrant-cli " << m_command << " --help\n";
    return kExitUsage;
}

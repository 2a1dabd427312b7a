#include "cli/report.h"

#include <QString>

// Apart from report.cpp, which the tool's front builds without Qt.
std::string QtNameOf(const std::string& path)
{
    return QString::fromStdString(path).toStdString();
}

#pragma once

#include <QString>

#include <string>

class QPlainTextEdit;

// The core speaks UTF-8 bytes; the controls hold Qt strings.
QString FromUtf8(const std::string& text);
std::string ToUtf8(const QString& text);

// The memo's text as it stands. toPlainText() turns no-break spaces into spaces and line separators into line
// feeds, so the bytes encrypted or hidden would not be those of the text the user sees.
QString MemoText(const QPlainTextEdit* memo);
// Replaces the whole text as one edit, so that Undo in the memo brings the former text back.
void ReplaceMemoText(QPlainTextEdit* memo, const QString& text);
// The folder of a name chosen in a dialog, where the next dialog of its kind opens.
void RememberFolder(QString& folder, const QString& chosen);
